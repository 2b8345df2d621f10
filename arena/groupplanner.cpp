/*
 * Turns a click and the selected robots' positions into destinations. For a formation,
 * formationSlots() gives the places and assignSlots() tries every ordering from permutations() for
 * the least total travel. With four robots that is 24 orderings. A translation shifts every
 * position by the same offset. Only positionsOf() and setGroupLinks() touch robots.
 */
#include "groupplanner.h"

#include "arena/arenarobot.h"

#include <QLineF>
#include <QtMath>

QList<QPointF> GroupPlanner::formationSlots(const QPointF &click, int n)
{
    const double cx = click.x();
    const double cy = click.y();
    const double d = FormationSpacing;
    switch (n) {
    case 0:
        return {};
    case 1:
        return {click};
    case 2:
        // Example with click (0, 0) and n = 3: (125, 125), (-125, 125), (0, -125), which is two
        // places on the row y + d and one at y − d.
        return {QPointF(cx - d, cy), QPointF(cx + d, cy)};
    case 3:
        return {QPointF(cx + d, cy + d), QPointF(cx - d, cy + d), QPointF(cx, cy - d)};
    case 4:
        return {QPointF(cx + d, cy + d), QPointF(cx - d, cy + d), QPointF(cx - d, cy - d),
                QPointF(cx + d, cy - d)};
    default:
        break;
    }
    // No arena holds more than four robots; should one ever do, the places
    // go round the click with neighbours as far apart as in the square.
    QList<QPointF> places;
    // Neighbours on a circle of radius r lie 2r·sin(π/n) apart, which equals 2d, the side of the
    // square. For n = 4 this gives r = d·√2, the distance to the square's corners.
    const double radius = d / qSin(M_PI / n);
    for (int i = 0; i < n; ++i) {
        const double angle = 2 * M_PI * i / n;
        places << QPointF(cx + radius * qCos(angle), cy + radius * qSin(angle));
    }
    return places;
}

QList<QList<QPointF>> GroupPlanner::permutations(const QList<QPointF> &points)
{
    // A list of zero or one point yields exactly one ordering, the list itself.
    if (points.size() <= 1)
        return {points};
    QList<QPointF> rest = points;
    const QPointF first = rest.takeFirst();
    QList<QList<QPointF>> result;
    for (const QList<QPointF> &ordering : permutations(rest)) {
        // The first point is inserted into every gap of every ordering of the rest, giving n!
        // orderings.
        for (int i = 0; i <= ordering.size(); ++i) {
            QList<QPointF> copy = ordering;
            copy.insert(i, first);
            result << copy;
        }
    }
    return result;
}

double GroupPlanner::assignmentCost(const QList<QPointF> &robotPositions,
                                    const QList<QPointF> &places)
{
    double cost = 0;
    // Only the shorter list's length counts; extra robots or extra places add nothing.
    const qsizetype n = qMin(robotPositions.size(), places.size());
    for (qsizetype i = 0; i < n; ++i)
        cost += QLineF(robotPositions[i], places[i]).length();
    return cost;
}

QList<QPointF> GroupPlanner::assignSlots(const QList<QPointF> &robotPositions,
                                         const QList<QPointF> &places)
{
    // Only a strictly lower cost replaces the best so far.
    double bestCost = assignmentCost(robotPositions, places);
    QList<QPointF> best = places;
    for (const QList<QPointF> &ordering : permutations(places)) {
        const double cost = assignmentCost(robotPositions, ordering);
        if (cost < bestCost) {
            bestCost = cost;
            best = ordering;
        }
    }
    return best;
}

QList<QPointF> GroupPlanner::translateGroup(const QList<QPointF> &robotPositions,
                                            const QPointF &click)
{
    if (robotPositions.isEmpty())
        return {};
    // Among equally near robots, the first one met wins. If every robot is farther than 1000000,
    // the first robot is used.
    double nearestDistance = 1000000;
    QPointF nearest = robotPositions.first();
    for (const QPointF &position : robotPositions) {
        const double distance = QLineF(position, click).length();
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = position;
        }
    }
    // Example: robots at (0, 0) and (100, 0) with a click at (300, 0) give offset (200, 0) and
    // destinations (200, 0) and (300, 0).
    const QPointF offset = click - nearest;
    QList<QPointF> destinations;
    for (const QPointF &position : robotPositions)
        destinations << position + offset;
    return destinations;
}

QList<QPointF> GroupPlanner::positionsOf(const QList<ArenaRobot *> &robots)
{
    QList<QPointF> positions;
    for (const ArenaRobot *robot : robots)
        positions << robot->scenePos();
    return positions;
}

void GroupPlanner::setGroupLinks(const QList<ArenaRobot *> &selection)
{
    // Each group is cleared first, so a robot keeps no links from an earlier command; a lone
    // selected robot ends with an empty group.
    for (ArenaRobot *robot : selection) {
        robot->clearGroup();
        for (ArenaRobot *other : selection) {
            if (other != robot)
                robot->addGroupMember(other);
        }
    }
}
