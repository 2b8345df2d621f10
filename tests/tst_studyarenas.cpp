// Guards the report's account of a run's arenas against the program: every
// tutorial page and the test window build their arenas with the sizes, maps,
// methods, counts, robots and groups that StudyArenas writes down, so that a
// log is checked and replayed with the arenas the participant had.
#include "arena/arenamapitem.h"
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/goaltarget.h"
#include "arena/studyarenas.h"
#include "arena/studyconditions.h"
#include "base/mylogger.h"
#include "base/studyrandom.h"
#include "forms/groupmethodtester.h"
#include "tutorial/tutorialdialog.h"

#include <QCryptographicHash>
#include <QTest>

#include <memory>

namespace {

// What an arena is, as far as a log's check and replay depend on it.
QStringList describe(const ArenaScene *arena)
{
    QStringList facts{
        QStringLiteral("size %1").arg(arena->arenaSize()),
        QStringLiteral("methods %1 %2")
            .arg(int(arena->selectionMethod()))
            .arg(int(arena->movementMethod())),
        QStringLiteral("events left %1").arg(arena->eventsLeft()),
    };
    if (const ArenaMapItem *map = arena->mapItem()) {
        const QImage picture = map->pixmap().toImage();
        facts << QStringLiteral("map %1x%2 %3")
                     .arg(picture.width())
                     .arg(picture.height())
                     .arg(QString::fromLatin1(
                         QCryptographicHash::hash(
                             QByteArrayView(picture.constBits(), picture.sizeInBytes()),
                             QCryptographicHash::Sha1)
                             .toHex()));
    }
    for (const ArenaRobot *robot : arena->robots())
        facts << QStringLiteral("robot %1 %2 at (%3, %4)")
                     .arg(robot->name(), robot->color().name())
                     .arg(robot->pos().x())
                     .arg(robot->pos().y());
    for (const GoalTarget *anchor : arena->targets())
        facts << QStringLiteral("group of %1 at (%2, %3)")
                     .arg(anchor->order())
                     .arg(anchor->pos().x())
                     .arg(anchor->pos().y());
    return facts;
}

QList<QStringList> describePlans(const QList<StudyArenas::Plan> &plans,
                                 const StudyConditions &conditions, quint32 state)
{
    auto log = MyLogger::inMemory(QTime(12, 0));
    QList<QStringList> arenas;
    StudyRandom::seed(state);
    for (const StudyArenas::Plan &plan : plans) {
        std::unique_ptr<ArenaScene> arena(
            StudyArenas::build(plan, conditions, log.get(), StudyArenas::Clock::Manual));
        arenas << describe(arena.get());
    }
    return arenas;
}

} // namespace

Q_DECLARE_METATYPE(StudyConditions)

class TestStudyArenas : public QObject
{
    Q_OBJECT

private slots:
    void tutorialPagesBuildTheArenasWrittenDown_data();
    void tutorialPagesBuildTheArenasWrittenDown();
    void testWindowBuildsTheArenaWrittenDown_data();
    void testWindowBuildsTheArenaWrittenDown();

private:
    void conditionRows();
};

void TestStudyArenas::conditionRows()
{
    QTest::addColumn<StudyConditions>("conditions");
    QTest::newRow("rooms, click, formation") << StudyConditions{
        QStringLiteral("rooms.png"), SelectionMethod::Click, MovementMethod::Formation};
    QTest::newRow("cavesq, box, translation") << StudyConditions{
        QStringLiteral("cavesq.png"), SelectionMethod::Box, MovementMethod::Translation};
    QTest::newRow("simple, click, translation") << StudyConditions{
        QStringLiteral("simple.png"), SelectionMethod::Click, MovementMethod::Translation};
}

void TestStudyArenas::tutorialPagesBuildTheArenasWrittenDown_data()
{
    conditionRows();
}

void TestStudyArenas::tutorialPagesBuildTheArenasWrittenDown()
{
    QFETCH(StudyConditions, conditions);
    auto log = MyLogger::inMemory(QTime(12, 0));
    StudyRandom::seed(4711);
    // The arenas draw their groups from where the generator stands when
    // their page is built.
    quint32 state = StudyRandom::state();
    TutorialDialog dialog(log.get(), conditions.selectionMethod, conditions.movementMethod);
    const QList<QList<StudyArenas::Plan>> &pages = StudyArenas::tutorialPages();
    QCOMPARE(pages.size(), 6);
    for (int page = 0; page < pages.size(); ++page) {
        if (page > 0) {
            state = StudyRandom::state();
            dialog.nextTutorialStep();
        }
        QCOMPARE(dialog.step(), page + 1);
        QList<QStringList> built;
        for (const ArenaScene *arena :
             dialog.currentPage()->findChildren<ArenaScene *>(Qt::FindDirectChildrenOnly))
            built << describe(arena);
        QCOMPARE(built, describePlans(pages[page], conditions, state));
        for (const StudyArenas::Plan &plan : pages[page])
            QCOMPARE(plan.name, QStringLiteral("tutorial-%1").arg(page + 1));
    }
}

void TestStudyArenas::testWindowBuildsTheArenaWrittenDown_data()
{
    conditionRows();
}

void TestStudyArenas::testWindowBuildsTheArenaWrittenDown()
{
    QFETCH(StudyConditions, conditions);
    auto log = MyLogger::inMemory(QTime(12, 0));
    StudyRandom::seed(90210);
    GroupMethodTester tester(log.get(), conditions.mapName, conditions.selectionMethod,
                             conditions.movementMethod);
    QCOMPARE(QList<QStringList>{describe(tester.arena())},
             describePlans({StudyArenas::test()}, conditions, 90210));
    QCOMPARE(StudyArenas::test().name, QStringLiteral("test"));
}

QTEST_MAIN(TestStudyArenas)
#include "tst_studyarenas.moc"
