// Guards the tutorial's live arenas: what each page builds and logs, how the
// arenas are shown, the task pages holding the dialog's button until their
// tasks are done, and that every arena goes with its page.
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/goaltarget.h"
#include "base/mylogger.h"
#include "base/studyrandom.h"
#include "participant/scriptedparticipant.h"
#include "participant/viewmouse.h"
#include "support/logevents.h"
#include "support/stdoutcapture.h"
#include "tutorial/tutorialachievingmultipletaskswidget.h"
#include "tutorial/tutorialdialog.h"
#include "tutorial/tutorialextrapracticewidget.h"
#include "tutorial/tutorialintrowidget.h"
#include "tutorial/tutorialmovingwidget.h"
#include "tutorial/tutorialmultipleagentswidget.h"
#include "tutorial/tutorialsimpletaskwidget.h"

#include <QGraphicsView>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using PageFactory = std::function<QWidget *(MyLogger *)>;

QList<ArenaScene *> arenasOf(QObject *page)
{
    // Only direct children count, in the page's child order, which is the order the tables list
    // arenas and views.
    return page->findChildren<ArenaScene *>(Qt::FindDirectChildrenOnly);
}

// How one arena was built, in a form a table can spell out: its side, whether
// it has a map, its events left, its robots as "colour x,y" and the orders of
// its groups.
QString describe(ArenaScene *arena)
{
    // Robots read as "#rrggbb x,y", for example "#ff0000 0,0" for a red robot at the origin.
    QStringList robots;
    for (ArenaRobot *robot : arena->robots())
        robots << QStringLiteral("%1 %2,%3")
                      .arg(robot->color().name(), QString::number(robot->pos().x()),
                           QString::number(robot->pos().y()));
    QStringList orders;
    // Each group contributes its order, so "1 2 3 4" means four groups of rising order.
    for (GoalTarget *anchor : arena->targets())
        orders << QString::number(anchor->order());
    const QRectF rect = arena->sceneRect();
    // The square centred on the origin with the arena's side; any other scene rect adds a suffix
    // that no expected row contains, so the compare fails.
    const QRectF square(-arena->arenaSize() / 2, -arena->arenaSize() / 2, arena->arenaSize(),
                        arena->arenaSize());
    // Size, then " map" if the arena has a map item, then its events left.
    return QStringLiteral("%1%2 %3 left; robots: %4; groups: %5")
               .arg(arena->arenaSize())
               .arg(arena->mapItem() ? QStringLiteral(" map") : QString())
               .arg(arena->eventsLeft())
               .arg(robots.join(QStringLiteral(", ")), orders.join(QLatin1Char(' '))) +
           (rect == square ? QString() : QStringLiteral(" (scene rect off centre)"));
}

// QColor::name() gives "#rrggbb", the same form describe() writes for each robot.
const QString blue = QColor("blue").name();
const QString red = QColor("red").name();
const QString yellow = QColor("yellow").name();
const QString green = QColor("green").name();

QString fourAgents()
{
    // One robot at each corner, 150 from the centre on both axes.
    return QStringLiteral("%1 -150,-150, %2 150,150, %3 -150,150, %4 150,-150")
        .arg(blue, red, yellow, green);
}

} // namespace

// Lets a page-building function be carried in a data column.
Q_DECLARE_METATYPE(PageFactory)

class TestTutorialArenas : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void introPageLogsItsThreeArenasBeforeTheDialogShows();
    void movingPageLogsItsArenaAndOneAgent();
    void pagesBuildTheirArenas_data();
    void pagesBuildTheirArenas();
    void taskPagesLogTheirCountedGroups_data();
    void taskPagesLogTheirCountedGroups();
    void everyViewShowsItsArenaAlike_data();
    void everyViewShowsItsArenaAlike();
    void taskPageHoldsTheButtonUntilItsLastGroup_data();
    void taskPageHoldsTheButtonUntilItsLastGroup();
    void movingPageTakesOneClickWhateverTheRunsMethods();
    void practiceNeverHoldsTheButton();
    void arenasGoWithTheirPage();

private:
    // Keeps the selection's diagnostic lines out of the test's output.
    std::unique_ptr<StdoutCapture> quiet;
    // Replaced in init(), so each test function and data row starts with an empty log.
    std::unique_ptr<MyLogger> log;
};

void TestTutorialArenas::init()
{
    // Capture starts before anything else so the first selection output is already kept out.
    quiet = std::make_unique<StdoutCapture>(StdoutCapture::selectionDiagnostics());
    // A fixed seed makes the pages' random placements repeat from run to run.
    StudyRandom::seed(20240611);
    log = std::make_unique<MyLogger>(QString());
}

