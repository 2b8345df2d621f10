// Guards the study log reader: every kind of line the program writes is read
// into its fields, and damaged input is reported line by line, never crashing.
#include "base/studylogreader.h"
#include "support/eventrows.h"

#include <QRandomGenerator>
#include <QTest>

using Reader = StudyLogReader;

// Qt Test runs each private slot as one test; a slot ending in _data fills a table of rows, and
// the slot of the same name without it then runs once per row.
class TestStudyLogReader : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryKindOfEvent_data();
    void readsEveryKindOfEvent();
    void rejectsMalformedEventTexts_data();
    void rejectsMalformedEventTexts();
    void readsAWholeLogWithItsHeaderAndTimes();
    void reportsDamagedLinesWithTheirNumbers();
    void acceptsWindowsLineEnds();
    void survivesGarbageTruncationAndBinary();
};

void TestStudyLogReader::readsEveryKindOfEvent_data()
{
    // Must come before any row, since each row's values go into the declared columns in order and
    // a row with too few or too many values breaks the table.
    EventRows::addColumns();

    // Every row gives eight values: the event text, its kind, a name, two integers, a point, a
    // list of points and a list of strings; these three defaults fill the last three wherever a
    // kind has none.
    const QPointF o;
    const QList<QPointF> none;
    const QStringList nobody;
    // The map's file name is the only field this line fills; a map name the reader does not know
    // is refused, as a rejected row below shows.
    QTest::newRow("map") << "Chose map type cavesq.png" << Reader::MapChosen << "cavesq.png" << 0
                         << 0 << o << none << nobody;
    // The method number lands in the first integer, as does the selection method in the next row.
    QTest::newRow("movement") << "Chose movement method 2" << Reader::MovementMethodChosen << ""
                              << 2 << 0 << o << none << nobody;
    QTest::newRow("selection") << "Chose selection method 1" << Reader::SelectionMethodChosen << ""
                               << 1 << 0 << o << none << nobody;
    QTest::newRow("arena") << "ArenaScene Started" << Reader::ArenaStarted << "" << 0 << 0 << o
                           << none << nobody;
    QTest::newRow("robot") << "Created Robot Name 3" << Reader::RobotCreated << "" << 0 << 0 << o
                           << none << QStringList{"3"};
    // The order, 2, goes to the first integer and the events left, 6, to the second; the order
    // must equal the number of spots listed, which a rejected row below breaks with order 3 and
    // two spots.
    QTest::newRow("group of two")
        << "New Target Group of order 2: (1703.26, -415.47) (1453.26, -415.47) 6 events left"
        << Reader::TargetGroupCreated << "" << 2 << 6 << o
        << QList<QPointF>{{1703.26, -415.47}, {1453.26, -415.47}} << nobody;
    // The anchor fills the point and the order the first integer; the same line without its
    // closing full stop is refused.
    QTest::newRow("achieved") << "Target with anchor at (-1234.57, 873.2) and order 3 achieved."
                              << Reader::TargetGroupAchieved << "" << 3 << 0
                              << QPointF(-1234.57, 873.2) << none << nobody;
    QTest::newRow("left press") << "Left Mouse Down at Position: (1200, -300)"
                                << Reader::LeftMouseDown << "" << 0 << 0 << QPointF(1200, -300)
                                << none << nobody;
    // A coordinate written with an exponent must still read as a number.
    QTest::newRow("right press, tiny coordinate")
        << "Right Mouse Down at Position: (4.32e-13, 0)" << Reader::RightMouseDown << "" << 0 << 0
        << QPointF(4.32e-13, 0) << none << nobody;
    QTest::newRow("release") << "Left Mouse Release at Position: (0, 400)"
                             << Reader::LeftMouseRelease << "" << 0 << 0 << QPointF(0, 400) << none
                             << nobody;
    // Each id in the braces is followed by one blank, so "{0 2 }" yields "0" and "2"; the size, 2,
    // goes to the second integer and must agree with the count of ids.
    QTest::newRow("selection of two")
        << "New Robot Selection: {0 2 } Size: 2" << Reader::SelectionChanged << "" << 0 << 2 << o
        << none << QStringList{"0", "2"};
    // Empty braces with size 0 give an empty list of names.
    QTest::newRow("empty selection")
        << "New Robot Selection: {} Size: 0" << Reader::SelectionChanged << "" << 0 << 0 << o
        << none << nobody;
    // The robot's id goes to the string list and its destination to the point.
    QTest::newRow("single command")
        << "Robot 1 ordered to move to (1200, -300)" << Reader::RobotMoveCommand << "" << 0 << 0
        << QPointF(1200, -300) << none << QStringList{"1"};
    // Two blanks follow the colon and every entry, the last included, ends in ", "; each entry's
    // robot goes to the string list and its destination to the point list, in the line's order,
    // and the rejected rows below drop one of those blanks.
    QTest::newRow("group command")
        << "Robot Group move command:  1 to (-125, 400),  3 to (125, 400), "
        << Reader::GroupMoveCommand << "" << 0 << 0 << o << QList<QPointF>{{-125, 400}, {125, 400}}
        << QStringList{"1", "3"};
    // The question number goes to the first integer and the answer to the second.
    QTest::newRow("survey") << "Survey: Question 4 answer: 7" << Reader::SurveyAnswer << "" << 4
                            << 7 << o << none << nobody;
    QTest::newRow("tutorial done") << "Tutorial is concluded." << Reader::TutorialConcluded << ""
                                   << 0 << 0 << o << none << nobody;
    QTest::newRow("test set up") << "ArenaScene Setup, execing sim.." << Reader::TestSetUp << ""
                                 << 0 << 0 << o << none << nobody;
    QTest::newRow("arena complete") << "Arena complete, Group Method Tester window closing."
                                    << Reader::ArenaComplete << "" << 0 << 0 << o << none << nobody;
    QTest::newRow("test done") << "Test is concluded." << Reader::TestConcluded << "" << 0 << 0 << o
                               << none << nobody;
    QTest::newRow("survey done") << "Survey is concluded." << Reader::SurveyConcluded << "" << 0
                                 << 0 << o << none << nobody;
}

