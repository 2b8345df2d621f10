// Guards the goal targets: occupancy by robots only, achievement of a whole
// group, the triangle's exact extent, and who deletes whom.
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/goaltarget.h"
#include "arena/targetlayout.h"
#include "base/studyrandom.h"
#include "support/arenafixture.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QTest>

#include <limits>

// A target that counts the living ones, to see who deletes whom.
class CountedTarget : public GoalTarget
{
public:
    // Raises the caller's counter on construction; the destructor lowers it, so the counter must
    // outlive every CountedTarget that points at it.
    CountedTarget(const QPointF &position, int *alive) : GoalTarget(position), alive(alive)
    {
        ++*alive;
    }
    // Reaching zero after only the anchor was deleted shows that the anchor's deletion destroyed
    // each linked CountedTarget.
    ~CountedTarget() override { --*alive; }

private:
    // Not owned: it points at a counter local to the test that made the target.
    int *alive;
};

class TestGoalTarget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void groupIsAchievedOnlyWhenAllItsTargetsAreCovered_data();
    void groupIsAchievedOnlyWhenAllItsTargetsAreCovered();
    void robotLeavingTheTargetClearsBothFlags();
    void discMeetsTheTriangleExactlyWhereTheShapesIntersect_data();
    void discMeetsTheTriangleExactlyWhereTheShapesIntersect();
    void robotGrazingOnlyTheBoundingSquareDoesNotOccupy();
    void wallsNeverOccupyATarget();
    void fillTurnsGreyWhileOccupied();
    void deletingAnAnchorInASceneTakesItsGroupAlong();
    void anchorTakenOutOfItsSceneLeavesItsLinkedTargetsAlive();
    void randomConstructorDrawsXThenY();
    void boundingRectTakesInTheLinesToTheGroup();

private:
    ArenaFixture fixture;
};

// QTest calls init before every test function and cleanup after it; both hand over to the one
// fixture member.
void TestGoalTarget::init()
{
    fixture.init();
}

void TestGoalTarget::cleanup()
{
    fixture.cleanup();
}

// The checks of one group, linked targets first; the scene's tick is left
// out, since it would delete a group it finds achieved.
static void checkGroup(GoalTarget *anchor, const ArenaWorld &world)
{
    // Linked targets check first because the anchor's achievement reads their occupancy as it
    // stood at their last check; checking the anchor first would judge the group on stale flags.
    for (GoalTarget *target : anchor->linkedTargets())
        target->check(world);
    anchor->check(world);
}

void TestGoalTarget::groupIsAchievedOnlyWhenAllItsTargetsAreCovered_data()
{
    // The group's size with the anchor counted in, as the comparison against group.size()
    // confirms.
    QTest::addColumn<int>("order");
    // Index 0 is the anchor, then the linked targets in layout order.
    QTest::addColumn<QList<int>>("covered");
    QTest::addColumn<bool>("achieved");
    // A row is achieved only when every index from 0 to order - 1 is listed; for example, order 4
    // with {1, 2, 3} fails because the anchor, index 0, stays uncovered.
    QTest::newRow("order 1, uncovered") << 1 << QList<int>{} << false;
    QTest::newRow("order 1, covered") << 1 << QList<int>{0} << true;
    QTest::newRow("order 2, anchor only") << 2 << QList<int>{0} << false;
    QTest::newRow("order 2, linked only") << 2 << QList<int>{1} << false;
    QTest::newRow("order 2, both") << 2 << QList<int>{0, 1} << true;
    QTest::newRow("order 3, anchor and one linked") << 3 << QList<int>{0, 1} << false;
    QTest::newRow("order 3, all") << 3 << QList<int>{0, 1, 2} << true;
    QTest::newRow("order 4, all but the last") << 4 << QList<int>{0, 1, 2} << false;
    QTest::newRow("order 4, all but the anchor") << 4 << QList<int>{1, 2, 3} << false;
    QTest::newRow("order 4, all") << 4 << QList<int>{0, 1, 2, 3} << true;
}

void TestGoalTarget::groupIsAchievedOnlyWhenAllItsTargetsAreCovered()
{
    QFETCH(int, order);
    QFETCH(QList<int>, covered);
    QFETCH(bool, achieved);
    ArenaScene *scene = fixture.makeArena();
    // The arena holds only this group, so the first entry of targets() is taken as its anchor.
    scene->addTargetGroupAt(order, 1000, 1000);
    GoalTarget *anchor = scene->targets().first();
    QList<GoalTarget *> group{anchor};
    group += anchor->linkedTargets();
    QCOMPARE(group.size(), order);
    for (int index : covered)
        scene->addRobot("blue", int(group[index]->x()) + 20, int(group[index]->y()) + 30);
    checkGroup(anchor, *scene);
    // Every target's flag must match its own row entry exactly, so a robot on one target must not
    // also occupy a neighbour.
    for (int i = 0; i < order; ++i)
        QCOMPARE(group[i]->isOccupied(), covered.contains(i));
    QCOMPARE(anchor->achieved(), achieved);
}

