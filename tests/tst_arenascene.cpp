// Guards the arena scene: its construction, robots, target groups (layout,
// placement clear of walls, counting and logging) and the tick that removes,
// replaces and reports them.
#include "arena/arenamapitem.h"
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/goaltarget.h"
#include "arena/targetlayout.h"
#include "base/mylogger.h"
#include "base/studylogreader.h"
#include "base/studyrandom.h"
#include "support/arenafixture.h"
#include "support/logevents.h"
#include "support/shapewalls.h"

#include <QGraphicsPixmapItem>
#include <QSignalSpy>
#include <QTest>

using Points = QList<QPointF>;

// Most tests build a stepped arena through the fixture and check the log lines, the targetsLeft
// signals and the StudyRandom draws that the scene consumes.
class TestArenaScene : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructionLogsFirstAndSpansTheSquareAroundTheOrigin_data();
    void constructionLogsFirstAndSpansTheSquareAroundTheOrigin();
    void mapPictureCoversTheSceneRectBelowEverything();
    void robotsAreNamedCountedAndLoggedInCreationOrder();
    void groupAtAGivenPointFollowsTheLayoutWithoutLoggingOrCounting_data();
    void groupAtAGivenPointFollowsTheLayoutWithoutLoggingOrCounting();
    void anchorsAreShiftedAwayFromTheLeftAndTopEdges_data();
    void anchorsAreShiftedAwayFromTheLeftAndTopEdges();
    void createdGroupIsLoggedAtItsDrawnAndShiftedPlace();
    void firstThreeGroupsOfTheTestCountTenNineEight();
    void noEventsLeftOnlyReportsTheCount();
    void achievedGroupIsLoggedWithItsAnchorAndOrder_data();
    void achievedGroupIsLoggedWithItsAnchorAndOrder();
    void groupsAchievedInOneTickAreLoggedInTargetsOrderThenReplaced();
    void completionIsReportedBeforeTheReplacementAndThenEveryTick();
    void arenaWithEventsLeftNeverReportsCompletion();
    void rejectedPlacementsLeaveNothingButTheirDraws();
    void manyRejectedPlacementsEndInTheOneFreeSpot();
    void manualClockStopsTheRealTimerAndStepsInFiftyMilliseconds();
    void realTimersDriveAnArenaThatIsNotSteppedByHand();
    void realAndSteppedClocksWriteTheSameLines();

private:
    // Wraps fixture.makeArena, passing 1, 1 for its fourth and fifth arguments.
    ArenaScene *makeArena(double size, const QString &mapName, int eventsLeft);

    ArenaFixture fixture;
};

void TestArenaScene::init()
{
    fixture.init();
}

void TestArenaScene::cleanup()
{
    fixture.cleanup();
}

ArenaScene *TestArenaScene::makeArena(double size, const QString &mapName, int eventsLeft)
{
    return fixture.makeArena(size, mapName, 1, 1, eventsLeft);
}

// The anchor's position as createTargetGroup draws it: two draws, then the
// edge shift.
static QPointF drawnAnchor(double arenaSize)
{
    // Must draw exactly as createTargetGroup does, so that reseeding and calling it predicts the
    // scene's anchor.
    return TargetLayout::shiftedFromEdges(TargetLayout::randomPosition(arenaSize));
}

static QString coordinates(const QPointF &p)
{
    return QString("(%1, %2) ").arg(p.x()).arg(p.y());
}

// Every coordinate is followed by a space: order 2 at (500, -100) gives "New Target Group of order
// 2: (500, -100) (250, -100) 6 events left" when 6 events remain.
static QString createdLine(int order, const QPointF &anchor, int eventsLeftAfter)
{
    QString line = QString("New Target Group of order %1: ").arg(order) + coordinates(anchor);
    for (const QPointF &p : TargetLayout::linkedPositions(anchor, order))
        line += coordinates(p);
    return line + QString("%1 events left").arg(eventsLeftAfter);
}

