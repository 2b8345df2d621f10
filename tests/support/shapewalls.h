#ifndef SHAPEWALLS_H
#define SHAPEWALLS_H

#include <QGraphicsScene>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

class QGraphicsItem;
class QPixmap;
class QGraphicsPixmapItem;

// The straightforward wall test, kept as the reference that WallMap must
// agree with: the picture scaled to the arena's side as a pixmap item with
// its default mask shape, and a probe item of the asked shape placed in the
// same scene and tested with collidingItems(Qt::IntersectsItemShape). Holds
// the whole scaled pixmap (100 MB at 5000 units).
class ShapeWalls
{
public:
    ShapeWalls(const QString &mapName, double arenaSize);
    ShapeWalls(const QPixmap &picture, double arenaSize);
    ~ShapeWalls();

    bool discHitsWall(const QPointF &centre, double radius);
    bool polygonHitsWall(const QPolygonF &polygon);
    QGraphicsPixmapItem *mapItem() const { return map; }
    QGraphicsScene &scene() { return arena; }

private:
    bool probeHitsWall(const QPainterPath &shape, const QPointF &position);

    QGraphicsScene arena;
    QGraphicsPixmapItem *map = nullptr;
    QGraphicsItem *probe = nullptr;
};

#endif
