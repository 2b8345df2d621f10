/*
 * Holds a goal target's occupancy check, its geometry and its drawing. A target stands at a random
 * or given point. The arena's clock calls check(), which sets occupied from a
 * disc-against-triangle test for each robot in the target's scene, and sets achieved for an anchor
 * only when it and all of its linked targets are occupied. addLinkedTarget() appends to the list
 * that the destructor deletes, boundingRect() widens to cover and paint() draws lines to.
 */
#include "goaltarget.h"

#include "arena/arenarobot.h"
#include "arena/arenaworld.h"
#include "arena/targetlayout.h"

#include <QGraphicsScene>
#include <QPainter>

GoalTarget::GoalTarget(double arenaSize)
{
    setPos(TargetLayout::randomPosition(arenaSize));
}

GoalTarget::GoalTarget(const QPointF &position)
{
    setPos(position);
}

GoalTarget::~GoalTarget()
{
    // The target leaves its scene before its linked targets are deleted, and each of them in turn
    // leaves its own scene in its destructor.
    if (QGraphicsScene *scene = this->scene()) {
        scene->removeItem(this);
        qDeleteAll(linkedList);
    }
}

void GoalTarget::addLinkedTarget(GoalTarget *target)
{
    linkedList.append(target);
    // boundingRect() reaches out to every linked target's centre, so the scene is told that the
    // geometry changes.
    prepareGeometryChange();
}

void GoalTarget::check(const ArenaWorld &world)
{
    const bool wasOccupied = occupied;
    occupied = robotOverlaps(world);
    // The fill colour depends on occupancy, so the target is repainted only when that changes.
    if (occupied != wasOccupied)
        update();
    // An unoccupied target is never achieved, whatever its linked targets show.
    if (!occupied) {
        wasAchieved = false;
        return;
    }
    wasAchieved = true;
    // A target with no links is achieved as soon as it is occupied; in a group of order 3 with one
    // linked target empty, it stays unachieved.
    for (const GoalTarget *target : std::as_const(linkedList)) {
        if (!target->occupied) {
            wasAchieved = false;
            break;
        }
    }
}

bool GoalTarget::robotOverlaps(const ArenaWorld &world) const
{
    // Only robots count, and the walls a target was placed clear of never
    // move, so the check asks about the world's few robots and nothing else.
    QGraphicsScene *scene = this->scene();
    const QPointF centre = pos();
    for (const ArenaRobot *robot : world.robots()) {
        // Robots of the world that are in another scene, or in none, are ignored. The offset from
        // the target's position serves as item coordinates, which holds while the target is
        // neither rotated nor scaled.
        if (robot->scene() == scene &&
            discOverlapsTriangle(robot->pos() - centre, ArenaRobot::Radius))
            return true;
    }
    return false;
}

bool GoalTarget::hitsWall(const ArenaWorld &world) const
{
    // The shape is mapped into scene coordinates and flattened to one polygon for the world's wall
    // test.
    return world.polygonHitsWall(mapToScene(shape()).toFillPolygon());
}

namespace {

// The triangle's corners, around the target's position: bottom left, bottom
// right and apex.
constexpr QPointF BottomLeft(-GoalTarget::HalfSize, GoalTarget::HalfSize);
constexpr QPointF BottomRight(GoalTarget::HalfSize, GoalTarget::HalfSize);
constexpr QPointF Apex(0, -GoalTarget::HalfSize);

// Projects p onto the segment and clamps the projection to its ends. A segment of zero length
// gives t = 0, the distance to a. Example: p = (0, 10), a = (-50, 0), b = (50, 0) gives t = 5000 /
// 10000 = 0.5, nearest (0, 0), distance 10.
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const QPointF ap = p - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    double t = lengthSquared > 0 ? QPointF::dotProduct(ap, ab) / lengthSquared : 0;
    t = qBound(0.0, t, 1.0);
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

// Which side of the line through a and b the point lies on.
double side(const QPointF &p, const QPointF &a, const QPointF &b)
{
    // This is the cross product of ab and ap: zero on the line, with opposite signs on the two
    // sides.
    return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
}

} // namespace

QPolygonF GoalTarget::triangle()
{
    // The first corner is repeated, so the polygon is closed.
    return QPolygonF({BottomLeft, BottomRight, Apex, BottomLeft});
}

bool GoalTarget::discOverlapsTriangle(const QPointF &centre, double radius)
{
    const QPointF a = BottomLeft;
    const QPointF b = BottomRight;
    const QPointF c = Apex;
    // Cheap rejection: outside the triangle's square widened by the radius.
    if (centre.x() <= -HalfSize - radius || centre.x() >= HalfSize + radius ||
        centre.y() <= -HalfSize - radius || centre.y() >= HalfSize + radius)
        return false;
    const double s1 = side(centre, a, b);
    const double s2 = side(centre, b, c);
    const double s3 = side(centre, c, a);
    // Both sign cases are accepted, so the winding of the corners does not matter; a centre
    // exactly on an edge counts as inside.
    const bool inside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    if (inside)
        return true;
    // An outside centre overlaps only when it is strictly nearer than the radius to an edge.
    // Example: centre (0, 75) with radius 30 lies 25 below the bottom edge at y = 50, so it
    // overlaps.
    return distanceToSegment(centre, a, b) < radius || distanceToSegment(centre, b, c) < radius ||
           distanceToSegment(centre, c, a) < radius;
}

QRectF GoalTarget::boundingRect() const
{
    // A margin of 2 units is kept on every side of the triangle.
    double left = -HalfSize - 2;
    double top = -HalfSize - 2;
    double right = HalfSize + 2;
    double bottom = HalfSize + 2;
    // The lines to the linked targets' centres are drawn too.
    for (const GoalTarget *target : linkedList) {
        // The linked target's scene position is converted into this item's coordinates, in which
        // the line is drawn.
        const QPointF p = mapFromScene(target->pos());
        right = qMax(right, p.x());
        left = qMin(left, p.x());
        bottom = qMax(bottom, p.y());
        top = qMin(top, p.y());
    }
    return QRectF(left, top, right - left, bottom - top);
}

QPainterPath GoalTarget::shape() const
{
    QPainterPath path;
    path.addPolygon(triangle());
    return path;
}

void GoalTarget::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // A pen width of 0 is Qt's cosmetic pen, one pixel wide at any scale. The fill is grey while
    // the target is occupied and white otherwise.
    const QPen pen(QBrush(QColor(QStringLiteral("grey"))), 0, Qt::SolidLine, Qt::SquareCap,
                   Qt::BevelJoin);
    painter->setPen(pen);
    painter->setBrush(QBrush(occupied ? Qt::gray : Qt::white, Qt::SolidPattern));
    painter->drawPath(shape());
    for (const GoalTarget *target : std::as_const(linkedList))
        painter->drawLine(QPointF(0, 0), mapFromScene(target->pos()));
}
