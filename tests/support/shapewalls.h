#ifndef SHAPEWALLS_H
#define SHAPEWALLS_H

#include "arena/arenaworld.h"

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
//
// It is a world for the arena's items too: robots added to it stand in its
// scene, and its walls are answered the toolkit's way.
class ShapeWalls : public ArenaWorld
{
public:
    ShapeWalls(const QString &mapName, double arenaSize);
    ShapeWalls(const QPixmap &picture, double arenaSize);
    ~ShapeWalls() override;

    bool discHitsWall(const QPointF &centre, double radius) const override;
    bool polygonHitsWall(const QPolygonF &polygon) const override;
    const QList<ArenaRobot *> &robots() const override { return robotList; }
    // Puts the robot into the scene, as the last of the world's robots.
    void addRobot(ArenaRobot *robot);
    QGraphicsPixmapItem *mapItem() const { return map; }
    QGraphicsScene &scene() { return arena; }

private:
    bool probeHitsWall(const QPainterPath &shape, const QPointF &position) const;

    QGraphicsScene arena;
    QGraphicsPixmapItem *map = nullptr;
    QGraphicsItem *probe = nullptr;
    QList<ArenaRobot *> robotList;
};

#endif
