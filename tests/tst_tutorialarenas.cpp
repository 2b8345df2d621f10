// Guards the tutorial's live arenas: what each page builds and logs, how the
// arenas are shown, the task pages holding the dialog's button until their
// tasks are done, and that every arena goes with its page.
#include "app/mylogger.h"
#include "app/studyrandom.h"
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/goaltarget.h"
#include "support/logevents.h"
#include "tutorial/tutorialachievingmultipletaskswidget.h"
#include "tutorial/tutorialdialog.h"
#include "tutorial/tutorialextrapracticewidget.h"
#include "tutorial/tutorialintrowidget.h"
#include "tutorial/tutorialmovingwidget.h"
#include "tutorial/tutorialmultipleagentswidget.h"
#include "tutorial/tutorialsimpletaskwidget.h"

#include <QGraphicsView>
#include <QLineF>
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
    return page->findChildren<ArenaScene *>(Qt::FindDirectChildrenOnly);
}

// How one arena was built, in a form a table can spell out: its side, whether
// it has a map, its events left, its robots as "colour x,y" and the orders of
// its groups.
QString describe(ArenaScene *arena)
{
    QStringList robots;
    for (ArenaRobot *robot : arena->robots())
        robots << QStringLiteral("%1 %2,%3")
                      .arg(robot->color().name(), QString::number(robot->pos().x()),
                           QString::number(robot->pos().y()));
    QStringList orders;
    for (GoalTarget *anchor : arena->targets())
        orders << QString::number(anchor->order());
    const QRectF rect = arena->sceneRect();
    const QRectF square(-arena->arenaSize() / 2, -arena->arenaSize() / 2, arena->arenaSize(),
                        arena->arenaSize());
    return QStringLiteral("%1%2 %3 left; robots: %4; groups: %5")
               .arg(arena->arenaSize())
               .arg(arena->mapItem() ? QStringLiteral(" map") : QString())
               .arg(arena->eventsLeft())
               .arg(robots.join(QStringLiteral(", ")), orders.join(QLatin1Char(' '))) +
           (rect == square ? QString() : QStringLiteral(" (scene rect off centre)"));
}

const QString blue = QColor("blue").name();
const QString red = QColor("red").name();
const QString yellow = QColor("yellow").name();
const QString green = QColor("green").name();

QString fourAgents()
{
    return QStringLiteral("%1 -150,-150, %2 150,150, %3 -150,150, %4 150,-150")
        .arg(blue, red, yellow, green);
}

// Sends robots onto the spots of the arena's target groups and steps the
// arena's clock, as a participant completing tasks would. Every command goes
// through send(), the one place to change for commands given with the mouse
// in the view.
class TaskRunner
{
public:
    TaskRunner(QGraphicsView *view, ArenaScene *arena) : view(view), arena(arena) {}

    // Completes the group and steps the arena until it has removed it as
    // achieved. Robots first wait outside the group, each beyond its own
    // spot, and then drive straight in: that way none has to squeeze past
    // robots already standing on the group's other spots.
    bool complete(GoalTarget *anchor)
    {
        QPointer<GoalTarget> watched(anchor);
        QList<QPointF> spots{anchor->scenePos()};
        for (GoalTarget *target : anchor->linkedTargets())
            spots << target->scenePos();
        QPointF centre;
        for (const QPointF &spot : std::as_const(spots))
            centre += spot / spots.size();

        QList<ArenaRobot *> free = arena->robots();
        QList<QPair<ArenaRobot *, QPointF>> assigned;
        for (const QPointF &spot : std::as_const(spots)) {
            ArenaRobot *nearest = free.first();
            for (ArenaRobot *robot : std::as_const(free))
                if (QLineF(robot->pos(), spot).length() < QLineF(nearest->pos(), spot).length())
                    nearest = robot;
            free.removeOne(nearest);
            assigned.append({nearest, spot});
        }
        if (spots.size() > 1) {
            for (const auto &[robot, spot] : std::as_const(assigned)) {
                QLineF outwards(centre, spot);
                outwards.setLength(outwards.length() + 300.0);
                reach(robot, outwards.p2());
            }
        }
        for (const auto &[robot, spot] : std::as_const(assigned)) {
            if (!reach(robot, spot))
                return false;
            if (!watched)
                return true;
        }
        arena->advanceClock(2 * ArenaScene::TickInterval);
        return watched.isNull();
    }

private:
    // Given with the mouse, a command is a left click on the robot in the
    // view and a right click at the point.
    void send(ArenaRobot *robot, const QPointF &point)
    {
        Q_UNUSED(view);
        robot->setDestination(point);
    }

