// Guards the group planner: formation places, the least-travel assignment and
// its tie-breaking, translation of a group, and the group links.
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/goaltarget.h"
#include "arena/groupplanner.h"
#include "base/mylogger.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using Points = QList<QPointF>;

// Each private slot is one Qt Test case; a slot whose name ends in _data fills the table that the
// slot of the same name without the suffix then runs once per row.
class TestGroupPlanner : public QObject
{
    Q_OBJECT

private slots:
    void formationPlacesSurroundTheClick_data();
    void formationPlacesSurroundTheClick();
    void permutationsComeInTheSearchOrder();
    void permutationsOfFourAreAllDistinctOrderings();
    void assignmentCostSumsStraightLineDistances();
    void assignmentGivesTheLeastTotalTravel_data();
    void assignmentGivesTheLeastTotalTravel();
    void fourRobotsGetTheCheapestOfAllTwentyFourOrderings_data();
    void fourRobotsGetTheCheapestOfAllTwentyFourOrderings();
    void translationLandsTheNearestRobotOnTheClick_data();
    void translationLandsTheNearestRobotOnTheClick();
    void groupLinksNameEveryOtherSelectedRobot();
    void newGroupLinksReplaceTheOldOnes();
    void wallTestAnswersFromTheMapsOpaquePixelsOnly_data();
    void wallTestAnswersFromTheMapsOpaquePixelsOnly();
};

// Each row gives a click and the places expected for as many robots as the list holds. In every
// row each place lies 125 units from the click along each axis it moves on: the pair at (200, 0)
// gets (75, 0) and (325, 0), and the square's corners come in the order +x+y, -x+y, -x-y, +x-y
// around (-1000, 500).
void TestGroupPlanner::formationPlacesSurroundTheClick_data()
{
    QTest::addColumn<QPointF>("click");
    QTest::addColumn<Points>("places");
    QTest::newRow("pair") << QPointF(200, 0) << Points{{75, 0}, {325, 0}};
    QTest::newRow("triangle") << QPointF(0, 0) << Points{{125, 125}, {-125, 125}, {0, -125}};
    QTest::newRow("square") << QPointF(-1000, 500)
                            << Points{{-875, 625}, {-1125, 625}, {-1125, 375}, {-875, 375}};
}

void TestGroupPlanner::formationPlacesSurroundTheClick()
{
    QFETCH(QPointF, click);
    QFETCH(Points, places);
    // The robot count passed to formationSlots is taken from the expected list, so one row fixes
    // both the count and the places, and the comparison checks their order as well as their
    // positions.
    QCOMPARE(GroupPlanner::formationSlots(click, int(places.size())), places);
}

// The expected order for three places takes each ordering of the later places and puts the first
// place in at every position from front to back: b c gives a b c, b a c, b c a, then c b gives a c
// b, c a b, c b a. The tie-breaking rows of the assignment test depend on this order.
void TestGroupPlanner::permutationsComeInTheSearchOrder()
{
    const QPointF a(1, 0), b(2, 0), c(3, 0);
    const QList<Points> expected{{a, b, c}, {b, a, c}, {b, c, a}, {a, c, b}, {c, a, b}, {c, b, a}};
    QCOMPARE(GroupPlanner::permutations({a, b, c}), expected);
    // One place gives a single ordering; two give the original and then the swap.
    QCOMPARE(GroupPlanner::permutations({a}), QList<Points>{{a}});
    QCOMPARE(GroupPlanner::permutations({a, b}), (QList<Points>{{a, b}, {b, a}}));
}