// Counts every GoalTarget item, linked ones included, whereas targets() lists one entry per group,
// as the tests below compare.
static int targetCount(QGraphicsScene *scene)
{
    int count = 0;
    for (const QGraphicsItem *item : scene->items())
        count += item->type() == GoalTarget::Type;
    return count;
}

void TestArenaScene::constructionLogsFirstAndSpansTheSquareAroundTheOrigin_data()
{
    QTest::addColumn<double>("size");
    QTest::newRow("test arena") << 5000.0;
    QTest::newRow("tutorial picture") << 500.0;
    QTest::newRow("tutorial sample") << 50.0;
}

void TestArenaScene::constructionLogsFirstAndSpansTheSquareAroundTheOrigin()
{
    QFETCH(double, size);
    // Built directly rather than through the fixture; with no map name there is no map item and
    // the scene starts empty.
    ArenaScene scene(fixture.log(), size, QString(), SelectionMethod::Off, MovementMethod::Off, 0);
    QCOMPARE(logEvents(*fixture.log()), QStringList{"ArenaScene Started"});
    QCOMPARE(scene.sceneRect(), QRectF(-size / 2, -size / 2, size, size));
    QVERIFY(!scene.mapItem());
    QVERIFY(scene.items().isEmpty());
    QCOMPARE(scene.arenaSize(), size);
}

void TestArenaScene::mapPictureCoversTheSceneRectBelowEverything()
{
    ArenaScene *scene = makeArena(5000, "simple.png", 0);
    scene->addRobot("blue", 0, 0);
    scene->addTargetGroupAt(1, 500, 500);
    ArenaMapItem *map = scene->mapItem();
    QVERIFY(map);
    QCOMPARE(map->type(), int(QGraphicsPixmapItem::Type));
    QCOMPARE(map->sceneBoundingRect(), QRectF(-2500, -2500, 5000, 5000));
    // items() defaults to descending stacking order, so the map being last there and first in
    // ascending order means it is drawn below the robot and targets.
    QCOMPARE(scene->items().last(), map);
    QCOMPARE(scene->items(Qt::AscendingOrder).first(), map);
}

void TestArenaScene::robotsAreNamedCountedAndLoggedInCreationOrder()
{
    ArenaScene *scene = makeArena(5000, QString(), 0);
    // addRobot returns the number of robots so far, while names count from 0.
    QCOMPARE(scene->addRobot("green", -150, 400), 1);
    QCOMPARE(scene->addRobot("blue", 0, 400), 2);
    QCOMPARE(scene->addRobot("yellow", 150, 400), 3);
    QCOMPARE(scene->addRobot("red", 300, 400), 4);
    QCOMPARE(logEvents(*fixture.log()),
             (QStringList{"ArenaScene Started", "Created Robot Name 0", "Created Robot Name 1",
                          "Created Robot Name 2", "Created Robot Name 3"}));
    const QList<ArenaRobot *> robots = scene->robots();
    const QStringList colours{"green", "blue", "yellow", "red"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(robots[i]->name(), QString::number(i));
        QCOMPARE(robots[i]->color(), QColor(colours[i]));
        QCOMPARE(robots[i]->pos(), QPointF(-150 + 150 * i, 400));
        QCOMPARE(robots[i]->scene(), scene);
        QCOMPARE(robots[i]->zValue(), 1.0);
        QCOMPARE(robots[i]->flags(), QGraphicsItem::ItemIsSelectable);
        QVERIFY(!robots[i]->isMoving());
    }
}

// The linked places step 250 left and 250 up from the anchor. Order 3 puts its second target at
// half the step left. Orders outside 1..4 give the anchor alone.
void TestArenaScene::groupAtAGivenPointFollowsTheLayoutWithoutLoggingOrCounting_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<Points>("linked");
    QTest::newRow("order 1") << 1 << QPointF(0, 0) << Points{};
    QTest::newRow("order 2") << 2 << QPointF(500, -100) << Points{{250, -100}};
    QTest::newRow("order 3") << 3 << QPointF(0, 0) << Points{{-250, 0}, {-125, -250}};
    QTest::newRow("order 4") << 4 << QPointF(1000, 1000)
                             << Points{{750, 1000}, {1000, 750}, {750, 750}};
    QTest::newRow("order 5 gives the anchor alone") << 5 << QPointF(10, 20) << Points{};
    QTest::newRow("order 0 gives the anchor alone") << 0 << QPointF(10, 20) << Points{};
}

