/*
 * Plans a robot's way by A* over a square grid laid across the arena, then shortens the grid path
 * greedily into straight runs that stay clear. Each cell's clearance from walls is cached, and its
 * clearance from robots is checked anew on every visit. Start and goal join the grid through
 * straight runs to nearby cells. Every clearance test replays the robot's own steps from stepsOf,
 * so a run is accepted only if each step it would take stands free. Every grid point used goes
 * through the landing function, so the returned points are ones a click can reach. route sets
 * robotsBlock for one search and restores it afterwards.
 */
#include "routeplanner.h"

#include "arena/arenamapitem.h"
#include "arena/arenarobot.h"
#include "arena/arenascene.h"

#include <QLineF>
#include <QtMath>
#include <queue>

#include <vector>

namespace {

// Room kept between a way's grid points and anything in the way, so that the
// straight runs between them stay clear even off the grid.
constexpr double GridRoom = 20.0;
// The distance between two robots' centres at which they touch.
constexpr double RobotReach = 2 * ArenaRobot::Radius;

} // namespace

RoutePlanner::RoutePlanner(ArenaScene *arena, Landing landing)
    : arena(arena), landing(std::move(landing))
{
    // 25 units of cell for an arena 5000 across, scaling with the size, so the grid has about 200
    // cells to a side whatever the arena measures.
    cell = 25.0 * arena->arenaSize() / 5000.0;
    cells = int(arena->arenaSize() / cell);
    // The arena is centred on the scene's origin; this is its top-left corner, where column 0 and
    // row 0 begin.
    origin = QPointF(-0.5 * arena->arenaSize(), -0.5 * arena->arenaSize());
}

bool RoutePlanner::wallFree(const QPointF &centre, double radius) const
{
    const double half = 0.5 * arena->arenaSize();
    // The whole disc must lie inside the square: with half 2500 and radius 30, a centre at x 2480
    // fails.
    if (qAbs(centre.x()) > half - radius || qAbs(centre.y()) > half - radius)
        return false;
    const ArenaMapItem *map = arena->mapItem();
    return !map || !map->walls().discHitsWall(centre, radius);
}

bool RoutePlanner::standsFree(const ArenaRobot *robot, const QPointF &centre, double room) const
{
    if (!wallFree(centre, ArenaRobot::Radius + room))
        return false;
    // False only while route searches with walls only.
    if (!robotsBlock)
        return true;
    for (const ArenaRobot *other : arena->robots()) {
        if (other != robot && QLineF(other->pos(), centre).length() < RobotReach + room)
            return false;
    }
    return true;
}

QList<QPointF> RoutePlanner::stepsOf(const QPointF &from, const QPointF &to)
{
    QList<QPointF> steps;
    QPointF at = from;
    // The cap only bounds the loop: each pass moves a full StepLength toward the goal until less
    // than that remains, then takes the short last step and stops.
    for (int i = 0; i < 100000; ++i) {
        const QPointF d = to - at;
        // Nothing is left to go: from a point to itself there are no steps, so such a run is
        // always clear.
        if (qAbs(d.x()) < 1e-11 && qAbs(d.y()) < 1e-11)
            break;
        const double distance = qSqrt(d.y() * d.y() + d.x() * d.x());
        const double heading = qAtan2(d.y(), d.x());
        const double length = qMin(distance, ArenaRobot::StepLength);
        at += QPointF(qCos(heading) * length, qSin(heading) * length);
        steps << at;
        if (length < ArenaRobot::StepLength)
            break;
    }
    return steps;
}

bool RoutePlanner::runsClear(const ArenaRobot *robot, const QPointF &from, const QPointF &to) const
{
    const QList<QPointF> steps = stepsOf(from, to);
    for (const QPointF &step : steps) {
        if (!standsFree(robot, step))
            return false;
    }
    return true;
}

bool RoutePlanner::groupRunsClear(const QList<const ArenaRobot *> &robots,
                                  const QList<QPointF> &from, const QList<QPointF> &to) const
{
    QList<QList<QPointF>> ways;
    qsizetype longest = 0;
    for (qsizetype i = 0; i < robots.size(); ++i) {
        // Each way begins with the robot's current place, so index t is where it stands after t
        // steps.
        ways << (QList<QPointF>{from[i]} + stepsOf(from[i], to[i]));
        longest = qMax(longest, ways.last().size());
    }
    const auto place = [&](qsizetype robot, qsizetype tick) {
        const QList<QPointF> &way = ways[robot];
        // A robot that has arrived stays on its last point while longer ways go on.
        return way[qMin(tick, way.size() - 1)];
    };
    // Tick 0 is where the robots stand now and is not checked.
    for (qsizetype tick = 1; tick < longest; ++tick) {
        for (qsizetype i = 0; i < robots.size(); ++i) {
            const QPointF here = place(i, tick);
            if (!wallFree(here, ArenaRobot::Radius + 1.0))
                return false;
            // Robots outside the group stand still.
            for (const ArenaRobot *other : arena->robots()) {
                if (!robots.contains(other) &&
                    QLineF(other->pos(), here).length() < RobotReach + 1.0)
                    return false;
            }
            for (qsizetype j = 0; j < robots.size(); ++j) {
                if (j == i)
                    continue;
                // Testing the other robot at both its previous and its current place covers either
                // order within the tick: if i steps first, j is still at tick - 1; if j steps
                // first, it is already at tick.
                for (qsizetype theirs : {tick - 1, tick}) {
                    if (QLineF(place(j, theirs), here).length() < RobotReach + 1.0)
                        return false;
                }
            }
        }
    }
    return true;
}