void TestGoalTarget::robotLeavingTheTargetClearsBothFlags()
{
    ArenaScene *scene = fixture.makeArena();
    // The red robot at (-250, 0) is expected to be on the linked target, since the first check
    // finds the whole group achieved.
    scene->addTargetGroupAt(2, 0, 0);
    scene->addRobot("blue", 0, 0);
    scene->addRobot("red", -250, 0);
    GoalTarget *anchor = scene->targets().first();
    GoalTarget *linked = anchor->linkedTargets().first();
    checkGroup(anchor, *scene);
    QVERIFY(anchor->achieved());

    // The anchor sees a linked target leave only once that target has
    // checked again.
    scene->robots()[1]->setPos(-250, 200);
    // Still achieved: the linked target's flag keeps its old value until the linked target checks
    // again.
    anchor->check(*scene);
    QVERIFY(anchor->achieved());
    linked->check(*scene);
    anchor->check(*scene);
    QVERIFY(anchor->isOccupied());
    QVERIFY(!anchor->achieved());

    // With the blue robot moved off the anchor, a single anchor check clears its occupancy, and
    // the group stays unachieved.
    scene->robots()[0]->setPos(0, 200);
    anchor->check(*scene);
    QVERIFY(!anchor->isOccupied());
    QVERIFY(!anchor->achieved());
}

// The reference is the toolkit's intersection of the robot's disc path with
// the triangle path; points within half a unit of tangency are left out,
// where the path's curve approximation and the exact circle may differ.
void TestGoalTarget::discMeetsTheTriangleExactlyWhereTheShapesIntersect_data()
{
    QTest::addColumn<double>("distanceFromCentre");
    // Each distance is tried in 72 directions, at 5 degree steps around the triangle's local
    // origin.
    for (double d : {0.0, 40.0, 70.0, 90.0, 95.0, 100.0, 105.0, 111.8, 120.0, 150.0})
        QTest::newRow(qPrintable(QString("%1 from the centre").arg(d))) << d;
}

void TestGoalTarget::discMeetsTheTriangleExactlyWhereTheShapesIntersect()
{
    QFETCH(double, distanceFromCentre);
    GoalTarget target(QPointF(0, 0));
    ArenaRobot robot(Qt::blue, "0");
    const QPainterPath triangle = target.shape();
    const QPolygonF outline = GoalTarget::triangle();
    for (int degrees = 0; degrees < 360; degrees += 5) {
        // fromPolar gives a line from the origin whose end lies the given distance away at that
        // angle; p2 is that end point.
        const QPointF centre = QLineF::fromPolar(distanceFromCentre, degrees).p2();
        double edgeDistance = std::numeric_limits<double>::max();
        for (int i = 0; i < 3; ++i) {
            // For i = 2 this reads outline[3], so triangle() must return a closed polygon that
            // repeats its first corner.
            const QLineF edge(outline[i], outline[i + 1]);
            const QPointF along = edge.p2() - edge.p1();
            // Projects the centre onto the edge's line. t is the position along the edge from p1
            // (0) to p2 (1), and clamping it picks the nearest point of the segment itself: t =
            // -0.3 becomes 0, which is p1.
            double t =
                QPointF::dotProduct(centre - edge.p1(), along) / QPointF::dotProduct(along, along);
            t = qBound(0.0, t, 1.0);
            // The minimum over the three edges is the centre's distance to the outline, also for a
            // centre lying inside the triangle.
            edgeDistance = qMin(edgeDistance, QLineF(centre, edge.pointAt(t)).length());
        }
        if (qAbs(edgeDistance - ArenaRobot::Radius) < 0.5)
            continue;
        // The robot's shape is moved by the centre, so it is taken to be drawn around the robot's
        // own origin.
        const bool expected = triangle.intersects(robot.shape().translated(centre));
        QVERIFY2(GoalTarget::discOverlapsTriangle(centre, ArenaRobot::Radius) == expected,
                 qPrintable(QString("disc at (%1, %2)").arg(centre.x()).arg(centre.y())));
    }
}

void TestGoalTarget::robotGrazingOnlyTheBoundingSquareDoesNotOccupy()
{
    ArenaScene *scene = fixture.makeArena();
    scene->addTargetGroupAt(1, 0, 0);
    // The disc reaches into the target's square beside the apex but stays
    // clear of the sloping side.
    scene->addRobot("blue", -95, -45);
    GoalTarget *target = scene->targets().first();
    ArenaRobot *robot = scene->robots().first();
    // Guards the premise: without overlapping bounding rectangles the negative result below would
    // prove nothing about the exact shape test.
    QVERIFY(robot->sceneBoundingRect().intersects(target->sceneBoundingRect()));
    // Lets the scene's own clock drive the target's check rather than calling check directly.
    scene->advanceClock(100);
    QVERIFY(!target->isOccupied());
}