void TestArenaScene::groupAtAGivenPointFollowsTheLayoutWithoutLoggingOrCounting()
{
    QFETCH(int, order);
    QFETCH(QPointF, anchor);
    QFETCH(Points, linked);
    ArenaScene *scene = makeArena(5000, QString(), 3);
    // addTargetGroupAt is the placement without bookkeeping: no log line, no signal and no change
    // to eventsLeft.
    QSignalSpy counts(scene, &ArenaScene::targetsLeft);
    scene->addTargetGroupAt(order, anchor.x(), anchor.y());
    QCOMPARE(scene->targets().size(), 1);
    GoalTarget *made = scene->targets().first();
    QCOMPARE(made->pos(), anchor);
    Points places;
    for (const GoalTarget *target : made->linkedTargets()) {
        places << target->pos();
        QCOMPARE(target->scene(), scene);
        QVERIFY(target->linkedTargets().isEmpty());
    }
    QCOMPARE(places, linked);
    QCOMPARE(targetCount(scene), linked.size() + 1);
    QCOMPARE(logEvents(*fixture.log()), QStringList{"ArenaScene Started"});
    QCOMPARE(counts.size(), 0);
    QCOMPARE(scene->eventsLeft(), 3);
}

// The margin is 300: any coordinate below it moves 300 up, so 299.9 becomes 599.9 and -2500
// becomes -2200, while 300 and the right and bottom edges stay.
void TestArenaScene::anchorsAreShiftedAwayFromTheLeftAndTopEdges_data()
{
    QTest::addColumn<QPointF>("drawn");
    QTest::addColumn<QPointF>("placed");
    QTest::newRow("x just below the margin") << QPointF(299.9, 1000) << QPointF(599.9, 1000);
    QTest::newRow("x on the margin stays") << QPointF(300, 1000) << QPointF(300, 1000);
    QTest::newRow("y just below the margin") << QPointF(1000, 299.9) << QPointF(1000, 599.9);
    QTest::newRow("y on the margin stays") << QPointF(1000, 300) << QPointF(1000, 300);
    QTest::newRow("both, from the far corner") << QPointF(-2500, -2500) << QPointF(-2200, -2200);
    QTest::newRow("right and bottom edges stay") << QPointF(2500, 2500) << QPointF(2500, 2500);
}

void TestArenaScene::anchorsAreShiftedAwayFromTheLeftAndTopEdges()
{
    QFETCH(QPointF, drawn);
    QFETCH(QPointF, placed);
    QCOMPARE(TargetLayout::shiftedFromEdges(drawn), placed);
}

void TestArenaScene::createdGroupIsLoggedAtItsDrawnAndShiftedPlace()
{
    ArenaScene *scene = makeArena(5000, QString(), 7);
    // Seeds whose first draws fall on both sides of the margin.
    for (quint32 seed : {1u, 2u, 3u, 8u}) {
        StudyRandom::seed(seed);
        // Reseeding before each call makes the scene take the same draws that drawnAnchor just
        // took.
        const QPointF expected = drawnAnchor(5000);
        StudyRandom::seed(seed);
        scene->createTargetGroup(2);
        QCOMPARE(scene->targets().last()->pos(), expected);
        // The log line carries the count after this group, which is why eventsLeft() is read after
        // the call.
        QCOMPARE(logEvents(*fixture.log()).last(), createdLine(2, expected, scene->eventsLeft()));
    }
}

