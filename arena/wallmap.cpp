#include "wallmap.h"

WallMap::WallMap() = default;

WallMap::WallMap(const QImage &picture, double arenaSize)
{
    Q_UNUSED(picture);
    Q_UNUSED(arenaSize);
}

bool WallMap::isEmpty() const
{
    return empty;
}

bool WallMap::discHitsWall(const QPointF &centre, double radius) const
{
    Q_UNUSED(centre);
    Q_UNUSED(radius);
    return false;
}

bool WallMap::polygonHitsWall(const QPolygonF &polygon) const
{
    Q_UNUSED(polygon);
    return false;
}

bool WallMap::containsWall(const QPointF &point) const
{
    Q_UNUSED(point);
    return false;
}