void TestGoalTarget::wallsNeverOccupyATarget()
{
    ArenaScene *scene = fixture.makeArena(5000, "simple.png");
    // Half on the open field's frame.
    scene->addTargetGroupAt(1, 0, 2450);
    scene->advanceClock(100);
    QVERIFY(!scene->targets().first()->isOccupied());
}

void TestGoalTarget::fillTurnsGreyWhileOccupied()
{
    ArenaScene *scene = fixture.makeArena();
    scene->addTargetGroupAt(1, 0, 0);
    // Starts clear of the target, so the first render shows the unoccupied fill.
    scene->addRobot("blue", 0, -130);
    GoalTarget *target = scene->targets().first();
    ArenaRobot *robot = scene->robots().first();

    // The triangle's lower corners stay clear of the robot's disc.
    const auto fillNearCorner = [&]() {
        // The 200 by 200 image takes the scene rectangle from (-100, -100), one pixel per scene
        // unit, so scene point (x, y) lands on pixel (x + 100, y + 100).
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        scene->render(&painter, QRectF(0, 0, 200, 200), QRectF(-100, -100, 200, 200));
        painter.end();
        // Pixel (60, 145) is scene point (-40, 45), inside the triangle near a lower corner.
        return image.pixelColor(100 - 40, 100 + 45);
    };
    QCOMPARE(fillNearCorner(), QColor(Qt::white));
    // At (0, -90) the robot reaches the triangle; check is called directly so occupancy updates
    // without a clock tick.
    robot->setPos(0, -90);
    target->check(*scene);
    QVERIFY(target->isOccupied());
    QCOMPARE(fillNearCorner(), QColor(Qt::gray));
}

void TestGoalTarget::deletingAnAnchorInASceneTakesItsGroupAlong()
{
    QGraphicsScene scene;
    // The anchor is a plain GoalTarget, so alive counts only the linked targets.
    auto *anchor = new GoalTarget(QPointF(0, 0));
    scene.addItem(anchor);
    int alive = 0;
    // For order 4 the layout yields three positions, as alive == 3 confirms.
    for (const QPointF &place : TargetLayout::linkedPositions(anchor->pos(), 4)) {
        auto *target = new CountedTarget(place, &alive);
        anchor->addLinkedTarget(target);
        scene.addItem(target);
    }
    QCOMPARE(alive, 3);
    QCOMPARE(scene.items().size(), 4);
    // Deleting the anchor takes it off the scene; the empty item list and alive == 0 show that the
    // linked targets went with it.
    delete anchor;
    QVERIFY(scene.items().isEmpty());
    QCOMPARE(alive, 0);
}

void TestGoalTarget::anchorTakenOutOfItsSceneLeavesItsLinkedTargetsAlive()
{
    QGraphicsScene scene;
    auto *anchor = new GoalTarget(QPointF(0, 0));
    auto *linked = new GoalTarget(QPointF(-250, 0));
    anchor->addLinkedTarget(linked);
    scene.addItem(anchor);
    scene.addItem(linked);
    // The anchor leaves the scene before it is deleted, so its deletion must leave the linked
    // target in place; the test deletes that target itself afterwards.
    scene.removeItem(anchor);
    delete anchor;
    QCOMPARE(scene.items(), QList<QGraphicsItem *>{linked});
    delete linked;
}

void TestGoalTarget::randomConstructorDrawsXThenY()
{
    // Reseeding with the same value makes the constructor get the same two draws again.
    StudyRandom::seed(4711);
    const int first = StudyRandom::next();
    const int second = StudyRandom::next();
    StudyRandom::seed(4711);
    GoalTarget target(5000.0);
    // Each draw is scaled from 0 to 32767 onto -2500 to 2500 for an arena size of 5000: a draw of
    // 0 gives -2500 and a draw of 32767 gives 2500.
    QCOMPARE(target.pos(), QPointF(first / 32767.0 * 5000 - 2500, second / 32767.0 * 5000 - 2500));
}

void TestGoalTarget::boundingRectTakesInTheLinesToTheGroup()
{
    GoalTarget anchor(QPointF(1000, 1000));
    // A lone target's rectangle is a 104 unit square around its own origin.
    QCOMPARE(anchor.boundingRect(), QRectF(-52, -52, 104, 104));
    GoalTarget left(QPointF(750, 1000)), up(QPointF(1000, 750)), corner(QPointF(750, 750));
    anchor.addLinkedTarget(&left);
    anchor.addLinkedTarget(&up);
    anchor.addLinkedTarget(&corner);
    // The linked targets lie 250 units left of and above the anchor, so the rectangle grows to the
    // top left while keeping its right and bottom edge at 52 (-250 + 302 = 52).
    QCOMPARE(anchor.boundingRect(), QRectF(-250, -250, 302, 302));
    // Only the anchor's rectangle grows; a linked target keeps the lone size.
    QCOMPARE(left.boundingRect(), QRectF(-52, -52, 104, 104));
}

QTEST_MAIN(TestGoalTarget)
#include "tst_goaltarget.moc"
