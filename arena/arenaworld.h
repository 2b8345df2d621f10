#ifndef ARENAWORLD_H
#define ARENAWORLD_H

#include <QList>

class ArenaRobot;
class QPointF;
class QPolygonF;

// What the arena's items need of the world they stand in: its walls and its
// robots. The arena hands itself over as this to every robot's step and every
// target's check, and tests a new group's places against it, so that no item
// reaches up to the scene that holds it. The benchmark's and the tests'
// reference arena, which asks the toolkit about the map by shape, is one too.
class ArenaWorld
{
public:
    virtual ~ArenaWorld() = default;

    // Whether a disc, in the arena's coordinates, overlaps a wall.
    virtual bool discHitsWall(const QPointF &centre, double radius) const = 0;
    // Whether a polygon, in the arena's coordinates, overlaps a wall.
    virtual bool polygonHitsWall(const QPolygonF &polygon) const = 0;
    // The arena's robots, in creation order.
    virtual const QList<ArenaRobot *> &robots() const = 0;

protected:
    ArenaWorld() = default;
    ArenaWorld(const ArenaWorld &) = default;
    ArenaWorld &operator=(const ArenaWorld &) = default;
};

#endif
