// Guards the test window: its form, the arena it builds and in what order,
// its counter of targets left, how it ends, and that a participant using
// nothing but the mouse can finish the whole test under every map and pair
// of methods.
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/goaltarget.h"
#include "base/mylogger.h"
#include "base/studylogreader.h"
#include "base/studyrandom.h"
#include "forms/groupmethodtester.h"
#include "participant/scriptedparticipant.h"
#include "support/logevents.h"
#include "support/stdoutcapture.h"

#include <QElapsedTimer>
#include <QGraphicsView>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestGroupMethodTester : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formIsLaidOutAsDesigned();
    void constructionBuildsTheArenaThenItsFirstThreeGroups();
    void viewShowsTheWholeArena();
    void counterShowsTheLatestCount();
    void counterTextsFitTheirLabels();
    void completionIsLoggedOnceAndClosesTheWindow();
    void closedWindowLeavesTheArenaStill_data();
    void closedWindowLeavesTheArenaStill();
    void participantFinishesTheTestWithTheMouse_data();
    void participantFinishesTheTestWithTheMouse();

private:
    // Keeps the selection's diagnostic lines out of the test's output.
    std::unique_ptr<StdoutCapture> quiet;
    // Holds the log file for one test function; it is removed when reset.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MyLogger> log;
};

void TestGroupMethodTester::init()
{
    // Every test function gets a fresh output capture, directory and log, and the fixed seed 4242,
    // so the randomly drawn groups repeat from run to run.
    quiet = std::make_unique<StdoutCapture>(StdoutCapture::selectionDiagnostics());
    dir = std::make_unique<QTemporaryDir>();
    log = std::make_unique<MyLogger>(dir->filePath("log.txt"));
    StudyRandom::seed(4242);
}

void TestGroupMethodTester::cleanup()
{
    // The logger goes first, so that it is gone before the directory holding its file is removed.
    log.reset();
    dir.reset();
    quiet.reset();
}

void TestGroupMethodTester::formIsLaidOutAsDesigned()
{
    // Arguments are the log, the map file, the selection method and the movement method.
    GroupMethodTester window(log.get(), "simple.png", SelectionMethod::Click,
                             MovementMethod::Formation);
    QCOMPARE(window.objectName(), QStringLiteral("GroupMethodTesterClass"));
    QCOMPARE(window.windowTitle(), QStringLiteral("GroupMethodTester"));
    QCOMPARE(window.size(), QSize(581, 611));
    auto *view = window.findChild<QGraphicsView *>("arenaView");
    auto *label = window.findChild<QLabel *>("eventsLeftLabel");
    auto *number = window.findChild<QLabel *>("eventsLeftNumber");
    QVERIFY(view && label && number);
    // The view fills the top 581 by 581 pixels, which leaves the window's lowest 30 pixels for the
    // counter row.
    QCOMPARE(view->geometry(), QRect(0, 0, 581, 581));
    // The caption ends where it was designed to and grows to the left, so
    // that larger fonts than the designer's fit it.
    QCOMPARE(label->geometry(), QRect(400, 590, 125, 20));
    QCOMPARE(label->text(), QStringLiteral("Targets Left: "));
    // The figure starts 5 pixels right of the caption's right edge, which is at 400 + 125 = 525.
    QCOMPARE(number->geometry(), QRect(530, 590, 46, 20));
}

void TestGroupMethodTester::constructionBuildsTheArenaThenItsFirstThreeGroups()
{
    GroupMethodTester window(log.get(), "rooms.png", SelectionMethod::Box,
                             MovementMethod::Formation);
    ArenaScene *arena = window.arena();
    // Parented to the window, so the arena is owned by it.
    QCOMPARE(arena->parent(), &window);
    QCOMPARE(arena->arenaSize(), 5000.0);
    QCOMPARE(arena->selectionMethod(), SelectionMethod::Box);
    QCOMPARE(arena->movementMethod(), MovementMethod::Formation);
    QVERIFY(arena->mapItem());

    QStringList robots;
    for (const ArenaRobot *robot : arena->robots())
        robots << QStringLiteral("%1 %2 %3")
                      .arg(robot->color().name())
                      .arg(robot->pos().x())
                      .arg(robot->pos().y());
    // Four robots in a row at y = 400, 150 apart from x = -150 to 300, in the order green, blue,
    // yellow, red.
    QCOMPARE(robots, (QStringList{
                         QColor("green").name() + " -150 400", QColor("blue").name() + " 0 400",
                         QColor("yellow").name() + " 150 400", QColor("red").name() + " 300 400"}));
    QCOMPARE(arena->targets().size(), 3);
    // Matches the count that ends the third group's log line, 7.
    QCOMPARE(arena->eventsLeft(), 7);

    // Each group's order is one draw, made just before the group is placed.
    StudyRandom::seed(4242);
    const int first = StudyRandom::choose(4) + 1;
    const QStringList events = logEvents(*log);
    QCOMPARE(events.mid(0, 5),
             (QStringList{"ArenaScene Started", "Created Robot Name 0", "Created Robot Name 1",
                          "Created Robot Name 2", "Created Robot Name 3"}));
    // Eight events: the start, four robots and three groups, and nothing else is logged while the
    // window is built.
    QCOMPARE(events.size(), 8);
    QVERIFY(events[5].startsWith(QString("New Target Group of order %1: ").arg(first)));
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(events[5 + i].endsWith(QString(" %1 events left").arg(9 - i)),
                 qPrintable(events[5 + i]));
        // A group's log line holds one '(' per target, so counting them gives the group's order;
        // targets() lists the groups in the order they were logged.
        QCOMPARE(events[5 + i].count('('), arena->targets()[i]->order());
    }
}