void TestGroupPlanner::permutationsOfFourAreAllDistinctOrderings()
{
    const Points places{{1, 0}, {2, 0}, {3, 0}, {4, 0}};
    const QList<Points> orderings = GroupPlanner::permutations(places);
    // Four distinct places give 4! = 24 orderings, the first being the input unchanged.
    QCOMPARE(orderings.size(), 24);
    QCOMPARE(orderings.first(), places);
    // Each ordering becomes a four-digit number from its x values, so 2, 1, 4, 3 gives 2143. Since
    // every x is a distinct digit, distinct orderings give distinct numbers, and sorting them and
    // finding no equal neighbours proves that no ordering repeats.
    QList<double> keys;
    for (const Points &ordering : orderings) {
        QVERIFY(std::is_permutation(ordering.begin(), ordering.end(), places.begin()));
        keys << ordering[0].x() * 1000 + ordering[1].x() * 100 + ordering[2].x() * 10 +
                    ordering[3].x();
    }
    std::sort(keys.begin(), keys.end());
    QVERIFY(std::adjacent_find(keys.begin(), keys.end()) == keys.end());
}

void TestGroupPlanner::assignmentCostSumsStraightLineDistances()
{
    // The cost sums each robot's straight distance to the place at the same index: robots at (0,
    // 0) and (400, 0) sent to (75, 0) and (325, 0) travel 75 + 75 = 150, crossed over 325 + 325 =
    // 650, and a 3-4-5 triangle gives 5.
    QCOMPARE(GroupPlanner::assignmentCost({{0, 0}, {400, 0}}, {{75, 0}, {325, 0}}), 150.0);
    QCOMPARE(GroupPlanner::assignmentCost({{0, 0}, {400, 0}}, {{325, 0}, {75, 0}}), 650.0);
    QCOMPARE(GroupPlanner::assignmentCost({{0, 0}}, {{3, 4}}), 5.0);
}

void TestGroupPlanner::assignmentGivesTheLeastTotalTravel_data()
{
    QTest::addColumn<Points>("robots");
    QTest::addColumn<QPointF>("click");
    QTest::addColumn<Points>("destinations");
    QTest::newRow("pair keeps formation order when it is cheaper")
        << Points{{0, 0}, {400, 0}} << QPointF(200, 0) << Points{{75, 0}, {325, 0}};
    // With the robots listed the other way round, formation order would cost 650 against 150 for
    // the swap, so the swap wins.
    QTest::newRow("pair swaps when the robots stand the other way round")
        << Points{{400, 0}, {0, 0}} << QPointF(200, 0) << Points{{325, 0}, {75, 0}};
    // Each robot is sqrt(125² + 50²) from either place, so both orderings cost the same and the
    // first one met, formation order, is kept.
    QTest::newRow("pair tie goes to the formation order")
        << Points{{500, 450}, {500, 550}} << QPointF(500, 500) << Points{{375, 500}, {625, 500}};
    // The triangle's places are a (125, 125), b (-125, 125) and c (0, -125); the ordering c a b
    // moves the robots 5, about 7.1 and about 7.1 units, less than any other.
    QTest::newRow("triangle, robots already near their places")
        << Points{{0, -120}, {120, 120}, {-120, 120}} << QPointF(0, 0)
        << Points{{0, -125}, {125, 125}, {-125, 125}};
    // Places a, b, c: the orderings b a c and c a b tie as the cheapest
    // (robot 1 stands on a, robots 0 and 2 share a point), both beat the
    // formation order, and b a c is met first.
    QTest::newRow("tie between later orderings goes to the first met")
        << Points{{0, 0}, {125, 125}, {0, 0}} << QPointF(0, 0)
        << Points{{-125, 125}, {125, 125}, {0, -125}};
}

void TestGroupPlanner::assignmentGivesTheLeastTotalTravel()
{
    QFETCH(Points, robots);
    QFETCH(QPointF, click);
    QFETCH(Points, destinations);
    const Points places = GroupPlanner::formationSlots(click, int(robots.size()));
    // The destinations come back in robot order, so entry i is where robot i goes.
    QCOMPARE(GroupPlanner::assignSlots(robots, places), destinations);
}