void TestArenaScene::firstThreeGroupsOfTheTestCountTenNineEight()
{
    ArenaScene *scene = makeArena(5000, QString(), 10);
    QSignalSpy counts(scene, &ArenaScene::targetsLeft);
    StudyRandom::seed(20240601);
    for (int order : {1, 3, 4})
        scene->createTargetGroup(order);
    QCOMPARE(counts.size(), 3);
    // targetsLeft reports the count before each group (10, 9, 8), while the log lines report it
    // after (9, 8, 7).
    QCOMPARE(counts[0].first().toInt(), 10);
    QCOMPARE(counts[1].first().toInt(), 9);
    QCOMPARE(counts[2].first().toInt(), 8);
    QCOMPARE(scene->eventsLeft(), 7);
    QCOMPARE(scene->targets().size(), 3);
    QCOMPARE(targetCount(scene), 1 + 3 + 4);
    const QStringList events = logEvents(*fixture.log());
    QCOMPARE(events.size(), 4);
    QVERIFY(events[1].startsWith("New Target Group of order 1: "));
    QVERIFY(events[1].endsWith(") 9 events left"));
    QVERIFY(events[2].startsWith("New Target Group of order 3: "));
    QVERIFY(events[2].endsWith(") 8 events left"));
    QVERIFY(events[3].startsWith("New Target Group of order 4: "));
    QVERIFY(events[3].endsWith(") 7 events left"));
}

void TestArenaScene::noEventsLeftOnlyReportsTheCount()
{
    ArenaScene *scene = makeArena(5000, "simple.png", 0);
    QSignalSpy counts(scene, &ArenaScene::targetsLeft);
    StudyRandom::seed(99);
    // The draw after reseeding is recorded, to check that a call with nothing left consumes no
    // draw.
    const int nextDraw = StudyRandom::next();
    StudyRandom::seed(99);
    scene->createTargetGroup(3);
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts[0].first().toInt(), 0);
    QVERIFY(scene->targets().isEmpty());
    QCOMPARE(targetCount(scene), 0);
    QCOMPARE(logEvents(*fixture.log()), QStringList{"ArenaScene Started"});
    QCOMPARE(StudyRandom::next(), nextDraw);
}

void TestArenaScene::achievedGroupIsLoggedWithItsAnchorAndOrder_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<QString>("line");
    QTest::newRow("six significant digits")
        << 3 << QPointF(-1234.5678, 873.2)
        << "Target with anchor at (-1234.57, 873.2) and order 3 achieved.";
    QTest::newRow("whole numbers without decimals")
        << 1 << QPointF(0, 2500) << "Target with anchor at (0, 2500) and order 1 achieved.";
    QTest::newRow("rounded to six digits")
        << 4 << QPointF(2187.51234, -0.125)
        << "Target with anchor at (2187.51, -0.125) and order 4 achieved.";
    QTest::newRow("order 2") << 2 << QPointF(1703.26, -415.47)
                             << "Target with anchor at (1703.26, -415.47) and order 2 achieved.";
}

void TestArenaScene::achievedGroupIsLoggedWithItsAnchorAndOrder()
{
    QFETCH(int, order);
    QFETCH(QPointF, anchor);
    QFETCH(QString, line);
    ArenaScene *scene = makeArena(5000, QString(), 0);
    scene->addTargetGroupAt(order, anchor.x(), anchor.y());
    const GoalTarget *made = scene->targets().first();
    // One robot is placed on each target of the group, rounded to whole units.
    scene->addRobot("blue", qRound(anchor.x()), qRound(anchor.y()));
    for (const GoalTarget *target : made->linkedTargets())
        scene->addRobot("red", qRound(target->x()), qRound(target->y()));
    // 100 ms gives two ticks, and the completion test shows that achievement is heard only after
    // the second.
    scene->advanceClock(100);
    QCOMPARE(logEvents(*fixture.log()).last(), line);
    QVERIFY(scene->targets().isEmpty());
    QCOMPARE(targetCount(scene), 0);
}