void TestGroupMethodTester::viewShowsTheWholeArena()
{
    GroupMethodTester window(log.get(), "cavesq.png", SelectionMethod::Click,
                             MovementMethod::Translation);
    auto *view = window.findChild<QGraphicsView *>("arenaView");
    QCOMPARE(view->scene(), window.arena());
    QVERIFY(view->renderHints().testFlag(QPainter::Antialiasing));
    QCOMPARE(view->cacheMode(), QGraphicsView::CacheMode(QGraphicsView::CacheBackground));
    // The same scale on both axes: 5000 * 0.1157 = 578.5 pixels, which fits the 581 pixel view and
    // gives the width of at least 578 checked below.
    QCOMPARE(view->transform(), QTransform(0.1157, 0, 0, 0, 0.1157, 0, 0, 0, 1));
    window.show();
    // The viewport's geometry is final only once the window is shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect shown = view->mapFromScene(window.arena()->sceneRect()).boundingRect();
    QVERIFY(view->viewport()->rect().contains(shown));
    QVERIFY(shown.width() >= 578);
}

void TestGroupMethodTester::counterShowsTheLatestCount()
{
    GroupMethodTester window(log.get(), "simple.png", SelectionMethod::Click,
                             MovementMethod::Formation);
    auto *number = window.findChild<QLabel *>("eventsLeftNumber");
    // The three first groups reported 10, 9 and 8.
    QCOMPARE(number->text(), QStringLiteral("8"));
    // The label takes any count as it comes, including zero and a five digit number.
    for (int count : {7, 0, 12345}) {
        // Emitting the scene's signal directly drives the window's connected slot without any
        // play.
        emit window.arena()->targetsLeft(count);
        QCOMPARE(number->text(), QString::number(count));
    }
}

// The counter's caption and figure are read at the platform's own font, not
// the one the window was first drawn for: neither may be cut off, and the
// figure stands right after the caption.
void TestGroupMethodTester::counterTextsFitTheirLabels()
{
    GroupMethodTester window(log.get(), "simple.png", SelectionMethod::Click,
                             MovementMethod::Formation);
    auto *label = window.findChild<QLabel *>("eventsLeftLabel");
    auto *number = window.findChild<QLabel *>("eventsLeftNumber");
    // Two digits, as the counter shows at the start of a test.
    emit window.arena()->targetsLeft(10);
    for (QLabel *shown : {label, number}) {
        // The size hint at the current font is the space the text needs.
        const QSize needed = shown->sizeHint();
        QVERIFY2(needed.width() <= shown->width() && needed.height() <= shown->height(),
                 qPrintable(QStringLiteral("%1 needs %2 x %3, has %4 x %5")
                                .arg(shown->objectName())
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(shown->width())
                                .arg(shown->height())));
        QVERIFY(window.rect().contains(shown->geometry()));
    }
    QVERIFY(!label->geometry().intersects(number->geometry()));
    QVERIFY(!label->geometry().intersects(window.findChild<QWidget *>("arenaView")->geometry()));
    // Where the caption's text ends, the figure begins.
    const int captionEnd = label->alignment() & Qt::AlignRight
                               ? label->geometry().right()
                               : label->geometry().left() + label->sizeHint().width();
    QVERIFY(number->geometry().left() - captionEnd <= 10);
}

void TestGroupMethodTester::completionIsLoggedOnceAndClosesTheWindow()
{
    GroupMethodTester window(log.get(), "simple.png", SelectionMethod::Click,
                             MovementMethod::Formation);
    // Counts how often the dialog reports that it finished.
    QSignalSpy finished(&window, &QDialog::finished);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Remembers the log's length, so that only what completion adds is compared.
    const qsizetype before = logEvents(*log).size();
    emit window.arena()->finalTargetComplete();
    QVERIFY(!window.isVisible());
    QCOMPARE(finished.size(), 1);
    // A second completion must add nothing: no further log line and no second finished signal.
    emit window.arena()->finalTargetComplete();
    QCOMPARE(logEvents(*log).mid(before),
             QStringList{"Arena complete, Group Method Tester window closing."});
    QCOMPARE(finished.size(), 1);
}

void TestGroupMethodTester::closedWindowLeavesTheArenaStill_data()
{
    QTest::addColumn<bool>("byTitleBar");
    QTest::newRow("title-bar button") << true;
    QTest::newRow("closed itself") << false;
}