void TestGroupPlanner::fourRobotsGetTheCheapestOfAllTwentyFourOrderings_data()
{
    QTest::addColumn<Points>("robots");
    QTest::addColumn<QPointF>("click");
    QTest::newRow("test window start line")
        << Points{{-150, 400}, {0, 400}, {150, 400}, {300, 400}} << QPointF(1200, -300);
    QTest::newRow("scattered") << Points{{-2000, 1800}, {1500, 1400}, {-300, -2100}, {900, 100}}
                               << QPointF(-400, 600);
    QTest::newRow("crossed over") << Points{{1200, -1200}, {800, -800}, {800, -1200}, {1200, -800}}
                                  << QPointF(1000, -1000);
}

void TestGroupPlanner::fourRobotsGetTheCheapestOfAllTwentyFourOrderings()
{
    QFETCH(Points, robots);
    QFETCH(QPointF, click);
    const Points places = GroupPlanner::formationSlots(click, 4);
    // The reference: every assignment of robot to place, by brute force over
    // index orderings, independent of the planner's own enumeration.
    QList<int> index{0, 1, 2, 3};
    double least = std::numeric_limits<double>::max();
    // std::next_permutation starts from the sorted indices 0 1 2 3 and returns false after the
    // last ordering, so the loop visits each of the 24 assignments once.
    do {
        Points ordering;
        for (int i : index)
            ordering << places[i];
        least = qMin(least, GroupPlanner::assignmentCost(robots, ordering));
    } while (std::next_permutation(index.begin(), index.end()));

    // Only the least cost is checked, not which ordering gives it, since several orderings may
    // tie; the result must still use each place exactly once.
    const Points assigned = GroupPlanner::assignSlots(robots, places);
    QVERIFY(std::is_permutation(assigned.begin(), assigned.end(), places.begin()));
    // QCOMPARE on doubles allows for rounding error, so the same total summed through different
    // orderings still compares equal.
    QCOMPARE(GroupPlanner::assignmentCost(robots, assigned), least);
}

void TestGroupPlanner::translationLandsTheNearestRobotOnTheClick_data()
{
    QTest::addColumn<Points>("robots");
    QTest::addColumn<QPointF>("click");
    QTest::addColumn<Points>("destinations");
    // The robot at (0, 0), about 112 units from the click, is nearer than the one at (300, 0), so
    // the whole group shifts by (100, 50).
    QTest::newRow("nearest first")
        << Points{{0, 0}, {300, 0}} << QPointF(100, 50) << Points{{100, 50}, {400, 50}};
    // The robot at (1000, 1000), about 224 units away, is the nearest, so every robot shifts by
    // (-100, -200).
    QTest::newRow("nearest last") << Points{{0, 0}, {300, 0}, {1000, 1000}} << QPointF(900, 800)
                                  << Points{{-100, -200}, {200, -200}, {900, 800}};
    // Both robots stand equally far from (0, 500); the first listed lands on it, and the same
    // shift of (100, 500) carries the other to (200, 500).
    QTest::newRow("tie goes to the first in selection order")
        << Points{{-100, 0}, {100, 0}} << QPointF(0, 500) << Points{{0, 500}, {200, 500}};
    // A robot already on the click makes the shift zero, so nobody moves.
    QTest::newRow("robot already on the click stays")
        << Points{{0, 0}, {250, 250}} << QPointF(250, 250) << Points{{0, 0}, {250, 250}};
}

void TestGroupPlanner::translationLandsTheNearestRobotOnTheClick()
{
    QFETCH(Points, robots);
    QFETCH(QPointF, click);
    QFETCH(Points, destinations);
    QCOMPARE(GroupPlanner::translateGroup(robots, click), destinations);
}

void TestGroupPlanner::groupLinksNameEveryOtherSelectedRobot()
{
    ArenaRobot a(Qt::blue, "0"), b(Qt::red, "1"), c(Qt::green, "2");
    // Each robot's group is every other robot in the order of the list passed in, itself left out:
    // a, second in the list, gets b then c, and c gets b then a.
    GroupPlanner::setGroupLinks({&b, &a, &c});
    QCOMPARE(a.group(), (QList<ArenaRobot *>{&b, &c}));
    QCOMPARE(b.group(), (QList<ArenaRobot *>{&a, &c}));
    QCOMPARE(c.group(), (QList<ArenaRobot *>{&b, &a}));
}

