// Guards how robots drive themselves: step lengths, arrival, and stopping
// themselves and their group at walls and other robots but not at targets.
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/groupplanner.h"
#include "support/arenafixture.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QTest>

using Points = QList<QPointF>;

// The arena tests step the clock by hand in 50 ms ticks, and in every case here a moving robot
// covers 50 units per tick.
class TestArenaRobot : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void robotStepsTowardItsDestination_data();
    void robotStepsTowardItsDestination();
    void stepIntoAnotherRobotIsUndone_data();
    void stepIntoAnotherRobotIsUndone();
    void goalTargetsNeverBlock();
    void blockedRobotStopsItsGroupMatesForGood();
    void robotCommandedAloneStillStopsItsFormerGroup();
    void blockedRobotLeavesItsDestinationStored();
    void stepIntoTheMapsWallsIsUndone_data();
    void stepIntoTheMapsWallsIsUndone();
    void robotsBlockEachOtherExactlyWhenTheirDiscsOverlap_data();
    void robotsBlockEachOtherExactlyWhenTheirDiscsOverlap();
    void boundingRectTakesInTheHeadingLine();
    void newDestinationReplacesTheOldOneWhileMoving();
    void paintingShowsTheSelectionRingAndTheHeadingLine_data();
    void paintingShowsTheSelectionRingAndTheHeadingLine();

private:
    ArenaFixture fixture;
};

// Each test function gets a fresh arena and log from the fixture.
void TestArenaRobot::init()
{
    fixture.init();
}

void TestArenaRobot::cleanup()
{
    fixture.cleanup();
}

// Tick positions for a robot at 50 units per tick. Diagonal row: from (100, 100) to (-200, -300)
// the offset is (-300, -400) with length 500, so the unit heading is (-0.6, -0.8) and each step
// adds (-30, -40), giving (70, 60) and then (40, 20).
void TestArenaRobot::robotStepsTowardItsDestination_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("destination");
    QTest::addColumn<Points>("positions");
    QTest::addColumn<QList<bool>>("moving");
    // isMoving is checked as true before the first tick even here, so a destination equal to the
    // position still counts as a move until a tick ends it.
    QTest::newRow("destination is where it stands")
        << QPointF(0, 0) << QPointF(0, 0) << Points{{0, 0}} << QList<bool>{false};
    QTest::newRow("30 units away, arrives in one tick")
        << QPointF(0, 0) << QPointF(30, 0) << Points{{30, 0}} << QList<bool>{false};
    // The last step is shortened to the 20 units remaining, and the fourth tick shows that an
    // arrived robot stays put.
    QTest::newRow("120 units away, steps of 50, 50 and 20")
        << QPointF(0, 0) << QPointF(120, 0) << Points{{50, 0}, {100, 0}, {120, 0}, {120, 0}}
        << QList<bool>{true, true, false, false};
    QTest::newRow("diagonal, 50 units along the heading")
        << QPointF(100, 100) << QPointF(-200, -300) << Points{{70, 60}, {40, 20}}
        << QList<bool>{true, true};
    QTest::newRow("exactly 50 units away arrives")
        << QPointF(0, 0) << QPointF(0, -50) << Points{{0, -50}} << QList<bool>{false};
}

void TestArenaRobot::robotStepsTowardItsDestination()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, destination);
    QFETCH(Points, positions);
    QFETCH(QList<bool>, moving);
    ArenaScene *scene = fixture.makeArena();
    scene->addRobot("blue", int(start.x()), int(start.y()));
    ArenaRobot *robot = scene->robots().first();
    robot->setDestination(destination);
    QVERIFY(robot->isMoving());
    for (int i = 0; i < positions.size(); ++i) {
        scene->advanceClock(50);
        // A tolerance is used because diagonal steps go through floating-point division.
        QVERIFY2(qAbs(robot->pos().x() - positions[i].x()) < 1e-9 &&
                     qAbs(robot->pos().y() - positions[i].y()) < 1e-9,
                 qPrintable(QString("tick %1").arg(i + 1)));
        QCOMPARE(robot->isMoving(), moving[i]);
    }
}

