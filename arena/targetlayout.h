#ifndef TARGETLAYOUT_H
#define TARGETLAYOUT_H

#include <QList>
#include <QPointF>

// Where the targets of a group stand relative to its anchor, and where a
// randomly drawn anchor ends up; plain arithmetic, shared by the scene and
// its tests.
namespace TargetLayout {

// Distance between neighbouring targets of a group.
constexpr double Spacing = 250.0;
// Anchors drawn closer than this to the left or top (in scene coordinates)
// are moved this far to the right or down.
constexpr double EdgeMargin = 300.0;

// The linked targets of a group of the given order, in the order they are
// created, linked and logged; none for orders other than 2, 3 and 4.
QList<QPointF> linkedPositions(const QPointF &anchor, int order);

// A random anchor position in the square of side arenaSize centred on the
// origin, drawn from the run's generator, x first.
QPointF randomPosition(double arenaSize);

// The order of a group whose order is left to chance (the test's groups and
// every replacement): one draw from the run's generator, 1 to 4 alike.
int randomOrder();

// The anchor moved away from the left and then the top edge.
QPointF shiftedFromEdges(const QPointF &anchor);

} // namespace TargetLayout

#endif