// Robots cover the order-1 group and both targets of the order-2 group (the linked one at x -
// 250). The group at the origin stays, so it remains first while the two replacements are
// appended.
void TestArenaScene::groupsAchievedInOneTickAreLoggedInTargetsOrderThenReplaced()
{
    ArenaScene *scene = makeArena(5000, QString(), 2);
    scene->addTargetGroupAt(1, 1000, -1000);
    scene->addTargetGroupAt(2, -1000, 1000);
    scene->addTargetGroupAt(1, 0, 0);
    scene->addRobot("blue", 1000, -1000);
    scene->addRobot("red", -1000, 1000);
    scene->addRobot("green", -1250, 1000);
    GoalTarget *untouched = scene->targets()[2];

    const quint32 seed = 5;
    StudyRandom::seed(seed);
    // Each replacement draws its order with choose(4) + 1 and then its anchor, in the order of the
    // achieved groups.
    const int firstOrder = StudyRandom::choose(4) + 1;
    const QPointF firstAnchor = drawnAnchor(5000);
    const int secondOrder = StudyRandom::choose(4) + 1;
    const QPointF secondAnchor = drawnAnchor(5000);
    StudyRandom::seed(seed);

    const qsizetype before = logEvents(*fixture.log()).size();
    scene->advanceClock(100);
    const QStringList events = logEvents(*fixture.log()).mid(before);
    QCOMPARE(events, (QStringList{"Target with anchor at (1000, -1000) and order 1 achieved.",
                                  "Target with anchor at (-1000, 1000) and order 2 achieved.",
                                  createdLine(firstOrder, firstAnchor, 1),
                                  createdLine(secondOrder, secondAnchor, 0)}));
    QCOMPARE(scene->targets().size(), 3);
    QCOMPARE(scene->targets().first(), untouched);
    QCOMPARE(scene->targets()[1]->pos(), firstAnchor);
    QCOMPARE(scene->targets()[2]->pos(), secondAnchor);
}

// With no events left, achieving the only group reports completion before the empty replacement's
// targetsLeft(0). After that completion is heard once per 100 ms: one more for 100 ms, two more
// for 200 ms.
void TestArenaScene::completionIsReportedBeforeTheReplacementAndThenEveryTick()
{
    ArenaScene *scene = makeArena(5000, QString(), 0);
    scene->addTargetGroupAt(1, 0, 0);
    scene->addRobot("blue", 0, 0);
    QStringList heard;
    connect(scene, &ArenaScene::finalTargetComplete, this, [&] { heard << "complete"; });
    connect(scene, &ArenaScene::targetsLeft, this,
            [&](int left) { heard << QString("left %1").arg(left); });
    scene->advanceClock(50);
    QVERIFY(heard.isEmpty());
    scene->advanceClock(50);
    QCOMPARE(heard, (QStringList{"complete", "left 0"}));
    scene->advanceClock(100);
    QCOMPARE(heard, (QStringList{"complete", "left 0", "complete"}));
    scene->advanceClock(200);
    QCOMPARE(heard, (QStringList{"complete", "left 0", "complete", "complete", "complete"}));
}

void TestArenaScene::arenaWithEventsLeftNeverReportsCompletion()
{
    // With one event left and no targets, 20 ticks pass without completion.
    ArenaScene *scene = makeArena(5000, QString(), 1);
    QSignalSpy complete(scene, &ArenaScene::finalTargetComplete);
    scene->advanceClock(1000);
    QCOMPARE(complete.size(), 0);
}