void TestArenaRobot::stepIntoAnotherRobotIsUndone_data()
{
    QTest::addColumn<QPointF>("otherStart");
    QTest::addColumn<QPointF>("otherDestination");
    QTest::addColumn<QPointF>("stop");
    QTest::addColumn<int>("ticks");
    // The robot starts at (0, 0) heading for (300, 0).
    QTest::newRow("idle robot in the way")
        << QPointF(180, 0) << QPointF(180, 0) << QPointF(50, 0) << 2;
    QTest::newRow("moving robot crossing the way")
        << QPointF(160, 0) << QPointF(160, 1000) << QPointF(50, 0) << 2;
    QTest::newRow("overlapping at the start, the step does not clear it")
        << QPointF(30, 0) << QPointF(30, 0) << QPointF(0, 0) << 1;
    QTest::newRow("robot just clear of the path")
        << QPointF(150, 101) << QPointF(150, 101) << QPointF(300, 0) << 6;
}

void TestArenaRobot::stepIntoAnotherRobotIsUndone()
{
    QFETCH(QPointF, otherStart);
    QFETCH(QPointF, otherDestination);
    QFETCH(QPointF, stop);
    QFETCH(int, ticks);
    ArenaScene *scene = fixture.makeArena();
    scene->addRobot("blue", 0, 0);
    scene->addRobot("red", int(otherStart.x()), int(otherStart.y()));
    ArenaRobot *robot = scene->robots()[0];
    ArenaRobot *other = scene->robots()[1];
    robot->setDestination(QPointF(300, 0));
    other->setDestination(otherDestination);
    scene->advanceClock(50 * ticks);
    QCOMPARE(robot->pos(), stop);
    QVERIFY(!robot->isMoving());
    // Back to the bare disc square: a robot that has given up no longer has a heading line.
    QCOMPARE(robot->boundingRect(), QRectF(-52, -52, 104, 104));
    // It gives up: more ticks do not move it.
    scene->advanceClock(500);
    QCOMPARE(robot->pos(), stop);
}

// The order-4 group at (400, 0) has targets at (400, 0), (150, 0), (400, -250) and (150, -250),
// with the same offsets as in the arena-scene layout table. The path from (0, -250) runs among
// them, and 2000 ms (40 ticks) is enough to arrive.
void TestArenaRobot::goalTargetsNeverBlock()
{
    ArenaScene *scene = fixture.makeArena();
    scene->addTargetGroupAt(4, 400, 0);
    scene->addRobot("blue", 0, -250);
    ArenaRobot *robot = scene->robots().first();
    robot->setDestination(QPointF(600, 100));
    scene->advanceClock(2000);
    QCOMPARE(robot->pos(), QPointF(600, 100));
    QVERIFY(!robot->isMoving());
}

// Tick 1 takes every robot 50 units. In tick 2 green's step to 100 would leave 80 to yellow at
// 180, so it is undone. Its mates keep their second step and stop, and the extra 1000 ms shows
// that they do not resume.
void TestArenaRobot::blockedRobotStopsItsGroupMatesForGood()
{
    ArenaScene *scene = fixture.makeArena();
    scene->addRobot("blue", 0, 500);
    scene->addRobot("red", 0, 1000);
    scene->addRobot("green", 0, 0);
    scene->addRobot("yellow", 180, 0);
    const QList<ArenaRobot *> robots = scene->robots();
    GroupPlanner::setGroupLinks({robots[0], robots[1], robots[2]});
    robots[0]->setDestination(QPointF(1000, 500));
    robots[1]->setDestination(QPointF(-1000, 1000));
    robots[2]->setDestination(QPointF(300, 0));
    scene->advanceClock(100);
    // Robot 2 is blocked in the second tick, after its mates took their steps.
    QCOMPARE(robots[2]->pos(), QPointF(50, 0));
    QCOMPARE(robots[0]->pos(), QPointF(100, 500));
    QCOMPARE(robots[1]->pos(), QPointF(-100, 1000));
    for (int i = 0; i < 3; ++i)
        QVERIFY(!robots[i]->isMoving());
    QVERIFY(!robots[3]->isMoving());
    scene->advanceClock(1000);
    QCOMPARE(robots[0]->pos(), QPointF(100, 500));
    QCOMPARE(robots[1]->pos(), QPointF(-100, 1000));
}

