#pragma once

#include <QImage>
#include <QPointF>
#include <QPolygonF>

// The walls of an arena: the opaque pixels of its map picture as they lie in
// the scene once the picture is scaled to the arena's side with nearest-pixel
// sampling. Kept at the picture's own resolution, so that a 5000-unit arena
// holds a few kilobytes instead of a scaled pixmap of 100 MB, and so that a
// robot's step tests only the few pixels under it.
class WallMap
{
public:
    WallMap();
    WallMap(const QImage &picture, double arenaSize);

    bool isEmpty() const;

    // A disc overlaps a wall pixel, the disc outlined as a painter path
    // ellipse is (the robot's collision shape).
    bool discHitsWall(const QPointF &centre, double radius) const;
    // A convex polygon in scene coordinates overlaps a wall pixel.
    bool polygonHitsWall(const QPolygonF &polygon) const;
    bool containsWall(const QPointF &point) const;

private:
    bool empty = true;
};
