#ifndef ROUTEPLANNER_H
#define ROUTEPLANNER_H

#include <QHash>
#include <QList>
#include <QPointF>

#include <functional>

class ArenaRobot;
class ArenaScene;

// Finds ways for one robot through an arena: around the walls of its map and
// the other robots, which stand still while it drives. A robot drives in a
// straight line and gives up at the first step into a wall or another robot,
// so a way is a list of points each reachable from the one before by such a
// straight run, checked step by step as the robot itself takes it.
class RoutePlanner
{
public:
    // Points a robot can be sent to; the participant's clicks land on the
    // scene points of whole pixels, so every point of a way goes through it.
    using Landing = std::function<QPointF(const QPointF &)>;

    RoutePlanner(ArenaScene *arena, Landing landing);

    // What a way must keep clear of.
    enum class Obstacles { WallsAndRobots, WallsOnly };

    // Whether the robot could stand there, with the given room to spare
    // around it, clear of the walls, the arena's edge and the other robots.
    bool standsFree(const ArenaRobot *robot, const QPointF &centre, double room = 1.0) const;
    // Whether the robot, sent from one point to another, would take every
    // 50-unit step without touching a wall or another robot.
    bool runsClear(const ArenaRobot *robot, const QPointF &from, const QPointF &to) const;
    // The steps a robot takes from one point to another, as it takes them.
    static QList<QPointF> stepsOf(const QPointF &from, const QPointF &to);
    // Whether robots sent together from their places to their destinations
    // would all arrive without any step touching a wall or another robot,
    // whatever order they take their steps in within one tick.
    bool groupRunsClear(const QList<const ArenaRobot *> &robots, const QList<QPointF> &from,
                        const QList<QPointF> &to) const;

    // The points to send the robot to, one after another, to bring it from
    // where it stands to the goal (the goal last); empty when there is no way.
    // Asked for the walls only, the way may lead through other robots: those
    // would have to make way first.
    QList<QPointF> route(const ArenaRobot *robot, const QPointF &goal,
                         Obstacles obstacles = Obstacles::WallsAndRobots);

private:
    QList<QPointF> findRoute(const ArenaRobot *robot, const QPointF &goal);
    bool wallFree(const QPointF &centre, double radius) const;
    bool cellFree(const ArenaRobot *robot, int column, int row);
    QPointF cellCentre(int column, int row) const;

    ArenaScene *arena;
    Landing landing;
    double cell;
    int cells;
    QPointF origin;
    // Walls never move: which cells they leave free is kept for the arena.
    QHash<int, bool> wallFreeCells;
    bool robotsBlock = true;
};

#endif