void TestGroupPlanner::newGroupLinksReplaceTheOldOnes()
{
    ArenaRobot a(Qt::blue, "0"), b(Qt::red, "1"), c(Qt::green, "2"), d(Qt::yellow, "3");
    GroupPlanner::setGroupLinks({&a, &b, &c, &d});
    // The second command names only c and a, so each of them now links to the other alone, in
    // place of the four-robot group.
    GroupPlanner::setGroupLinks({&c, &a});
    QCOMPARE(a.group(), QList<ArenaRobot *>{&c});
    QCOMPARE(c.group(), QList<ArenaRobot *>{&a});
    // Robots left out of the new command keep their old links.
    QCOMPARE(b.group(), (QList<ArenaRobot *>{&a, &c, &d}));
}

void TestGroupPlanner::wallTestAnswersFromTheMapsOpaquePixelsOnly_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<int>("type");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<bool>("wall");
    // Robots and targets are both tried; the row's item type decides which of the two wall queries
    // below is made.
    const int target = GoalTarget::Type;
    const int robot = ArenaRobot::Type;
    // In the 5000-unit arena the open field's frame begins at +-2450.
    QTest::newRow("target in the open") << "simple.png" << target << QPointF(0, 0) << false;
    QTest::newRow("target clear of the bottom frame")
        << "simple.png" << target << QPointF(0, 2395) << false;
    QTest::newRow("target base on the bottom frame")
        << "simple.png" << target << QPointF(0, 2405) << true;
    QTest::newRow("target in the top left corner, just clear")
        << "simple.png" << target << QPointF(-2395, -2395) << false;
    QTest::newRow("target apex in the top frame")
        << "simple.png" << target << QPointF(0, -2405) << true;
    QTest::newRow("robot clear of the right frame")
        << "simple.png" << robot << QPointF(2395, 0) << false;
    QTest::newRow("robot in the right frame") << "simple.png" << robot << QPointF(2405, 0) << true;
    // The rooms' stem of the "I" covers scene x -600..-540, y -980..1740.
    QTest::newRow("target across a thin wall") << "rooms.png" << target << QPointF(-570, 0) << true;
    // Here the tested point lies 55 units left of the stem's left edge at -600.
    QTest::newRow("target beside a thin wall")
        << "rooms.png" << target << QPointF(-655, 0) << false;
    // With an empty map name the scene has no walls at all, so even a point beyond the frame is
    // clear.
    QTest::newRow("no map, no walls") << QString() << target << QPointF(0, 2500) << false;
}

void TestGroupPlanner::wallTestAnswersFromTheMapsOpaquePixelsOnly()
{
    QFETCH(QString, map);
    QFETCH(int, type);
    QFETCH(QPointF, at);
    QFETCH(bool, wall);
    QTemporaryDir dir;
    MyLogger log(dir.filePath("log.txt"));
    // A 5000-unit arena, the size the frame values in the data rows are given for.
    ArenaScene scene(&log, 5000, map, SelectionMethod::Click, MovementMethod::Formation, 0);
    scene.setManualClock(true);
    // Robots and targets under the tested item never count as walls.
    scene.addRobot("blue", int(at.x()), int(at.y()));
    scene.addTargetGroupAt(1, at.x(), at.y());
    // The arena asks the same of its walls for a robot's step and for a
    // target's place.
    if (type == ArenaRobot::Type) {
        // For a robot the scene's disc test is asked about the robot's radius around its new
        // position.
        scene.addRobot("red", 0, 0);
        ArenaRobot *robot = scene.robots().last();
        robot->setPos(at);
        QCOMPARE(scene.discHitsWall(robot->pos(), ArenaRobot::Radius), wall);
    } else {
        // For a target, the target judges its own place against the scene.
        scene.addTargetGroupAt(1, 0, 0);
        GoalTarget *target = scene.targets().last();
        target->setPos(at);
        QCOMPARE(target->hitsWall(scene), wall);
    }
}

QTEST_MAIN(TestGroupPlanner)
#include "tst_groupplanner.moc"
