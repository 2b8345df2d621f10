// Guards the run's random sequence: its range, its reproducibility from a
// seed, and the even split of a draw into choices.
#include "base/studyrandom.h"

#include <QTest>

class TestStudyRandom : public QObject
{
    Q_OBJECT

private slots:
    void sameSeedGivesTheSameSequence();
    void knownSequenceOfSeedOne();
    void sequenceGoesOnFromItsState();
    void drawsStayWithinTheRange();
    void chooseSplitsTheRangeAsEquallyAsPossible_data();
    void chooseSplitsTheRangeAsEquallyAsPossible();
};

void TestStudyRandom::sameSeedGivesTheSameSequence()
{
    StudyRandom::seed(86399999);
    QList<int> first;
    for (int i = 0; i < 100; ++i)
        first << StudyRandom::next();
    StudyRandom::seed(86399999);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(StudyRandom::next(), first[i]);
}

void TestStudyRandom::knownSequenceOfSeedOne()
{
    // The Windows C runtime's rand() after srand(1).
    StudyRandom::seed(1);
    QCOMPARE(StudyRandom::next(), 41);
    QCOMPARE(StudyRandom::next(), 18467);
    QCOMPARE(StudyRandom::next(), 6334);
    QCOMPARE(StudyRandom::next(), 26500);
}

// A log's reader takes up the run's sequence where an arena began.
void TestStudyRandom::sequenceGoesOnFromItsState()
{
    StudyRandom::seed(29551415);
    for (int i = 0; i < 37; ++i)
        StudyRandom::next();
    const quint32 state = StudyRandom::state();
    QList<int> rest;
    for (int i = 0; i < 10; ++i)
        rest << StudyRandom::next();
    StudyRandom::seed(state);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(StudyRandom::next(), rest[i]);
}

void TestStudyRandom::drawsStayWithinTheRange()
{
    StudyRandom::seed(12345);
    int lowest = StudyRandom::Max, highest = 0;
    for (int i = 0; i < 200000; ++i) {
        const int v = StudyRandom::next();
        lowest = qMin(lowest, v);
        highest = qMax(highest, v);
    }
    QCOMPARE(lowest, 0);
    QCOMPARE(highest, StudyRandom::Max);
}

// Counts, over every value the generator can give, how many land in each
// choice, and where the lowest and highest choices begin and end.
void TestStudyRandom::chooseSplitsTheRangeAsEquallyAsPossible_data()
{
    QTest::addColumn<int>("parts");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("maps") << 3 << QList<int>{10923, 10923, 10922};
    QTest::newRow("methods") << 2 << QList<int>{16384, 16384};
    QTest::newRow("group orders") << 4 << QList<int>{8192, 8192, 8192, 8192};
}

void TestStudyRandom::chooseSplitsTheRangeAsEquallyAsPossible()
{
    QFETCH(int, parts);
    QFETCH(QList<int>, sizes);
    QList<int> counts(parts, 0);
    int previous = 0;
    for (int v = 0; v <= StudyRandom::Max; ++v) {
        const int choice = StudyRandom::choiceOf(v, parts);
        QVERIFY(choice == previous || choice == previous + 1);
        ++counts[choice];
        previous = choice;
    }
    QCOMPARE(counts, sizes);
    QCOMPARE(StudyRandom::choiceOf(0, parts), 0);
    QCOMPARE(StudyRandom::choiceOf(StudyRandom::Max, parts), parts - 1);
}

QTEST_GUILESS_MAIN(TestStudyRandom)
#include "tst_studyrandom.moc"