// Red gets 50 units ahead alone. Over the next two ticks red reaches x = 100, while blue reaches
// 50 and is then blocked before 100 by yellow at 180. Red still stops, because the group links
// persist after a robot is commanded alone.
void TestArenaRobot::robotCommandedAloneStillStopsItsFormerGroup()
{
    ArenaScene *scene = fixture.makeArena();
    scene->addRobot("blue", 0, 0);
    scene->addRobot("red", 0, 500);
    scene->addRobot("yellow", 180, 0);
    const QList<ArenaRobot *> robots = scene->robots();
    GroupPlanner::setGroupLinks({robots[0], robots[1]});
    robots[1]->setDestination(QPointF(2000, 500));
    scene->advanceClock(50);
    robots[0]->setDestination(QPointF(300, 0));
    scene->advanceClock(100);
    QVERIFY(!robots[0]->isMoving());
    QVERIFY(!robots[1]->isMoving());
    QCOMPARE(robots[1]->pos(), QPointF(100, 500));
    scene->advanceClock(500);
    QCOMPARE(robots[1]->pos(), QPointF(100, 500));
}

// The very first step to 50 leaves 90 to red at 140, so it is undone, and the robot stops with its
// target kept.
void TestArenaRobot::blockedRobotLeavesItsDestinationStored()
{
    ArenaScene *scene = fixture.makeArena();
    scene->addRobot("blue", 0, 0);
    scene->addRobot("red", 140, 0);
    ArenaRobot *robot = scene->robots().first();
    robot->setDestination(QPointF(400, 0));
    scene->advanceClock(50);
    QVERIFY(!robot->isMoving());
    QCOMPARE(robot->destination(), QPointF(400, 0));
    QCOMPARE(robot->pos(), QPointF(0, 0));
}

// The rows are consistent with a wall disc of radius 50. Down row: 2305 steps to 2355, and the
// next step to 2405 would reach 2455, past 2450. Thin-wall row: -905 steps five times to -655, and
// -605 would put the disc's edge at -555, inside -600..-540.
void TestArenaRobot::stepIntoTheMapsWallsIsUndone_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("destination");
    QTest::addColumn<QPointF>("stop");
    QTest::addColumn<bool>("moving");
    // In the 5000-unit arena the frame's inner edge lies at +-2450.
    QTest::newRow("open field, down into the frame")
        << "simple.png" << QPointF(0, 2305) << QPointF(0, 2600) << QPointF(0, 2355) << false;
    QTest::newRow("open field, left into the frame")
        << "simple.png" << QPointF(-2295, 0) << QPointF(-3000, 0) << QPointF(-2395, 0) << false;
    QTest::newRow("open field, free floor only")
        << "simple.png" << QPointF(-2000, -2000) << QPointF(2000, 2000) << QPointF(2000, 2000)
        << false;
    // The rooms' vertical wall at picture x 190..195 is scene x -600..-540.
    QTest::newRow("rooms, into a thin wall") << "rooms.png" << QPointF(-905, -2200)
                                             << QPointF(0, -2200) << QPointF(-655, -2200) << false;
    // The doorway at picture x 137..181 of the line y 114..118 spans scene
    // x -1130..-680.
    QTest::newRow("rooms, through a doorway")
        << "rooms.png" << QPointF(-905, -2000) << QPointF(-905, -1100) << QPointF(-905, -1100)
        << false;
}

void TestArenaRobot::stepIntoTheMapsWallsIsUndone()
{
    QFETCH(QString, map);
    QFETCH(QPointF, start);
    QFETCH(QPointF, destination);
    QFETCH(QPointF, stop);
    QFETCH(bool, moving);
    ArenaScene *scene = fixture.makeArena(5000, map);
    scene->addRobot("blue", int(start.x()), int(start.y()));
    ArenaRobot *robot = scene->robots().first();
    robot->setDestination(destination);
    // 10000 ms is 200 ticks; the longest path, the open-field diagonal of about 5657 units, needs
    // 114.
    scene->advanceClock(10000);
    QVERIFY2(QLineF(robot->pos(), stop).length() < 1e-9,
             qPrintable(QString("stopped at (%1, %2)").arg(robot->x()).arg(robot->y())));
    QCOMPARE(robot->isMoving(), moving);
}

// The robots answer from their centres' distance; the reference is the
// toolkit's own test of the two disc shapes, in a plain scene.
void TestArenaRobot::robotsBlockEachOtherExactlyWhenTheirDiscsOverlap_data()
{
    QTest::addColumn<double>("distance");
    QTest::newRow("touching deeply") << 20.0;
    QTest::newRow("overlapping by a hair") << 99.5;
    QTest::newRow("apart by a hair") << 100.5;
    QTest::newRow("far apart") << 180.0;
}