void TestTutorialArenas::cleanup()
{
    // The file is removed while the logger still exists; the capture is dropped last so output
    // during teardown is still held.
    log->removeFile();
    log.reset();
    quiet.reset();
}

void TestTutorialArenas::introPageLogsItsThreeArenasBeforeTheDialogShows()
{
    // Building the dialog alone logs the intro page's three arenas: one with a robot, one with
    // four, one with none.
    TutorialDialog dialog(log.get(), SelectionMethod::Box, MovementMethod::Translation);
    QCOMPARE(logEvents(*log),
             (QStringList{"ArenaScene Started", "Created Robot Name 0", "ArenaScene Started",
                          "Created Robot Name 0", "Created Robot Name 1", "Created Robot Name 2",
                          "Created Robot Name 3", "ArenaScene Started"}));
    // All of that is logged before the dialog is ever shown.
    QVERIFY(!dialog.isVisible());
}

void TestTutorialArenas::movingPageLogsItsArenaAndOneAgent()
{
    TutorialDialog dialog(log.get(), SelectionMethod::Box, MovementMethod::Translation);
    // Counting first leaves only what the step from the intro to the moving page adds.
    const int before = int(logEvents(*log).size());
    dialog.nextTutorialStep();
    QCOMPARE(logEvents(*log).mid(before),
             (QStringList{"ArenaScene Started", "Created Robot Name 0"}));
}

void TestTutorialArenas::pagesBuildTheirArenas_data()
{
    QTest::addColumn<PageFactory>("factory");
    QTest::addColumn<QStringList>("arenas");

    // The intro's arenas all have side 500, no map and 0 events left.
    const QString picture = QStringLiteral("500 0 left; robots: %1; groups: %2");
    QTest::newRow("intro") << PageFactory([](MyLogger *l) { return new TutorialIntroWidget(l); })
                           << QStringList{
                                  picture.arg(red + " 0,0", QString()),
                                  picture.arg(QStringLiteral("%1 -225,0, %2 -75,0, %3 75,0, %4 "
                                                             "225,0")
                                                  .arg(red, green, yellow, blue),
                                              QString()),
                                  picture.arg(QString(), "1"),
                              };
    QTest::newRow("moving") << PageFactory([](MyLogger *l) { return new TutorialMovingWidget(l); })
                            << QStringList{"3000 map 0 left; robots: " + blue + " 0,0; groups: "};
    QTest::newRow("simple task") << PageFactory([](MyLogger *l) {
        return new TutorialSimpleTaskWidget(l, SelectionMethod::Box, MovementMethod::Formation);
    }) << QStringList{"3500 map 0 left; robots: " + blue + " -1000,0; groups: 1 1 1"};
    QTest::newRow("multiple agents") << PageFactory([](MyLogger *l) {
        return new TutorialMultipleAgentsWidget(l, SelectionMethod::Box, MovementMethod::Formation);
    }) << QStringList{"3500 map 0 left; robots: " + fourAgents() + "; groups: "};
    // Four 50-sided pictures, each with a single group of order n, come before the practice arena.
    const QString sample = QStringLiteral("50 0 left; robots: ; groups: %1");
    QTest::newRow("complex tasks")
        << PageFactory([](MyLogger *l) {
               return new TutorialAchievingMultipleTasksWidget(l, SelectionMethod::Box,
                                                               MovementMethod::Formation);
           })
        << QStringList{sample.arg(1), sample.arg(2), sample.arg(3), sample.arg(4),
                       "3250 map 0 left; robots: " + fourAgents() + "; groups: 1 2 3 4"};
    QTest::newRow("extra practice") << PageFactory([](MyLogger *l) {
        return new TutorialExtraPracticeWidget(l, SelectionMethod::Box, MovementMethod::Formation);
    }) << QStringList{"3500 map 99996 left; robots: " + fourAgents() + "; groups: 1 2 3 4"};
}

void TestTutorialArenas::pagesBuildTheirArenas()
{
    QFETCH(PageFactory, factory);
    QFETCH(QStringList, arenas);
    // The page is owned here, so it and its arenas are deleted when the row ends.
    std::unique_ptr<QWidget> page(factory(log.get()));
    QStringList built;
    for (ArenaScene *arena : arenasOf(page.get()))
        built << describe(arena);
    QCOMPARE(built, arenas);
}

