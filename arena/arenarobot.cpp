#include "arenarobot.h"

#include "arenaworld.h"

#include <QPainter>
#include <QtMath>

namespace {
// Positions are compared with a tolerance because the last step of a journey,
// computed through the heading's sine and cosine, can land a rounding error
// away from the destination.
constexpr double ArrivalTolerance = 1e-11;
} // namespace

ArenaRobot::ArenaRobot(const QColor &color, const QString &name) : m_color(color), m_name(name)
{
    setFlag(ItemIsSelectable);
    setZValue(1.0);
}

void ArenaRobot::setDestination(const QPointF &point)
{
    prepareGeometryChange();
    m_destination = point;
    m_moving = true;
}

void ArenaRobot::stop()
{
    prepareGeometryChange();
    m_moving = false;
}

void ArenaRobot::addGroupMember(ArenaRobot *robot)
{
    m_group.append(robot);
}

void ArenaRobot::clearGroup()
{
    m_group.clear();
}

bool ArenaRobot::atDestination() const
{
    const QPointF position = pos();
    return qAbs(position.x() - m_destination.x()) < ArrivalTolerance &&
           qAbs(position.y() - m_destination.y()) < ArrivalTolerance;
}

void ArenaRobot::step(const ArenaWorld &world)
{
    if (!m_moving)
        return;
    if (!atDestination()) {
        const QPointF d = m_destination - pos();
        const double distance = qSqrt(d.y() * d.y() + d.x() * d.x());
        const double heading = qAtan2(d.y(), d.x());
        const double length = distance > StepLength ? StepLength : distance;
        const QPointF step(qCos(heading) * length, qSin(heading) * length);
        setPos(pos() + step);
        if (isBlocked(world)) {
            prepareGeometryChange();
            setPos(pos() - step);
            m_moving = false;
            for (ArenaRobot *mate : std::as_const(m_group))
                mate->stop();
        }
    }
    if (m_moving && atDestination())
        m_moving = false;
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
        if (d.x() * d.x() + d.y() * d.y() < reach * reach)
            return true;
    }
    return false;
}

QRectF ArenaRobot::boundingRect() const
{
    const double extent = Radius + RingMargin;
    if (!m_moving)
        return QRectF(-extent, -extent, 2 * extent, 2 * extent);
    // While moving, the heading line to the destination is drawn too.
    const QPointF d = m_destination - pos();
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
    painter->setBrush(QBrush(m_color, Qt::SolidPattern));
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
    if (m_moving) {
        painter->setPen(QPen(Qt::gray, 0));
        painter->setBrush(Qt::gray);
        painter->drawLine(QPointF(0, 0), m_destination - pos());
    }
}

void ArenaRobot::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    update();
    QGraphicsItem::mousePressEvent(event);
}

void ArenaRobot::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    update();
    QGraphicsItem::mouseReleaseEvent(event);
}
