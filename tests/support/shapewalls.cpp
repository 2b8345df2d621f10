#include "shapewalls.h"

#include "arena/arenamapitem.h"
#include "arena/arenarobot.h"

#include <QGraphicsItem>
#include <QGraphicsPixmapItem>
#include <QPainter>

namespace {

// An item that collides with exactly the path it is given, as the robots and
// the goal targets do with their shapes.
class ProbeItem : public QGraphicsItem
{
public:
    void setShape(const QPainterPath &path)
    {
        prepareGeometryChange();
        outline = path;
    }
    QRectF boundingRect() const override { return outline.controlPointRect(); }
    QPainterPath shape() const override { return outline; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

private:
    QPainterPath outline;
};

} // namespace

ShapeWalls::ShapeWalls(const QString &mapName, double arenaSize)
    : ShapeWalls(ArenaMapItem::loadPicture(mapName), arenaSize)
{
}

ShapeWalls::ShapeWalls(const QPixmap &picture, double arenaSize)
{
    arena.setSceneRect(-0.5 * arenaSize, -0.5 * arenaSize, arenaSize, arenaSize);
    // A name that names no picture still gets its (empty) pixmap item.
    map = new QGraphicsPixmapItem(
        picture.isNull() ? QPixmap()
                         : picture.scaledToHeight(int(arenaSize), Qt::FastTransformation));
    map->setPos(-0.5 * arenaSize, -0.5 * arenaSize);
    arena.addItem(map);
    probe = new ProbeItem;
    arena.addItem(probe);
}

ShapeWalls::~ShapeWalls() = default;

void ShapeWalls::addRobot(ArenaRobot *robot)
{
    arena.addItem(robot);
    robotList << robot;
}

bool ShapeWalls::discHitsWall(const QPointF &centre, double radius) const
{
    QPainterPath disc;
    disc.addEllipse(QRectF(-radius, -radius, 2 * radius, 2 * radius));
    return probeHitsWall(disc, centre);
}

bool ShapeWalls::polygonHitsWall(const QPolygonF &polygon) const
{
    // The polygon in the probe's own coordinates around its centre, as a
    // target's triangle lies around the target's position.
    const QPointF position = polygon.boundingRect().center();
    QPainterPath path;
    path.addPolygon(polygon.translated(-position));
    path.closeSubpath();
    return probeHitsWall(path, position);
}

bool ShapeWalls::probeHitsWall(const QPainterPath &shape, const QPointF &position) const
{
    auto *item = static_cast<ProbeItem *>(probe);
    item->setShape(shape);
    item->setPos(position);
    const QList<QGraphicsItem *> hits = arena.collidingItems(item, Qt::IntersectsItemShape);
    for (const QGraphicsItem *hit : hits)
        if (hit->type() == QGraphicsPixmapItem::Type)
            return true;
    return false;
}