void TestStudyLogReader::readsEveryKindOfEvent()
{
    EventRows::verifyReadBack();
}

// A single column of texts, each of which readEventText must refuse.
void TestStudyLogReader::rejectsMalformedEventTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown map") << "Chose map type maze.png";
    QTest::newRow("one blank after group command colon")
        << "Robot Group move command: 1 to (-125, 400), ";
    QTest::newRow("group command without trailing blank")
        << "Robot Group move command:  1 to (-125, 400),";
    QTest::newRow("selection missing trailing blank") << "New Robot Selection: {0 2} Size: 2";
    QTest::newRow("selection size disagrees") << "New Robot Selection: {0 2 } Size: 3";
    QTest::newRow("group order disagrees with its spots")
        << "New Target Group of order 3: (1, 2) (3, 4) 6 events left";
    QTest::newRow("comma decimal") << "Left Mouse Down at Position: (1,5, 2)";
    QTest::newRow("missing full stop") << "Target with anchor at (1, 2) and order 1 achieved";
    QTest::newRow("empty") << "";
    // Matching holds to the very end of the text, so even one blank after the full stop is
    // refused.
    QTest::newRow("trailing blank") << "Test is concluded. ";
}

void TestStudyLogReader::rejectsMalformedEventTexts()
{
    QFETCH(QString, text);
    // Only the return value is checked; what the event holds after a refusal is not.
    Reader::Event event;
    QVERIFY(!Reader::readEventText(text, &event));
}