// The reference places each drawn group the literal way: over the picture
// scaled to the arena, asking the toolkit for collisions with the pixmap's
// mask.
void TestArenaScene::rejectedPlacementsLeaveNothingButTheirDraws()
{
    const double size = 1000;
    const QPixmap picture = ArenaMapItem::loadPicture("rooms.png");
    QVERIFY(!picture.isNull());
    const ShapeWalls reference(picture, size);

    const int order = 4;
    const quint32 seed = 8;
    StudyRandom::seed(seed);
    int attempts = 0;
    bool linkedTargetRejected = false;
    QPointF expected;
    for (;;) {
        ++attempts;
        expected = drawnAnchor(size);
        const GoalTarget anchor(expected);
        bool fits = !anchor.hitsWall(reference);
        if (!fits)
            continue;
        for (const QPointF &place : TargetLayout::linkedPositions(expected, order)) {
            const GoalTarget linked(place);
            fits = fits && !linked.hitsWall(reference);
        }
        if (fits)
            break;
        linkedTargetRejected = true;
    }
    // The next draw is recorded so the scene can be checked to stop drawing exactly where the
    // reference did.
    const int drawAfter = StudyRandom::next();
    QVERIFY2(attempts > 3 && linkedTargetRejected, "the seed should exercise both rejections");

    ArenaScene *scene = makeArena(size, "rooms.png", 5);
    QSignalSpy counts(scene, &ArenaScene::targetsLeft);
    StudyRandom::seed(seed);
    scene->createTargetGroup(order);
    QCOMPARE(StudyRandom::next(), drawAfter);
    QCOMPARE(scene->targets().size(), 1);
    QCOMPARE(scene->targets().first()->pos(), expected);
    // targetCount equals the order because each of the 4 targets is its own item.
    QCOMPARE(targetCount(scene), order);
    QCOMPARE(counts.size(), 1);
    QCOMPARE(scene->eventsLeft(), 4);
    QCOMPARE(logEvents(*fixture.log()),
             (QStringList{"ArenaScene Started", createdLine(order, expected, 4)}));
}

void TestArenaScene::manyRejectedPlacementsEndInTheOneFreeSpot()
{
    // The window's free pixels span scene -60..70 on both axes, so an order-1
    // target fits only with its centre strictly between -10 and 20.
    const auto fits = [](const QPointF &p) {
        return p.x() > -10 && p.x() < 20 && p.y() > -10 && p.y() < 20;
    };
    const quint32 seed = 7;
    StudyRandom::seed(seed);
    int attempts = 0;
    QPointF expected;
    do {
        ++attempts;
        expected = drawnAnchor(5000);
    } while (!fits(expected));
    // Over 5000 draws are needed, which shows the scene retries until it finds the narrow free
    // spot rather than giving up.
    QVERIFY2(attempts > 5000, qPrintable(QString("only %1 attempts").arg(attempts)));

    ArenaScene *scene = makeArena(5000, "window.png", 1);
    StudyRandom::seed(seed);
    scene->createTargetGroup(1);
    QCOMPARE(scene->targets().size(), 1);
    QCOMPARE(scene->targets().first()->pos(), expected);
    QCOMPARE(targetCount(scene), 1);
    QCOMPARE(logEvents(*fixture.log()),
             (QStringList{"ArenaScene Started", createdLine(1, expected, 0)}));
}

void TestArenaScene::manualClockStopsTheRealTimerAndStepsInFiftyMilliseconds()
{
    ArenaScene *scene = fixture.adoptArena(new ArenaScene(
        fixture.log(), 5000, QString(), SelectionMethod::Click, MovementMethod::Formation, 5));
    scene->addRobot("blue", 0, 0);
    ArenaRobot *robot = scene->robots().first();
    robot->setDestination(QPointF(0, -1000));
    scene->setManualClock(true);
    // setManualClock(true) is switched on after the destination is set, so any real-timer motion
    // before that is captured here, and the wait shows that none follows.
    const QPointF stopped = robot->pos();
    const qint64 steps = scene->clockSteps();
    QTest::qWait(3 * ArenaScene::StepInterval);
    QCOMPARE(robot->pos(), stopped);
    QCOMPARE(scene->clockSteps(), steps);
    robot->setPos(0, 0);

    // Steps happen on 50 ms boundaries; remainders carry over.
    scene->advanceClock(30);
    QCOMPARE(robot->pos(), QPointF(0, 0));
    scene->advanceClock(30);
    QCOMPARE(robot->pos(), QPointF(0, -50));
    QCOMPARE(scene->clockSteps(), steps + 1);
    scene->advanceClock(1000);
    QCOMPARE(robot->pos(), QPointF(0, -1000));
    QCOMPARE(scene->clockSteps(), steps + 21);

    robot->setDestination(QPointF(0, 0));
    // Back on real timers the robot heads home without further stepping.
    scene->setManualClock(false);
    QTRY_COMPARE_WITH_TIMEOUT(robot->pos(), QPointF(0, 0), 5000);
}