    void runUntilStopped(ArenaRobot *robot)
    {
        for (int i = 0; i < 1000 && robot->isMoving(); ++i)
            arena->advanceClock(ArenaRobot::TickInterval);
    }

    // Straight there, or by a step in another direction first when something
    // is in the way.
    bool reach(ArenaRobot *robot, const QPointF &point)
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            send(robot, point);
            runUntilStopped(robot);
            if (QLineF(robot->pos(), point).length() < 1.0)
                return true;
            QLineF aside(robot->pos(), point);
            aside.setLength(200.0);
            aside.setAngle(aside.angle() + (attempt % 2 ? -1 : 1) * 45.0 * (attempt / 2 + 2));
            send(robot, aside.p2());
            runUntilStopped(robot);
        }
        return false;
    }

    QGraphicsView *view;
    ArenaScene *arena;
};

} // namespace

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
    void practiceNeverHoldsTheButton();
    void arenasGoWithTheirPage();

private:
    std::unique_ptr<MyLogger> log;
};

void TestTutorialArenas::init()
{
    StudyRandom::seed(20240611);
    log = std::make_unique<MyLogger>(QString());
}

void TestTutorialArenas::cleanup()
{
    log->removeFile();
    log.reset();
}

void TestTutorialArenas::introPageLogsItsThreeArenasBeforeTheDialogShows()
{
    TutorialDialog dialog(log.get(), 2, 2);
    QCOMPARE(logEvents(*log),
             (QStringList{"ArenaScene Started", "Created Robot Name 0", "ArenaScene Started",
                          "Created Robot Name 0", "Created Robot Name 1", "Created Robot Name 2",
                          "Created Robot Name 3", "ArenaScene Started"}));
    QVERIFY(!dialog.isVisible());
}

void TestTutorialArenas::movingPageLogsItsArenaAndOneAgent()
{
    TutorialDialog dialog(log.get(), 2, 2);
    const int before = int(logEvents(*log).size());
    dialog.nextTutorialStep();
    QCOMPARE(logEvents(*log).mid(before),
             (QStringList{"ArenaScene Started", "Created Robot Name 0"}));
}

void TestTutorialArenas::pagesBuildTheirArenas_data()
{
    QTest::addColumn<PageFactory>("factory");
    QTest::addColumn<QStringList>("arenas");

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
        return new TutorialSimpleTaskWidget(l, 2, 1);
    }) << QStringList{"3500 map 0 left; robots: " + blue + " -1000,0; groups: 1 1 1"};
    QTest::newRow("multiple agents")
        << PageFactory([](MyLogger *l) { return new TutorialMultipleAgentsWidget(l, 2, 1); })
        << QStringList{"3500 map 0 left; robots: " + fourAgents() + "; groups: "};
    const QString sample = QStringLiteral("50 0 left; robots: ; groups: %1");
    QTest::newRow("complex tasks")
        << PageFactory(
               [](MyLogger *l) { return new TutorialAchievingMultipleTasksWidget(l, 2, 1); })
        << QStringList{sample.arg(1), sample.arg(2), sample.arg(3), sample.arg(4),
                       "3250 map 0 left; robots: " + fourAgents() + "; groups: 1 2 3 4"};
    QTest::newRow("extra practice")
        << PageFactory([](MyLogger *l) { return new TutorialExtraPracticeWidget(l, 2, 1); })
        << QStringList{"3500 map 99996 left; robots: " + fourAgents() + "; groups: 1 2 3 4"};
}

