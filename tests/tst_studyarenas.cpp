// Holds the one table of a run's arenas to what the participant has: every
// tutorial page and the test window show, in their views, arenas with the
// sizes, maps, methods, counts, robots and groups that StudyArenas writes
// down; they build them as a log's check and replay do, on the stepped clock;
// and the recorded runs open the arenas of the table, in its order.
#include "arena/arenamapitem.h"
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/goaltarget.h"
#include "arena/studyarenas.h"
#include "arena/studyconditions.h"
#include "base/mylogger.h"
#include "base/studyrandom.h"
#include "forms/groupmethodtester.h"
#include "support/recordedlogs.h"
#include "tutorial/tutorialdialog.h"

#include <QCryptographicHash>
#include <QGraphicsView>
#include <QRegularExpression>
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

// Every arena of the table, the tutorial's pages' and then the test's.
QList<StudyArenas::Plan> everyPlan()
{
    QList<StudyArenas::Plan> plans;
    for (const QList<StudyArenas::Plan> &page : StudyArenas::tutorialPages())
        plans << page;
    plans << StudyArenas::test();
    return plans;
}

// Holds the arena, read off the arena itself, to what the plan writes down;
// nothing is built from the table here. Groups made at random places are told apart
// from shown ones by coming after them; an order the run draws is one of the
// four.
void compareWithPlan(const ArenaScene *arena, const StudyArenas::Plan &plan,
                     const StudyConditions &conditions)
{
    QCOMPARE(arena->arenaSize(), plan.size);
    QCOMPARE(arena->sceneRect(), QRectF(-plan.size / 2, -plan.size / 2, plan.size, plan.size));
    QCOMPARE(arena->selectionMethod(), StudyArenas::selectionMethod(plan, conditions));
    QCOMPARE(arena->movementMethod(), StudyArenas::movementMethod(plan, conditions));
    QCOMPARE(arena->eventsLeft(), plan.eventsLeft - int(plan.createdOrders.size()));

    const QString mapName = StudyArenas::mapName(plan, conditions);
    QCOMPARE(arena->mapItem() != nullptr, !mapName.isNull());
    if (arena->mapItem())
        QCOMPARE(arena->mapItem()->pixmap().toImage(),
                 ArenaMapItem(mapName, plan.size).pixmap().toImage());

    QCOMPARE(arena->robots().size(), plan.robots.size());
    for (int i = 0; i < plan.robots.size(); ++i) {
        const ArenaRobot *robot = arena->robots()[i];
        QCOMPARE(robot->name(), QString::number(i));
        QCOMPARE(robot->color(), QColor(plan.robots[i].colour));
        QCOMPARE(robot->pos(), QPointF(plan.robots[i].position));
    }

    const QList<GoalTarget *> &anchors = arena->targets();
    QCOMPARE(anchors.size(), plan.shownGroups.size() + plan.createdOrders.size());
    for (int i = 0; i < plan.shownGroups.size(); ++i) {
        QCOMPARE(anchors[i]->order(), plan.shownGroups[i].order);
        QCOMPARE(anchors[i]->pos(), plan.shownGroups[i].anchor);
    }
    for (int i = 0; i < plan.createdOrders.size(); ++i) {
        const int order = anchors[int(plan.shownGroups.size()) + i]->order();
        if (plan.createdOrders[i] > 0)
            QCOMPARE(order, plan.createdOrders[i]);
        else
            QVERIFY2(order >= 1 && order <= 4, qPrintable(QString::number(order)));
    }
}

// Each arena is shown in a view of its window, and each view of the window
// shows one of them: none is built unseen, none of the views stays empty.
void compareViews(const QWidget *window, const QList<ArenaScene *> &arenas)
{
    const QList<QGraphicsView *> views = window->findChildren<QGraphicsView *>();
    QCOMPARE(views.size(), arenas.size());
    for (const ArenaScene *arena : arenas) {
        QCOMPARE(arena->views().size(), 1);
        QVERIFY(views.contains(arena->views().constFirst()));
    }
}