QPointF RoutePlanner::cellCentre(int column, int row) const
{
    return origin + QPointF((column + 0.5) * cell, (row + 0.5) * cell);
}

bool RoutePlanner::cellFree(const ArenaRobot *robot, int column, int row)
{
    // Row-major, the same key that cellOf and centreOf use in findRoute.
    const int key = row * cells + column;
    auto it = wallFreeCells.find(key);
    if (it == wallFreeCells.end())
        it = wallFreeCells.insert(key,
                                  wallFree(cellCentre(column, row), ArenaRobot::Radius + GridRoom));
    // Cached wall clearance still needs the robot test, since other robots may stand elsewhere at
    // the next search.
    return it.value() && standsFree(robot, cellCentre(column, row), GridRoom);
}

QList<QPointF> RoutePlanner::route(const ArenaRobot *robot, const QPointF &goal,
                                   Obstacles obstacles)
{
    robotsBlock = obstacles == Obstacles::WallsAndRobots;
    const QList<QPointF> way = findRoute(robot, goal);
    // Back to the default, so later standsFree and runsClear calls count the robots again.
    robotsBlock = true;
    return way;
}

QList<QPointF> RoutePlanner::findRoute(const ArenaRobot *robot, const QPointF &goal)
{
    const QPointF start = robot->pos();
    // A clear straight run needs no grid: the way is the goal alone.
    if (runsClear(robot, start, goal))
        return {goal};

    const auto cellOf = [this](const QPointF &p) {
        // Points off the grid clamp to its edge cells.
        const int column = qBound(0, int((p.x() - origin.x()) / cell), cells - 1);
        const int row = qBound(0, int((p.y() - origin.y()) / cell), cells - 1);
        return row * cells + column;
    };
    const int count = cells * cells;
    // 1e300 marks a cell not yet reached.
    std::vector<double> cost(size_t(count), 1e300);
    std::vector<int> previous(size_t(count), -1);
    std::vector<char> done(size_t(count), 0);
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const auto centreOf = [this](int key) { return cellCentre(key % cells, key / cells); };
    // The straight distance to the goal, which no way across the grid can beat, as the A*
    // estimate.
    const auto estimate = [&](int key) { return QLineF(centreOf(key), goal).length(); };

    // The grid keeps its room from everything; the start and the goal may
    // stand closer to a wall or a robot. They join the grid by straight runs
    // from and to the grid points near them.
    const int reach = 8;
    const int startKey = cellOf(start);
    // Every free cell within 8 cells of the start whose landed centre the robot can reach straight
    // on becomes an entry, costed by that straight distance.
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const int c = startKey % cells + dx;
            const int r = startKey / cells + dy;
            if (c < 0 || r < 0 || c >= cells || r >= cells || !cellFree(robot, c, r))
                continue;
            const int key = r * cells + c;
            const QPointF point = landing(centreOf(key));
            if (!runsClear(robot, start, point))
                continue;
            cost[size_t(key)] = QLineF(start, point).length();
            open.push({cost[size_t(key)] + estimate(key), key});
        }
    }
    int last = -1;
    while (!open.empty()) {
        const int key = open.top().second;
        open.pop();
        // A cell can be pushed several times as its cost falls; only the first, cheapest entry is
        // expanded.
        if (done[size_t(key)])
            continue;
        done[size_t(key)] = 1;
        // The search ends at the first expanded cell within reach * cell of the goal (200 units
        // with 25-unit cells) from which a straight run to the goal is clear.
        if (estimate(key) <= reach * cell && runsClear(robot, landing(centreOf(key)), goal)) {
            last = key;
            break;
        }
        const int column = key % cells;
        const int row = key / cells;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int c = column + dx;
                const int r = row + dy;
                if ((dx == 0 && dy == 0) || c < 0 || r < 0 || c >= cells || r >= cells)
                    continue;
                const int next = r * cells + c;
                if (done[size_t(next)] || !cellFree(robot, c, r))
                    continue;
                // 25 units across a side, about 35.4 diagonally at 25-unit cells.
                const double step = cell * ((dx != 0 && dy != 0) ? M_SQRT2 : 1.0);
                if (cost[size_t(key)] + step < cost[size_t(next)]) {
                    cost[size_t(next)] = cost[size_t(key)] + step;
                    previous[size_t(next)] = key;
                    open.push({cost[size_t(next)] + estimate(next), next});
                }
            }
        }
    }
    if (last < 0)
        return {};

    QList<QPointF> path{goal};
    // The start cells keep previous at -1, which ends the walk back.
    for (int key = last; key != -1; key = previous[size_t(key)])
        path.prepend(landing(centreOf(key)));

    // Straight runs as long as they stay clear: from each point on along the
    // path for as long as the robot would reach the next point without
    // touching anything.
    QList<QPointF> way;
    QPointF at = start;
    qsizetype next = 0;
    while (next < path.size()) {
        // One before next, so that reach < next means not even path[next] can be reached from
        // here; if path[next] and path[next + 1] run clear but path[next + 2] does not, the way
        // gets path[next + 1].
        qsizetype reach = next - 1;
        while (reach + 1 < path.size() && runsClear(robot, at, path[reach + 1]))
            ++reach;
        if (reach < next)
            return {};
        way << path[reach];
        at = path[reach];
        next = reach + 1;
    }
    return way;
}