// The one test on the real timers: the program runs on them, not on the
// stepping that the other tests use.
void TestArenaScene::realTimersDriveAnArenaThatIsNotSteppedByHand()
{
    ArenaScene *scene = fixture.adoptArena(new ArenaScene(
        fixture.log(), 5000, QString(), SelectionMethod::Click, MovementMethod::Formation, 0));
    scene->addTargetGroupAt(1, 400, 0);
    scene->addRobot("blue", 0, 0);
    QSignalSpy complete(scene, &ArenaScene::finalTargetComplete);
    scene->robots().first()->setDestination(QPointF(400, 0));
    QTRY_COMPARE_WITH_TIMEOUT(scene->robots().first()->pos(), QPointF(400, 0), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(scene->targets().isEmpty(), 5000);
    QVERIFY(
        logEvents(*fixture.log()).contains("Target with anchor at (400, 0) and order 1 achieved."));
    // At least two reports under real timers show that completion repeats after the group is gone.
    QTRY_VERIFY_WITH_TIMEOUT(complete.size() >= 2, 5000);
}

// The real clock and the stepped one take the same steps in the same order:
// the same arena writes the same lines either way, the real one no earlier.
void TestArenaScene::realAndSteppedClocksWriteTheSameLines()
{
    QList<StudyLogReader::Event> runs[2];
    for (const bool stepped : {true, false}) {
        // Each run gets a fresh log and arena, so the two logs start alike.
        fixture.cleanup();
        fixture.init();
        auto *scene = fixture.adoptArena(new ArenaScene(
            fixture.log(), 5000, QString(), SelectionMethod::Click, MovementMethod::Formation, 2));
        if (stepped) {
            scene->setManualClock(true);
            // The log counts from its start as the arena's clock does.
            fixture.log()->setTimeSource(
                [scene] { return scene->clockSteps() * ArenaScene::StepInterval; });
        }
        StudyRandom::seed(20261212);
        scene->createTargetGroup(1);
        scene->createTargetGroup(1);
        const QPointF first = scene->targets()[0]->pos();
        const QPointF second = scene->targets()[1]->pos();
        QVERIFY(QLineF(first, second).length() > 1000);
        scene->addRobot("blue", int(first.x()) - 600, int(first.y()));
        scene->addRobot("red", int(second.x()), int(second.y()) + 300);
        scene->robots()[0]->setDestination(first);
        scene->robots()[1]->setDestination(second);
        QSignalSpy complete(scene, &ArenaScene::finalTargetComplete);
        if (stepped) {
            // Capped at 100 steps (5000 ms). The blue robot is 600 units from its target, which is
            // 12 steps or 600 ms, the lower bound checked below.
            for (int steps = 0; complete.isEmpty() && steps < 100; ++steps)
                scene->advanceClock(ArenaScene::StepInterval);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!complete.isEmpty(), 10000);
        }
        QVERIFY(!complete.isEmpty());
        runs[stepped ? 0 : 1] = StudyLogReader::read(fixture.log()->contents()).events();
    }
    const QList<StudyLogReader::Event> &stepped = runs[0];
    const QList<StudyLogReader::Event> &real = runs[1];
    QCOMPARE(real.size(), stepped.size());
    // Only the texts are compared; the times differ between the clocks.
    for (qsizetype i = 0; i < real.size(); ++i)
        QCOMPARE(real[i].text, stepped[i].text);
    QCOMPARE(real.last().kind, StudyLogReader::TargetGroupAchieved);
    QVERIFY(stepped.last().milliseconds >= 600);
    // The real clock may be at most 2 ms earlier than the stepped one, allowing for timer
    // rounding.
    QVERIFY2(real.last().milliseconds + 2 >= stepped.last().milliseconds,
             qPrintable(QString("real %1 ms, stepped %2 ms")
                            .arg(real.last().milliseconds)
                            .arg(stepped.last().milliseconds)));
}

QTEST_MAIN(TestArenaScene)
#include "tst_arenascene.moc"
