/*
 * Places a target group: its linked targets Spacing apart to the left of and above the anchor,
 * random anchors and orders from the run's generator, and the edge shift for drawn anchors.
 */
#include "targetlayout.h"

#include "base/studyrandom.h"

QList<QPointF> TargetLayout::linkedPositions(const QPointF &anchor, int order)
{
    const double x = anchor.x();
    const double y = anchor.y();
    switch (order) {
    case 2:
        return {QPointF(x - Spacing, y)};
    case 3:
        // With the anchor at (1000, 1000), order 3 gives (750, 1000) and (875, 750).
        return {QPointF(x - Spacing, y), QPointF(x - Spacing / 2, y - Spacing)};
    case 4:
        return {QPointF(x - Spacing, y), QPointF(x, y - Spacing),
                QPointF(x - Spacing, y - Spacing)};
    default:
        return {};
    }
}

QPointF TargetLayout::randomPosition(double arenaSize)
{
    // Each coordinate scales a draw by Max onto the range from -size/2 to size/2, and x is drawn
    // before y.
    const double x = StudyRandom::next() / double(StudyRandom::Max) * arenaSize - 0.5 * arenaSize;
    const double y = StudyRandom::next() / double(StudyRandom::Max) * arenaSize - 0.5 * arenaSize;
    return QPointF(x, y);
}

int TargetLayout::randomOrder()
{
    return StudyRandom::choose(4) + 1;
}

QPointF TargetLayout::shiftedFromEdges(const QPointF &anchor)
{
    QPointF shifted = anchor;
    // One shift, not a clamp: x = 100 becomes 400, but x = -2000 becomes -1700.
    if (shifted.x() < EdgeMargin)
        shifted.setX(shifted.x() + EdgeMargin);
    if (shifted.y() < EdgeMargin)
        shifted.setY(shifted.y() + EdgeMargin);
    return shifted;
}