// Both robots start at the origin, and the second is moved around the first at 24 headings, 15
// degrees apart. The same offsets are applied to a plain-scene pair to get the toolkit's answer.
void TestArenaRobot::robotsBlockEachOtherExactlyWhenTheirDiscsOverlap()
{
    QFETCH(double, distance);
    ArenaScene *scene = fixture.makeArena();
    scene->addRobot("blue", 0, 0);
    scene->addRobot("red", 0, 0);
    ArenaRobot *moved = scene->robots()[1];

    QGraphicsScene plain;
    auto *still = new ArenaRobot(Qt::blue, "0");
    auto *reference = new ArenaRobot(Qt::red, "1");
    plain.addItem(still);
    plain.addItem(reference);

    for (int degrees = 0; degrees < 360; degrees += 15) {
        const QPointF at = QLineF::fromPolar(distance, degrees).p2();
        moved->setPos(at);
        reference->setPos(at);
        QCOMPARE(moved->isBlocked(*scene),
                 reference->collidesWithItem(still, Qt::IntersectsItemShape));
    }
}

// The rectangle is in item coordinates. The destination (400, -300) seen from (100, 100) is (300,
// -400), so the rectangle grows to x -52..300 and y -400..52. (90, 110) lies at (-10, 10), inside
// the disc square, so the square alone remains.
void TestArenaRobot::boundingRectTakesInTheHeadingLine()
{
    ArenaRobot robot(Qt::blue, "0");
    robot.setPos(100, 100);
    QCOMPARE(robot.boundingRect(), QRectF(-52, -52, 104, 104));
    robot.setDestination(QPointF(400, -300));
    QCOMPARE(robot.boundingRect(), QRectF(-52, -400, 352, 452));
    robot.setDestination(QPointF(90, 110));
    QCOMPARE(robot.boundingRect(), QRectF(-52, -52, 104, 104));
    robot.stop();
    QCOMPARE(robot.boundingRect(), QRectF(-52, -52, 104, 104));
}

// After 100 ms the robot is at (100, 0). The new destination is (0, 1000) away, so the rectangle
// reaches y = 1000, and the next step goes straight down, leaving the old heading behind.
void TestArenaRobot::newDestinationReplacesTheOldOneWhileMoving()
{
    ArenaScene *scene = fixture.makeArena();
    scene->addRobot("blue", 0, 0);
    ArenaRobot *robot = scene->robots().first();
    robot->setDestination(QPointF(1000, 0));
    scene->advanceClock(100);
    QCOMPARE(robot->pos(), QPointF(100, 0));
    robot->setDestination(QPointF(100, 1000));
    QCOMPARE(robot->boundingRect(), QRectF(-52, -52, 104, 1052));
    scene->advanceClock(50);
    QCOMPARE(robot->pos(), QPointF(100, 50));
}

void TestArenaRobot::paintingShowsTheSelectionRingAndTheHeadingLine_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("moving");
    QTest::newRow("idle") << false << false;
    QTest::newRow("selected") << true << false;
    QTest::newRow("moving") << false << true;
    QTest::newRow("selected and moving") << true << true;
}

void TestArenaRobot::paintingShowsTheSelectionRingAndTheHeadingLine()
{
    QFETCH(bool, selected);
    QFETCH(bool, moving);
    ArenaScene *scene = fixture.makeArena();
    scene->addRobot("blue", 0, 0);
    ArenaRobot *robot = scene->robots().first();
    robot->setSelected(selected);
    if (moving)
        robot->setDestination(QPointF(0, 400));

    // One scene unit per pixel, the robot's centre at pixel (100, 100).
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The scene square -100..100 is drawn onto the 200-pixel image, one unit per pixel.
    scene->render(&painter, QRectF(0, 0, 200, 200), QRectF(-100, -100, 200, 200));
    painter.end();

    // 40 pixels either side of the centre lie inside the disc.
    QCOMPARE(image.pixelColor(100 - 40, 100), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(100 + 40, 100), QColor(Qt::blue));
    bool ring = false;
    // The ring is looked for anywhere from 49 to 53 pixels right of the centre, just outside the
    // disc.
    for (int x = 100 + 49; x <= 100 + 53; ++x)
        ring = ring || image.pixelColor(x, 100) == QColor(Qt::red);
    QCOMPARE(ring, selected);
    // The heading line runs on below the disc toward the destination.
    QCOMPARE(image.pixelColor(100, 100 + 80) == QColor(Qt::gray), moving);
}

QTEST_MAIN(TestArenaRobot)
#include "tst_arenarobot.moc"
