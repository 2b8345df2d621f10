/*
 * Moves a disc-shaped robot toward its destination, one step per call from the world's clock. A
 * step that overlaps a wall or another robot is reverted, and the robot and its group mates stop.
 * Starting or stopping changes the bounding rect, which covers the line drawn to the destination,
 * so each such change announces a geometry change first. The selection ring is redrawn on mouse
 * press and release.
 */
#include "arenarobot.h"

#include "arena/arenaworld.h"

#include <QPainter>
#include <QtMath>

namespace {
// Positions are compared with a tolerance because the last step of a journey,
// computed through the heading's sine and cosine, can land a rounding error
// away from the destination.
constexpr double ArrivalTolerance = 1e-11;
} // namespace

ArenaRobot::ArenaRobot(const QColor &color, const QString &name) : fillColor(color), robotName(name)
{
    setFlag(ItemIsSelectable);
    // Drawn above items left at the default z value of 0.
    setZValue(1.0);
}

void ArenaRobot::setDestination(const QPointF &point)
{
    // The bounding rect depends on the destination and on moving, so the scene must hear of the
    // change before it happens.
    prepareGeometryChange();
    destinationPoint = point;
    moving = true;
}

void ArenaRobot::stop()
{
    prepareGeometryChange();
    moving = false;
}

void ArenaRobot::addGroupMember(ArenaRobot *robot)
{
    groupMates.append(robot);
}

void ArenaRobot::clearGroup()
{
    groupMates.clear();
}

bool ArenaRobot::atDestination() const
{
    const QPointF position = pos();
    return qAbs(position.x() - destinationPoint.x()) < ArrivalTolerance &&
           qAbs(position.y() - destinationPoint.y()) < ArrivalTolerance;
}

void ArenaRobot::step(const ArenaWorld &world)
{
    if (!moving)
        return;
    if (!atDestination()) {
        const QPointF d = destinationPoint - pos();
        const double distance = qSqrt(d.y() * d.y() + d.x() * d.x());
        const double heading = qAtan2(d.y(), d.x());
        // A far destination is approached 50 units at a time. For example, from (0,0) to (60,80)
        // the distance is 100, so this step lands at (30,40) and the next one reaches the
        // destination.
        const double length = distance > StepLength ? StepLength : distance;
        const QPointF step(qCos(heading) * length, qSin(heading) * length);
        setPos(pos() + step);
        // A blocked step is undone and the whole commanded group halts where it stands; moving
        // turns false, which shrinks the bounding rect.
        if (isBlocked(world)) {
            prepareGeometryChange();
            setPos(pos() - step);
            moving = false;
            for (ArenaRobot *mate : std::as_const(groupMates))
                mate->stop();
        }
    }
    if (moving && atDestination())
        moving = false;
}

bool ArenaRobot::isBlocked(const ArenaWorld &world) const
{
    // Targets never block; walls and robots are answered without building
    // any shapes.
    const QPointF centre = pos();
    if (world.discHitsWall(centre, Radius))
        return true;
    QGraphicsScene *scene = this->scene();
    const double reach = 2 * Radius;
    for (const ArenaRobot *other : world.robots()) {
        if (other == this || other->scene() != scene)
            continue;
        const QPointF d = other->pos() - centre;
        // Squared distances avoid a root: centres closer than 100 units (two radii) overlap, while
        // discs just touching at 100 do not block.
        if (d.x() * d.x() + d.y() * d.y() < reach * reach)
            return true;
    }
    return false;
}

QRectF ArenaRobot::boundingRect() const
{
    const double extent = Radius + RingMargin;
    if (!moving)
        return QRectF(-extent, -extent, 2 * extent, 2 * extent);
    // While moving, the heading line to the destination is drawn too.
    const QPointF d = destinationPoint - pos();
    // For example, an extent of 52 and a destination offset of (200, -10) give the rect from (-52,
    // -52) to (200, 52).
    const double left = qMin(d.x(), -extent);
    const double top = qMin(d.y(), -extent);
    const double right = qMax(d.x(), extent);
    const double bottom = qMax(d.y(), extent);
    return QRectF(left, top, right - left, bottom - top);
}

QPainterPath ArenaRobot::shape() const
{
    QPainterPath path;
    path.addEllipse(QRectF(-Radius, -Radius, 2 * Radius, 2 * Radius));
    return path;
}

void ArenaRobot::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(QPen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(QBrush(fillColor, Qt::SolidPattern));
    // Whole-unit rectangles: the disc and its ring are drawn as integer
    // ellipses.
    const int disc = int(Radius);
    painter->drawEllipse(QRect(-disc, -disc, 2 * disc, 2 * disc));
    if (isSelected()) {
        const int ring = int(Radius + RingMargin);
        painter->setPen(QPen(Qt::red, 0));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QRect(-ring, -ring, 2 * ring, 2 * ring));
    }
    if (moving) {
        painter->setPen(QPen(Qt::gray, 0));
        painter->setBrush(Qt::gray);
        painter->drawLine(QPointF(0, 0), destinationPoint - pos());
    }
}

void ArenaRobot::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Schedules a repaint so that the selection ring follows the selection the default handler
    // changes.
    update();
    QGraphicsItem::mousePressEvent(event);
}

void ArenaRobot::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    update();
    QGraphicsItem::mouseReleaseEvent(event);
}