void TestTutorialArenas::taskPagesLogTheirCountedGroups_data()
{
    QTest::addColumn<PageFactory>("factory");
    QTest::addColumn<QStringList>("patterns");
    // Since arg() fills every %1, "{%1}" repeats the point pattern as many times as the order:
    // group.arg(1).arg(2) expects order 1, one "(x, y) " pair and "2 events left".
    const QString group = QStringLiteral("New Target Group of order %1: (\\(-?[\\d.e+-]+, "
                                         "-?[\\d.e+-]+\\) ){%1}%2 events left");
    const QStringList start{"ArenaScene Started"};
    QStringList four;
    for (int i = 0; i < 4; ++i)
        four << QStringLiteral("Created Robot Name %1").arg(i);

    QTest::newRow("simple task") << PageFactory([](MyLogger *l) {
        return new TutorialSimpleTaskWidget(l, SelectionMethod::Click, MovementMethod::Formation);
    })
                                 << start + QStringList{"Created Robot Name 0", group.arg(1).arg(2),
                                                        group.arg(1).arg(1), group.arg(1).arg(0)};
    QTest::newRow("complex tasks") << PageFactory([](MyLogger *l) {
        return new TutorialAchievingMultipleTasksWidget(l, SelectionMethod::Click,
                                                        MovementMethod::Formation);
    })
                                   << start + start + start + start + start + four +
                                          QStringList{group.arg(1).arg(3), group.arg(2).arg(2),
                                                      group.arg(3).arg(1), group.arg(4).arg(0)};
    QTest::newRow("extra practice")
        << PageFactory([](MyLogger *l) {
               return new TutorialExtraPracticeWidget(l, SelectionMethod::Click,
                                                      MovementMethod::Formation);
           })
        << start + four +
               QStringList{group.arg(1).arg(99999), group.arg(2).arg(99998),
                           group.arg(3).arg(99997), group.arg(4).arg(99996)};
}

void TestTutorialArenas::taskPagesLogTheirCountedGroups()
{
    QFETCH(PageFactory, factory);
    QFETCH(QStringList, patterns);
    std::unique_ptr<QWidget> page(factory(log.get()));
    const QStringList lines = logEvents(*log);
    // Comparing the counts first keeps the loop below from reading past either list.
    QCOMPARE(lines.size(), patterns.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(QRegularExpression('^' + patterns[i] + '$').match(lines[i]).hasMatch(),
                 qPrintable(lines[i]));
}

void TestTutorialArenas::everyViewShowsItsArenaAlike_data()
{
    QTest::addColumn<PageFactory>("factory");
    // Each view name pairs with the arena of the same index on the page.
    QTest::addColumn<QStringList>("views"); // in the order of the arenas they show
    QTest::newRow("intro") << PageFactory([](MyLogger *l) { return new TutorialIntroWidget(l); })
                           << QStringList{"oneAgentView", "multiAgentView", "taskView"};
    QTest::newRow("moving") << PageFactory([](MyLogger *l) { return new TutorialMovingWidget(l); })
                            << QStringList{"oneAgentView"};
    QTest::newRow("simple task") << PageFactory([](MyLogger *l) {
        return new TutorialSimpleTaskWidget(l, SelectionMethod::Click, MovementMethod::Formation);
    }) << QStringList{"agentView"};
    QTest::newRow("multiple agents") << PageFactory([](MyLogger *l) {
        return new TutorialMultipleAgentsWidget(l, SelectionMethod::Click,
                                                MovementMethod::Formation);
    }) << QStringList{"agentView"};
    QTest::newRow("complex tasks") << PageFactory([](MyLogger *l) {
        return new TutorialAchievingMultipleTasksWidget(l, SelectionMethod::Click,
                                                        MovementMethod::Formation);
    }) << QStringList{"oneTaskView", "twoTaskView", "threeTaskView", "fourTaskView", "agentView"};
    QTest::newRow("extra practice") << PageFactory([](MyLogger *l) {
        return new TutorialExtraPracticeWidget(l, SelectionMethod::Click,
                                               MovementMethod::Formation);
    }) << QStringList{"agentView"};
}

void TestTutorialArenas::everyViewShowsItsArenaAlike()
{
    QFETCH(PageFactory, factory);
    QFETCH(QStringList, views);
    std::unique_ptr<QWidget> page(factory(log.get()));
    const QList<ArenaScene *> arenas = arenasOf(page.get());
    QCOMPARE(arenas.size(), views.size());
    // findChildren here is recursive, so no graphics view may exist on the page beyond the listed
    // ones.
    QCOMPARE(page->findChildren<QGraphicsView *>().size(), views.size());
    for (int i = 0; i < views.size(); ++i) {
        auto *view = page->findChild<QGraphicsView *>(views[i]);
        // The view must exist and show exactly the arena at its index.
        QVERIFY2(view && view->scene() == arenas[i], qPrintable(views[i]));
        QVERIFY(view->renderHints().testFlag(QPainter::Antialiasing));
        QCOMPARE(view->cacheMode(), QGraphicsView::CacheMode(QGraphicsView::CacheBackground));
        // Every view must use the same exact scale, with no rotation or shift.
        QCOMPARE(view->transform(), QTransform(0.1157, 0, 0, 0, 0.1157, 0, 0, 0, 1));
    }
}

void TestTutorialArenas::taskPageHoldsTheButtonUntilItsLastGroup_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("groups");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("selectionMethod");
    QTest::addColumn<int>("movementMethod");
    QTest::addColumn<bool>("realTimers");
    // Each of the eight rows gets its own seed, 1 to 8 in turn.
    quint32 seed = 1;
    for (int selection : {1, 2}) {
        for (int movement : {1, 2}) {
            QTest::addRow("completing tasks, selection %d, movement %d", selection, movement)
                << 3 << 3 << seed++ << selection << movement << false;
            QTest::addRow("completing complex tasks, selection %d, movement %d", selection,
                          movement)
                << 5 << 4 << seed++ << selection << movement << false;
        }
    }
    // The only row where the scripted mouse runs on the real clock instead of a stepped one.
    QTest::newRow("completing tasks on real timers") << 3 << 3 << 11u << 2 << 1 << true;
}

