#ifndef GROUPPLANNER_H
#define GROUPPLANNER_H

#include <QList>
#include <QPointF>

class ArenaRobot;

// Turns one move command for several robots into one destination per robot.
// Everything but reading the robots' positions and setting their group links
// works on plain points (robot positions in selection order): no scene, no
// walls.
namespace GroupPlanner {

// Distance of every formation place from the click along each axis.
constexpr double FormationSpacing = 125.0;

// The places that n robots gather on around a click (movement method 1).
QList<QPointF> formationSlots(const QPointF &click, int n);

// Every ordering of the points, in the order the assignment search meets them:
// for a, b, c that is abc, bac, bca, acb, cab, cba.
QList<QList<QPointF>> permutations(const QList<QPointF> &points);

// Total straight-line travel when robot i goes to place i.
double assignmentCost(const QList<QPointF> &robotPositions, const QList<QPointF> &places);

// The ordering of the places with the least total travel; among equal ones the
// formation order, then the first ordering met, wins.
QList<QPointF> assignSlots(const QList<QPointF> &robotPositions, const QList<QPointF> &places);

// Movement method 2: the robot nearest the click lands on it, the others keep
// their offsets to it.
QList<QPointF> translateGroup(const QList<QPointF> &robotPositions, const QPointF &click);

QList<QPointF> positionsOf(const QList<ArenaRobot *> &robots);

// Tells every robot which others it was commanded with, so that one of them
// running into an obstacle stops the whole group.
void setGroupLinks(const QList<ArenaRobot *> &selection);

} // namespace GroupPlanner

#endif
