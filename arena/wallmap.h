#ifndef WALLMAP_H
#define WALLMAP_H

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QVarLengthArray>

#include <vector>

// The walls of an arena: the opaque pixels of its map picture as they lie in
// the scene once the picture is scaled to the arena's side with nearest-pixel
// sampling (QPixmap::scaledToHeight with Qt::FastTransformation) and placed
// with its top-left corner at (-side/2, -side/2).
//
// The walls are kept at the picture's own resolution together with the index
// mapping that Qt's scaling uses, so a 5000-unit arena holds a few kilobytes
// instead of a scaled pixmap of 100 MB, and a robot's step looks only at the
// few pixels under it. The answers are those of the scaled pixmap item's
// default mask shape tested with QPainterPath::intersects, down to how Qt
// cuts curves into straight pieces for that test; they can differ only where
// a shape just touches a wall (touching counts as a hit here).
//
// Why exactly and not nearly: where a robot stops against a wall, and where a
// target group may be placed, is the study's data. A step blocked one pixel
// early or late changes the logged path, the group's place draws further
// random numbers and shifts every later draw, and the replay of a log would no
// longer follow it. The walls must answer as the picture's mask does, pixel
// for pixel.
//
// Local coordinates are those of the scaled picture: (0, 0) is its top-left
// corner and one unit is one scaled pixel; a scene point p is p - origin().
class WallMap
{
public:
    WallMap();
    // Needs a QGuiApplication (the outline is made through QPixmap).
    WallMap(const QImage &picture, double arenaSize);

    bool isEmpty() const;

    // A disc of the given radius, outlined as QPainterPath::addEllipse does
    // (the robot's collision shape), overlaps a wall pixel.
    bool discHitsWall(const QPointF &centre, double radius) const;
    // A polygon in scene coordinates overlaps a wall pixel.
    bool polygonHitsWall(const QPolygonF &polygon) const;
    bool containsWall(const QPointF &point) const;

    QPointF origin() const { return topLeft; }
    // The size of the scaled picture.
    QSize scaledSize() const { return QSize(columns.scaledLength, rows.scaledLength); }
    bool localPathHitsWall(const QPainterPath &path) const;
    bool localContainsWall(const QPointF &point) const;
    // The outline of all wall pixels in local coordinates: the scaled pixmap
    // item's mask shape, with the same loops starting at the same points
    // (that one has more points along its straight edges).
    const QPainterPath &outline() const { return wallOutline; }

    // The memory the walls occupy, for comparing with the scaled pixmap.
    qsizetype bytesUsed() const;

    // How Qt's nearest-pixel scaling samples one axis: scaled pixel i shows
    // source pixel sourceIndex(i). Pixels from sampledLength() on are left
    // transparent.
    class Axis
    {
    public:
        Axis() = default;
        Axis(int sourceLength, double factor, int scaledLength);

        int sourceIndex(int scaledPixel) const
        {
            return int((base + step * quint32(scaledPixel)) >> 16);
        }
        int sampledLength() const { return sampled; }
        // The first scaled pixel that shows the source pixel, or a later one.
        int edge(int sourcePixel) const { return edges[sourcePixel]; }

        int sourceLength = 0;
        int scaledLength = 0;

    private:
        friend class WallMap;
        int sampled = 0;
        quint32 base = 0;
        quint32 step = 0;
        std::vector<int> edges;
    };

    const Axis &columnAxis() const { return columns; }
    const Axis &rowAxis() const { return rows; }

private:
    // A convex shape prepared for the row-by-row test: its outline split into
    // a left and a right chain, each running down in y.
    struct Probe
    {
        QRectF bounds;
        QPointF leftmost, rightmost;
        QVarLengthArray<QPointF, 8> left, right;

        bool build(const QPointF *points, int count);
        double minX(double y0, double y1) const;
        double maxX(double y0, double y1) const;
    };

    // The probe's points plus offset are local coordinates. A shape with
    // curves is also given as its path (local minus offset), since Qt counts
    // a wall whose outline starts inside the true curve but outside the
    // flattened one.
    bool probeHits(const Probe &probe, const QPointF &offset, const QPainterPath *curve) const;
    bool rowHasWall(int row, int firstColumn, int lastColumn) const;
    bool pathFallback(const QPainterPath &path) const;

    QPointF topLeft;
    Axis columns, rows;
    int wordsPerRow = 0;
    std::vector<quint64> bits;
    QPainterPath wallOutline;
    std::vector<QPointF> outlineStarts;
    bool anyWall = false;

    // The last disc asked about, prepared once: robots all share a radius.
    mutable double discRadius = -1;
    mutable QPainterPath discPath;
    mutable Probe discProbe;
    mutable bool discConvex = false;
    // The last shape asked about through localPathHitsWall, about its first
    // point.
    mutable QPainterPath shapePath;
    mutable Probe shapeProbe;
    mutable bool shapeConvex = false;
    mutable bool shapeCurved = false;
};

#endif