// The participant completes the page's tasks with the mouse in its view, the
// way the page asks: robots selected by the run's method and sent onto the
// targets with right clicks.
void TestTutorialArenas::taskPageHoldsTheButtonUntilItsLastGroup()
{
    QFETCH(int, step);
    QFETCH(int, groups);
    QFETCH(quint32, seed);
    QFETCH(int, selectionMethod);
    QFETCH(int, movementMethod);
    QFETCH(bool, realTimers);
    // Seeded before the dialog exists, so the row's seed decides the pages' random placement.
    StudyRandom::seed(seed);
    TutorialDialog dialog(log.get(), SelectionMethod(selectionMethod),
                          MovementMethod(movementMethod));
    auto *button = dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));
    while (dialog.step() < step) {
        dialog.enableNext();
        dialog.nextTutorialStep();
    }
    // The practice arena is the page's last; on step 5 the four before it
    // are the pictures, which never complete.
    ArenaScene *arena = arenasOf(dialog.currentPage()).last();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Once the task page is shown, its button must start out disabled.
    QVERIFY(!button->isEnabled());
    QCOMPARE(arena->targets().size(), groups);

    auto *view = dialog.currentPage()->findChild<QGraphicsView *>(QStringLiteral("agentView"));
    QCOMPARE(view->scene(), arena);
    ScriptedParticipant participant(view, realTimers ? ViewMouse::Clock::Real
                                                     : ViewMouse::Clock::Stepped);
    int completed = 0;
    // Aims at the first remaining group each time; progress is counted by how many groups
    // vanished, so a move that completes several groups at once is still counted right.
    while (!arena->targets().isEmpty()) {
        QVERIFY(!button->isEnabled());
        const int left = int(arena->targets().size());
        QVERIFY2(participant.achieve(arena->targets().first()),
                 qPrintable(QStringLiteral("group %1 not completed: %2")
                                .arg(completed + 1)
                                .arg(participant.failure())));
        completed += left - int(arena->targets().size());
        // Polls until the button state agrees: disabled while any group remains, enabled once the
        // last is done.
        QTRY_COMPARE(button->isEnabled(), completed == groups);
    }
    QCOMPARE(completed, groups);
    QVERIFY(button->isEnabled());
    // The arena reports completion again on every tick; the button stays.
    participant.mouse().wait(5 * ArenaScene::TickInterval);
    QVERIFY(button->isEnabled());
    // Every group went by the mouse: the log holds the clicks and commands.
    const QStringList events = logEvents(*log);
    // At least one right press must be logged, so the groups were reached by commands from the
    // mouse.
    QVERIFY(!events.filter(QStringLiteral("Right Mouse Down at Position: ")).isEmpty());
    // Exactly one "achieved." line per group.
    QCOMPARE(events.filter(QRegularExpression(QStringLiteral(" achieved\\.$"))).size(), groups);
    QTest::mouseClick(button, Qt::LeftButton);
    // With the button enabled, a real click moves the dialog on by one step.
    QCOMPARE(dialog.step(), step + 1);
}