void TestStudyLogReader::readsAWholeLogWithItsHeaderAndTimes()
{
    // read takes a whole log: a "Started at" header with the start time, then one "milliseconds :
    // text" line per event.
    const Reader log = Reader::read(QStringLiteral("Started at 09:41:07.311\n"
                                                   "0 : Chose map type rooms.png\n"
                                                   "1 : Chose movement method 1\n"
                                                   "1 : Chose selection method 2\n"
                                                   "120503 : Survey is concluded.\n"));
    QVERIFY(log.isClean());
    QCOMPARE(log.startTime(), QTime(9, 41, 7, 311));
    const QList<Reader::Event> events = log.events();
    QCOMPARE(events.size(), 4);
    QCOMPARE(events[0].line, 2);
    QCOMPARE(events[0].kind, Reader::MapChosen);
    QCOMPARE(events[3].line, 5);
    QCOMPARE(events[3].milliseconds, 120503);
}

void TestStudyLogReader::reportsDamagedLinesWithTheirNumbers()
{
    // Four of the five lines are reported: a header hour of 24, a time written with leading zeros,
    // no blank after the colon, and a line cut off mid-word; only the second line reads as an
    // event.
    const Reader log = Reader::read(QStringLiteral("Started at 24:00:00.000\n"
                                                   "0 : ArenaScene Started\n"
                                                   "007 : ArenaScene Started\n"
                                                   "5 :ArenaScene Started\n"
                                                   "6 : Created Robot Nam")); // cut off
    QVERIFY(!log.isClean());
    QCOMPARE(log.events().size(), 1);
    QList<int> lines;
    for (const Reader::Problem &p : log.problems())
        lines << p.line;
    QCOMPARE(lines, (QList<int>{1, 3, 4, 5}));
    // A problem keeps its line's text as written, cut-off part and all.
    QCOMPARE(log.problems()[3].text, QStringLiteral("6 : Created Robot Nam"));
}

void TestStudyLogReader::acceptsWindowsLineEnds()
{
    // A carriage return before each newline must not end up in the header or in the event's text.
    const Reader log =
        Reader::read(QStringLiteral("Started at 00:00:00.000\r\n3 : Test is concluded.\r\n"));
    QVERIFY(log.isClean());
    QCOMPARE(log.events().size(), 1);
}

void TestStudyLogReader::survivesGarbageTruncationAndBinary()
{
    // A short valid log holding the harder lines: a group of four spots, a group move command and
    // a selection.
    const QString valid = QStringLiteral(
        "Started at 12:00:00.000\n0 : ArenaScene Started\n5 : New Target Group of order 4: "
        "(1000, 1000) (750, 1000) (1000, 750) (750, 750) 7 events left\n9 : Robot Group move "
        "command:  0 to (1, 2),  1 to (3, 4), \n12 : New Robot Selection: {0 1 } Size: 2\n");
    QVERIFY(Reader::read(valid).isClean());
    // An empty text has no header, so it cannot be clean.
    QVERIFY(!Reader::read(QString()).isClean());

    // A fixed seed makes any failure repeat on the next run.
    QRandomGenerator random(20261212);
    // Every prefix of the valid log, from empty to whole; the results are ignored, as only
    // finishing without a crash is required.
    for (int cut = 0; cut <= valid.size(); ++cut)
        Reader::read(valid.left(cut));
    for (int i = 0; i < 2000; ++i) {
        // Up to 199 bytes of any value; fromLatin1 turns each byte into one character, newlines
        // and control characters included.
        QByteArray bytes(int(random.bounded(200)), Qt::Uninitialized);
        for (char &b : bytes)
            b = char(random.bounded(256));
        const Reader garbage = Reader::read(QString::fromLatin1(bytes));
        // Random text must always yield at least one problem, except when no bytes were drawn at
        // all.
        QVERIFY(!garbage.problems().isEmpty() || bytes.isEmpty());
        QString mutated = valid;
        // Three characters of the valid log become random ASCII, which may break a number, a line
        // end or the header; here too only surviving is checked.
        for (int k = 0; k < 3; ++k)
            mutated[int(random.bounded(mutated.size()))] = QChar(ushort(random.bounded(128)));
        Reader::read(mutated);
    }
}

QTEST_GUILESS_MAIN(TestStudyLogReader)
#include "tst_studylogreader.moc"