// Once the test is over nothing of it moves or writes to the log while the
// survey and the upload follow: a robot still under way stops where it is.
void TestGroupMethodTester::closedWindowLeavesTheArenaStill()
{
    QFETCH(bool, byTitleBar);
    GroupMethodTester window(log.get(), "simple.png", SelectionMethod::Click,
                             MovementMethod::Formation);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ArenaRobot *robot = window.arena()->robots().first();
    // A far destination keeps the first robot moving; QTRY_VERIFY waits until it has left its
    // start at (-150, 400).
    robot->setDestination(QPointF(-2000, -2000));
    QTRY_VERIFY(robot->pos() != QPointF(-150, 400));
    if (byTitleBar)
        window.close();
    else
        emit window.arena()->finalTargetComplete();
    QVERIFY(!window.isVisible());
    const QPointF stopped = robot->pos();
    const QString logged = log->contents();
    // Runs the event loop for 300 ms, during which neither the robot's position nor the log may
    // change.
    QTest::qWait(300);
    QCOMPARE(robot->pos(), stopped);
    QCOMPARE(log->contents(), logged);
}

void TestGroupMethodTester::participantFinishesTheTestWithTheMouse_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<int>("selectionMethod");
    QTest::addColumn<int>("movementMethod");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("realTimers");

    // The twelve rows of 3 maps, 2 selection methods and 2 movement methods get seeds 100 to 111;
    // the final row with real timers uses seed 7.
    quint32 seed = 100;
    for (const char *map : {"simple.png", "cavesq.png", "rooms.png"})
        for (int selection : {1, 2})
            for (int movement : {1, 2})
                QTest::addRow("%s, selection %d, movement %d", map, selection, movement)
                    << QString(map) << selection << movement << seed++ << false;
    QTest::newRow("rooms.png, selection 2, movement 1, real timers")
        << "rooms.png" << 2 << 1 << 7u << true;
}

void TestGroupMethodTester::participantFinishesTheTestWithTheMouse()
{
    QFETCH(QString, map);
    QFETCH(int, selectionMethod);
    QFETCH(int, movementMethod);
    QFETCH(quint32, seed);
    QFETCH(bool, realTimers);

    // Seeded before the window is built, so each row replays its own sequence of groups.
    StudyRandom::seed(seed);
    GroupMethodTester window(log.get(), map, SelectionMethod(selectionMethod),
                             MovementMethod(movementMethod));
    auto *number = window.findChild<QLabel *>("eventsLeftNumber");
    // Starts with the label as construction left it, which is "8".
    QStringList counts{number->text()};
    // Connected after the window's own connection, so it sees the label as
    // the window left it.
    connect(window.arena(), &ArenaScene::targetsLeft, &window, [&] { counts << number->text(); });
    QSignalSpy finished(&window, &QDialog::finished);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    ScriptedParticipant participant(window.findChild<QGraphicsView *>("arenaView"),
                                    realTimers ? ViewMouse::Clock::Real
                                               : ViewMouse::Clock::Stepped);
    QElapsedTimer clock;
    clock.start();
    // achieveAll returns false when the participant gets stuck, and failure() then explains why.
    QVERIFY2(participant.achieveAll(), qPrintable(participant.failure()));
    qInfo("%d group commands, %lld ms", participant.groupCommands(), clock.elapsed());
    // Where no walls are in the way, some groups go with one command.
    if (map == QLatin1String("simple.png"))
        QVERIFY(participant.groupCommands() > 0);
    // QTRY waits, since the window may close only after the participant's last command has been
    // handled.
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!window.isVisible());

    // Eleven entries: the starting "8", then one per signal. The ten signals bring the label down
    // to 0, where it stays for the last groups.
    QCOMPARE(counts, (QStringList{"8", "7", "6", "5", "4", "3", "2", "1", "0", "0", "0"}));
    const QStringList events = logEvents(*log);
    QCOMPARE(events.filter(QRegularExpression("^Target with anchor at .* achieved\\.$")).size(),
             10);
    QCOMPARE(events.count("Arena complete, Group Method Tester window closing."), 1);
    QCOMPARE(events.last(), QStringLiteral("Arena complete, Group Method Tester window closing."));
    const StudyLogReader reader = StudyLogReader::read(log->contents());
    QVERIFY(reader.problems().isEmpty());
    // The participant did it all with the mouse: every command in the log
    // follows a right press.
    for (const StudyLogReader::Event &event : reader.events()) {
        // For every move command, its place in the event list is found by its log line, and the
        // event just before it must be a right mouse press.
        if (event.kind == StudyLogReader::RobotMoveCommand ||
            event.kind == StudyLogReader::GroupMoveCommand) {
            const auto &all = reader.events();
            const qsizetype i =
                std::find_if(all.cbegin(), all.cend(),
                             [&](const StudyLogReader::Event &e) { return e.line == event.line; }) -
                all.cbegin();
            QCOMPARE(all[i - 1].kind, StudyLogReader::RightMouseDown);
        }
    }
}

QTEST_MAIN(TestGroupMethodTester)
#include "tst_groupmethodtester.moc"