// Moving one agent is taught with click selection whatever the run's
// methods: one left click selects the agent, one right click sends it.
void TestTutorialArenas::movingPageTakesOneClickWhateverTheRunsMethods()
{
    TutorialDialog dialog(log.get(), SelectionMethod::Box, MovementMethod::Translation);
    // Moving from step 1 needs no enableNext call before it.
    dialog.nextTutorialStep();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *view = dialog.currentPage()->findChild<QGraphicsView *>(QStringLiteral("oneAgentView"));
    auto *arena = qobject_cast<ArenaScene *>(view->scene());
    ViewMouse mouse(view);
    ArenaRobot *agent = arena->robots().first();
    const int before = int(logEvents(*log).size());

    // The logged position is where a click aimed at the agent actually lands in the scene, not the
    // agent's exact position.
    const QPointF on = mouse.landingPoint(agent->pos());
    mouse.click(Qt::LeftButton, agent->pos());
    QVERIFY(agent->isSelected());
    const QPointF there = mouse.landingPoint(QPointF(900, -700));
    mouse.click(Qt::RightButton, there);
    const auto at = [](const QPointF &p) { return QString("(%1, %2)").arg(p.x()).arg(p.y()); };
    // One left click logs its press, a selection of robot 0 alone and its release; the right press
    // logs the position and the move order to the same point.
    QCOMPARE(logEvents(*log).mid(before), (QStringList{"Left Mouse Down at Position: " + at(on),
                                                       "New Robot Selection: {0 } Size: 1",
                                                       "Left Mouse Release at Position: " + at(on),
                                                       "Right Mouse Down at Position: " + at(there),
                                                       "Robot 0 ordered to move to " + at(there)}));
    QVERIFY(mouse.waitUntilStopped());
    // Once the mouse reports the agent stopped, it must rest exactly on the clicked point.
    QCOMPARE(agent->pos(), there);
}

void TestTutorialArenas::practiceNeverHoldsTheButton()
{
    TutorialDialog dialog(log.get(), SelectionMethod::Box, MovementMethod::Translation);
    while (dialog.step() < 5) {
        dialog.enableNext();
        dialog.nextTutorialStep();
    }
    // One more step past 5 reaches the extra practice page.
    dialog.enableNext();
    dialog.nextTutorialStep();
    ArenaScene *arena = arenasOf(dialog.currentPage()).last();
    // Driving the arena's clock by hand lets ten ticks pass at once without waiting.
    arena->setManualClock(true);
    arena->advanceClock(10 * ArenaScene::TickInterval);
    auto *button = dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));
    // After ten ticks and no tasks done, the button is still enabled and offers the start of the
    // test.
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Start the Test >"));
}

// Whether the tutorial ends by its last click or is left at any step, no
// arena of it remains to tick on while the test runs.
void TestTutorialArenas::arenasGoWithTheirPage()
{
    TutorialDialog dialog(log.get(), SelectionMethod::Click, MovementMethod::Formation);
    // QPointer becomes null once its arena is deleted, so it can be checked after the page has
    // gone.
    QList<QPointer<ArenaScene>> previous;
    for (int step = 1; step <= 6; ++step) {
        QCOMPARE(dialog.step(), step);
        // Every arena of the previous step must already be deleted when the next step begins.
        for (const QPointer<ArenaScene> &arena : std::as_const(previous))
            QVERIFY2(arena.isNull(),
                     qPrintable(QStringLiteral("an arena of step %1").arg(step - 1)));
        previous.clear();
        // Searched across the whole dialog, not just the current page, so an arena left anywhere
        // would be caught.
        for (ArenaScene *arena : dialog.findChildren<ArenaScene *>())
            previous << arena;
        QVERIFY(!previous.isEmpty());
        dialog.enableNext();
        // A real click after enableNext, as the participant would turn the page.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButton")),
                          Qt::LeftButton);
    }
    // After the sixth click there is no page, and neither the last page's arenas nor any other
    // arena remain.
    QVERIFY(dialog.currentPage() == nullptr);
    for (const QPointer<ArenaScene> &arena : std::as_const(previous))
        QVERIFY(arena.isNull());
    QVERIFY(dialog.findChildren<ArenaScene *>().isEmpty());
}

QTEST_MAIN(TestTutorialArenas)
#include "tst_tutorialarenas.moc"