void TestTutorialArenas::pagesBuildTheirArenas()
{
    QFETCH(PageFactory, factory);
    QFETCH(QStringList, arenas);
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
    const QString group = QStringLiteral("New Target Group of order %1: (\\(-?[\\d.e+-]+, "
                                         "-?[\\d.e+-]+\\) ){%1}%2 events left");
    const QStringList start{"ArenaScene Started"};
    QStringList four;
    for (int i = 0; i < 4; ++i)
        four << QStringLiteral("Created Robot Name %1").arg(i);

    QTest::newRow("simple task") << PageFactory([](MyLogger *l) {
        return new TutorialSimpleTaskWidget(l, 1, 1);
    })
                                 << start + QStringList{"Created Robot Name 0", group.arg(1).arg(2),
                                                        group.arg(1).arg(1), group.arg(1).arg(0)};
    QTest::newRow("complex tasks") << PageFactory([](MyLogger *l) {
        return new TutorialAchievingMultipleTasksWidget(l, 1, 1);
    })
                                   << start + start + start + start + start + four +
                                          QStringList{group.arg(1).arg(3), group.arg(2).arg(2),
                                                      group.arg(3).arg(1), group.arg(4).arg(0)};
    QTest::newRow("extra practice")
        << PageFactory([](MyLogger *l) { return new TutorialExtraPracticeWidget(l, 1, 1); })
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
    QCOMPARE(lines.size(), patterns.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(QRegularExpression('^' + patterns[i] + '$').match(lines[i]).hasMatch(),
                 qPrintable(lines[i]));
}

void TestTutorialArenas::everyViewShowsItsArenaAlike_data()
{
    QTest::addColumn<PageFactory>("factory");
    QTest::addColumn<QStringList>("views"); // in the order of the arenas they show
    QTest::newRow("intro") << PageFactory([](MyLogger *l) { return new TutorialIntroWidget(l); })
                           << QStringList{"oneAgentView", "multiAgentView", "taskView"};
    QTest::newRow("moving") << PageFactory([](MyLogger *l) { return new TutorialMovingWidget(l); })
                            << QStringList{"oneAgentView"};
    QTest::newRow("simple task") << PageFactory([](MyLogger *l) {
        return new TutorialSimpleTaskWidget(l, 1, 1);
    }) << QStringList{"agentView"};
    QTest::newRow("multiple agents")
        << PageFactory([](MyLogger *l) { return new TutorialMultipleAgentsWidget(l, 1, 1); })
        << QStringList{"agentView"};
    QTest::newRow("complex tasks") << PageFactory([](MyLogger *l) {
        return new TutorialAchievingMultipleTasksWidget(l, 1, 1);
    }) << QStringList{"oneTaskView", "twoTaskView", "threeTaskView", "fourTaskView", "agentView"};
    QTest::newRow("extra practice")
        << PageFactory([](MyLogger *l) { return new TutorialExtraPracticeWidget(l, 1, 1); })
        << QStringList{"agentView"};
}

void TestTutorialArenas::everyViewShowsItsArenaAlike()
{
    QFETCH(PageFactory, factory);
    QFETCH(QStringList, views);
    std::unique_ptr<QWidget> page(factory(log.get()));
    const QList<ArenaScene *> arenas = arenasOf(page.get());
    QCOMPARE(arenas.size(), views.size());
    QCOMPARE(page->findChildren<QGraphicsView *>().size(), views.size());
    for (int i = 0; i < views.size(); ++i) {
        auto *view = page->findChild<QGraphicsView *>(views[i]);
        QVERIFY2(view && view->scene() == arenas[i], qPrintable(views[i]));
        QVERIFY(view->renderHints().testFlag(QPainter::Antialiasing));
        QCOMPARE(view->cacheMode(), QGraphicsView::CacheMode(QGraphicsView::CacheBackground));
        QCOMPARE(view->transform(), QTransform(0.1157, 0, 0, 0, 0.1157, 0, 0, 0, 1));
    }
}

void TestTutorialArenas::taskPageHoldsTheButtonUntilItsLastGroup_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("groups");
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u}) {
        QTest::addRow("completing tasks, seed %u", seed) << 3 << 3 << seed;
        QTest::addRow("completing complex tasks, seed %u", seed) << 5 << 4 << seed;
    }
}