// The lines a recorded log writes as its arenas open: for each arena, the
// robots it creates and the groups it creates right after, as
// "robots N; groups O:L ..." with each group's order and events left.
QStringList openedArenas(const QString &log)
{
    static const QRegularExpression event(QStringLiteral("^\\d+ : (.*)$"));
    static const QRegularExpression group(
        QStringLiteral("^New Target Group of order (\\d): .* (\\d+) events left$"));
    QStringList events;
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = event.match(line);
        if (match.hasMatch())
            events << match.captured(1);
    }
    QStringList arenas;
    for (int i = 0; i < events.size(); ++i) {
        if (events[i] != QStringLiteral("ArenaScene Started"))
            continue;
        int robots = 0;
        while (i + 1 < events.size() &&
               events[i + 1] == QStringLiteral("Created Robot Name %1").arg(robots)) {
            ++robots;
            ++i;
        }
        QStringList groups;
        for (QRegularExpressionMatch match;
             i + 1 < events.size() && (match = group.match(events[i + 1])).hasMatch(); ++i)
            groups << match.captured(1) + QLatin1Char(':') + match.captured(2);
        arenas << QStringLiteral("robots %1; groups %2").arg(robots).arg(groups.join(' '));
    }
    return arenas;
}

// The same lines as the table writes them down; an order the run draws is
// taken from the log, which must hold one of the four.
QStringList plannedArenas(const QStringList &opened)
{
    QStringList arenas;
    const QList<StudyArenas::Plan> plans = everyPlan();
    for (int i = 0; i < plans.size(); ++i) {
        const StudyArenas::Plan &plan = plans[i];
        const QStringList loggedGroups =
            i < opened.size() ? opened[i].section(QStringLiteral("groups "), 1).split(' ')
                              : QStringList();
        QStringList groups;
        for (int g = 0; g < plan.createdOrders.size(); ++g) {
            int order = plan.createdOrders[g];
            if (order == 0 && g < loggedGroups.size()) {
                const int drawn = loggedGroups[g].section(':', 0, 0).toInt();
                order = drawn >= 1 && drawn <= 4 ? drawn : 0;
            }
            groups << QStringLiteral("%1:%2").arg(order).arg(plan.eventsLeft - g - 1);
        }
        arenas
            << QStringLiteral("robots %1; groups %2").arg(plan.robots.size()).arg(groups.join(' '));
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
    void tutorialPagesShowTheTablesArenas_data();
    void tutorialPagesShowTheTablesArenas();
    void testWindowShowsTheTablesArena_data();
    void testWindowShowsTheTablesArena();
    void recordedRunsOpenTheTablesArenas_data();
    void recordedRunsOpenTheTablesArenas();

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

void TestStudyArenas::tutorialPagesShowTheTablesArenas_data()
{
    conditionRows();
}

void TestStudyArenas::tutorialPagesShowTheTablesArenas()
{
    QFETCH(StudyConditions, conditions);
    auto log = MyLogger::inMemory(QTime(12, 0));
    StudyRandom::seed(1234);
    TutorialDialog dialog(log.get(), conditions.selectionMethod, conditions.movementMethod);
    const QList<QList<StudyArenas::Plan>> &pages = StudyArenas::tutorialPages();
    for (int page = 0; page < pages.size(); ++page) {
        if (page > 0)
            dialog.nextTutorialStep();
        const QList<ArenaScene *> arenas =
            dialog.currentPage()->findChildren<ArenaScene *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(arenas.size(), pages[page].size());
        for (int i = 0; i < arenas.size(); ++i) {
            compareWithPlan(arenas[i], pages[page][i], conditions);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("page %1, arena %2").arg(page + 1).arg(i)));
        }
        compareViews(dialog.currentPage(), arenas);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("page %1's views").arg(page + 1)));
    }
}

void TestStudyArenas::testWindowShowsTheTablesArena_data()
{
    conditionRows();
}

void TestStudyArenas::testWindowShowsTheTablesArena()
{
    QFETCH(StudyConditions, conditions);
    auto log = MyLogger::inMemory(QTime(12, 0));
    StudyRandom::seed(5678);
    GroupMethodTester tester(log.get(), conditions.mapName, conditions.selectionMethod,
                             conditions.movementMethod);
    QCOMPARE(tester.findChildren<ArenaScene *>().size(), 1);
    compareWithPlan(tester.arena(), StudyArenas::test(), conditions);
    if (QTest::currentTestFailed())
        return;
    compareViews(&tester, {tester.arena()});
}

void TestStudyArenas::recordedRunsOpenTheTablesArenas_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : RecordedLogs::names())
        QTest::newRow(qPrintable(name)) << name;
}

void TestStudyArenas::recordedRunsOpenTheTablesArenas()
{
    QFETCH(QString, name);
    const QStringList opened = openedArenas(RecordedLogs::text(name));
    QCOMPARE(opened, plannedArenas(opened));
}

QTEST_MAIN(TestStudyArenas)
#include "tst_studyarenas.moc"