void TestTutorialArenas::taskPageHoldsTheButtonUntilItsLastGroup()
{
    QFETCH(int, step);
    QFETCH(int, groups);
    QFETCH(quint32, seed);
    StudyRandom::seed(seed);
    TutorialDialog dialog(log.get(), 1, 2);
    auto *button = dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));
    while (dialog.step() < step) {
        dialog.enableNext();
        dialog.nextTutorialStep();
    }
    // The practice arena is the page's last; on step 5 the four before it
    // are the pictures, which never complete.
    ArenaScene *arena = arenasOf(dialog.currentPage()).last();
    arena->setManualClock(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!button->isEnabled());
    QCOMPARE(arena->targets().size(), groups);

    auto *view = dialog.currentPage()->findChild<QGraphicsView *>(QStringLiteral("agentView"));
    TaskRunner participant(view, arena);
    int completed = 0;
    while (!arena->targets().isEmpty()) {
        QVERIFY(!button->isEnabled());
        const int left = int(arena->targets().size());
        QVERIFY2(participant.complete(arena->targets().first()),
                 qPrintable(QStringLiteral("group %1 not completed").arg(completed + 1)));
        completed += left - int(arena->targets().size());
        QCOMPARE(button->isEnabled(), completed == groups);
    }
    QCOMPARE(completed, groups);
    QVERIFY(button->isEnabled());
    // The arena reports completion again on every tick; the button stays.
    arena->advanceClock(5 * ArenaScene::TickInterval);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(dialog.step(), step + 1);
}

void TestTutorialArenas::practiceNeverHoldsTheButton()
{
    TutorialDialog dialog(log.get(), 2, 2);
    while (dialog.step() < 5) {
        dialog.enableNext();
        dialog.nextTutorialStep();
    }
    dialog.enableNext();
    dialog.nextTutorialStep();
    ArenaScene *arena = arenasOf(dialog.currentPage()).last();
    arena->setManualClock(true);
    arena->advanceClock(10 * ArenaScene::TickInterval);
    auto *button = dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Start the Test >"));
}

// Whether the tutorial ends by its last click or is left at any step, no
// arena of it remains to tick on while the test runs.
void TestTutorialArenas::arenasGoWithTheirPage()
{
    TutorialDialog dialog(log.get(), 1, 1);
    QList<QPointer<ArenaScene>> previous;
    for (int step = 1; step <= 6; ++step) {
        QCOMPARE(dialog.step(), step);
        for (const QPointer<ArenaScene> &arena : std::as_const(previous))
            QVERIFY2(arena.isNull(),
                     qPrintable(QStringLiteral("an arena of step %1").arg(step - 1)));
        previous.clear();
        for (ArenaScene *arena : dialog.findChildren<ArenaScene *>())
            previous << arena;
        QVERIFY(!previous.isEmpty());
        dialog.enableNext();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButton")),
                          Qt::LeftButton);
    }
    QVERIFY(dialog.currentPage() == nullptr);
    for (const QPointer<ArenaScene> &arena : std::as_const(previous))
        QVERIFY(arena.isNull());
    QVERIFY(dialog.findChildren<ArenaScene *>().isEmpty());
}

QTEST_MAIN(TestTutorialArenas)
#include "tst_tutorialarenas.moc"
