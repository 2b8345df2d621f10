#include "wallmap.h"

#include <QGraphicsPixmapItem>
#include <QPixmap>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// The same closeness test as Qt's path clipper uses for points.
bool samePoint(const QPointF &a, const QPointF &b)
{
    return qAbs(a.x() - b.x()) <= 1e-12 && qAbs(a.y() - b.y()) <= 1e-12;
}

QPointF bezierPoint(const QPointF &p1, const QPointF &p2, const QPointF &p3, const QPointF &p4,
                    double t)
{
    const double m = 1. - t;
    double a = p1.x() * m + p2.x() * t;
    double b = p2.x() * m + p3.x() * t;
    double c = p3.x() * m + p4.x() * t;
    a = a * m + b * t;
    b = b * m + c * t;
    const double x = a * m + b * t;
    a = p1.y() * m + p2.y() * t;
    b = p2.y() * m + p3.y() * t;
    c = p3.y() * m + p4.y() * t;
    a = a * m + b * t;
    b = b * m + c * t;
    const double y = a * m + b * t;
    return QPointF(x, y);
}

bool bezierIsLine(const QPointF &p1, const QPointF &p2, const QPointF &p3, const QPointF &p4)
{
    const bool e12 = samePoint(p1, p2);
    const bool e23 = samePoint(p2, p3);
    const bool e34 = samePoint(p3, p4);
    if (e12 && e23 && e34)
        return true;
    if (samePoint(p1, p4))
        return e12 || e34;
    return (e12 && e34) || (e12 && e23) || (e23 && e34);
}

// Turns a path into the polygon that Qt's path clipper tests it as: curves are
// cut into up to 63 straight pieces, evenly in the curve parameter, the number
// growing with the curve's size. Succeeds only for a path that is one closed
// loop; the points come without the closing repeat.
bool flattenAsClipper(const QPainterPath &path, QVarLengthArray<QPointF, 256> &loop, bool &curved)
{
    QVarLengthArray<QPointF, 256> points;
    QVarLengthArray<QPair<int, int>, 256> segments;
    curved = false;
    int lastMoveTo = 0;
    int last = 0;
    bool hasMoveTo = false;
    int moveTos = 0;
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        int current = points.size();
        const QPointF currentPoint =
            e.type == QPainterPath::CurveToElement ? QPointF(path.elementAt(i + 2)) : QPointF(e);
        if (i > 0 && samePoint(points.at(lastMoveTo), currentPoint))
            current = lastMoveTo;
        else
            points.append(currentPoint);

        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (hasMoveTo && last != lastMoveTo &&
                !samePoint(points.at(last), points.at(lastMoveTo)))
                segments.append({last, lastMoveTo});
            hasMoveTo = true;
            ++moveTos;
            last = lastMoveTo = current;
            break;
        case QPainterPath::LineToElement:
            segments.append({last, current});
            last = current;
            break;
        case QPainterPath::CurveToElement: {
            const QPointF p1 = points.at(last);
            const QPointF p2 = e;
            const QPointF p3 = path.elementAt(i + 1);
            const QPointF p4 = path.elementAt(i + 2);
            if (!bezierIsLine(p1, p2, p3, p4)) {
                curved = true;
                const double width = std::max({p1.x(), p2.x(), p3.x(), p4.x()}) -
                                     std::min({p1.x(), p2.x(), p3.x(), p4.x()});
                const double height = std::max({p1.y(), p2.y(), p3.y(), p4.y()}) -
                                      std::min({p1.y(), p2.y(), p3.y(), p4.y()});
                int pieces = int(qMin<float>(64, std::max(width, height) * (2 * qreal(3.14) / 6)));
                if (pieces < 3)
                    pieces = 3;
                const double step = 1. / (pieces - 1);
                for (int t = 1; t < pieces - 1; ++t) {
                    const int index = points.size();
                    segments.append({last, index});
                    last = index;
                    points.append(bezierPoint(p1, p2, p3, p4, t * step));
                }
            }
            segments.append({last, current});
            last = current;
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    if (hasMoveTo && last != lastMoveTo && !samePoint(points.at(last), points.at(lastMoveTo)))
        segments.append({last, lastMoveTo});

    if (moveTos != 1 || segments.size() < 3)
        return false;
    loop.clear();
    for (int k = 0; k < segments.size(); ++k) {
        const int next = (k + 1) % segments.size();
        if (segments.at(k).second != segments.at(next).first)
            return false;
        const QPointF p = points.at(segments.at(k).first);
        if (loop.isEmpty() || !samePoint(loop.last(), p))
            loop.append(p);
    }
    while (loop.size() > 1 && samePoint(loop.first(), loop.last()))
        loop.removeLast();
    return loop.size() >= 3;
}

} // namespace

WallMap::Axis::Axis(int sourceLength, double factor, int scaledLength)
    : sourceLength(sourceLength), scaledLength(scaledLength)
{
    // Qt scales by painting the picture through a scaling transform; the
    // raster engine then steps through the source in 16.16 fixed point from
    // the centre of the first target pixel, with the step truncated. So the
    // pixels are not all equally wide when the factor is not whole, and the
    // error adds up along the row.
    const double target = sourceLength * factor;
    const double ratio = sourceLength / target;
    step = quint32(int(0x00010000 * ratio));
    base = quint32(qCeil(0.5 * ratio * 65536) - 1);
    sampled = qMin(qRound(target), scaledLength);
    if (sampled > 0 && sourceIndex(sampled - 1) >= sourceLength)
        --sampled;
    edges.assign(size_t(sourceLength) + 1, sampled);
    int source = 0;
    for (int i = 0; i < sampled; ++i) {
        const int index = sourceIndex(i);
        while (source <= index)
            edges[size_t(source++)] = i;
    }
}

WallMap::WallMap() = default;

WallMap::WallMap(const QImage &picture, double arenaSize)
{
    topLeft = QPointF(-0.5 * arenaSize, -0.5 * arenaSize);
    const int side = int(arenaSize);
    if (picture.isNull() || side <= 0)
        return;
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    const double factor = double(side) / height;
    const int scaledWidth = qRound(factor * width);
    columns = Axis(width, factor, scaledWidth);
    rows = Axis(height, factor, qRound(factor * height));

    // A pixmap's mask counts every pixel that is not fully transparent; a
    // picture without an alpha channel is wall all over.
    const bool alpha = picture.hasAlphaChannel();
    wordsPerRow = (width + 63) / 64;
    bits.assign(size_t(wordsPerRow) * height, 0);
    for (int y = 0; y < height; ++y) {
        if (rows.edge(y) == rows.edge(y + 1))
            continue;
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        quint64 *word = bits.data() + size_t(y) * wordsPerRow;
        for (int x = 0; x < width; ++x) {
            if (columns.edge(x) == columns.edge(x + 1))
                continue;
            if (!alpha || qAlpha(line[x]) > 0) {
                word[x >> 6] |= quint64(1) << (x & 63);
                anyWall = true;
            }
        }
    }

    // The scaled picture's mask is this picture's mask with every pixel
    // stretched, so its outline is this picture's outline with the corners
    // moved: same elements, same order, same starting points.
    const QPainterPath small = QGraphicsPixmapItem(QPixmap::fromImage(picture)).shape();
    wallOutline = small;
    for (int i = 0; i < small.elementCount(); ++i) {
        const QPainterPath::Element e = small.elementAt(i);
        const int x = qBound(0, qRound(e.x), width);
        const int y = qBound(0, qRound(e.y), height);
        const double scaledX = x == width ? scaledWidth : columns.edge(x);
        const double scaledY = y == height ? rows.scaledLength : rows.edge(y);
        wallOutline.setElementPositionAt(i, scaledX, scaledY);
        if (e.isMoveTo())
            outlineStarts.emplace_back(scaledX, scaledY);
    }
}

bool WallMap::isEmpty() const
{
    return !anyWall;
}

qsizetype WallMap::bytesUsed() const
{
    return qsizetype(sizeof(WallMap)) + qsizetype(bits.size() * sizeof(quint64)) +
           qsizetype((columns.edges.size() + rows.edges.size()) * sizeof(int)) +
           qsizetype(outlineStarts.size() * sizeof(QPointF)) +
           qsizetype(wallOutline.elementCount()) * qsizetype(sizeof(QPainterPath::Element)) +
           qsizetype(discProbe.left.capacity() + discProbe.right.capacity()) *
               qsizetype(sizeof(QPointF)) +
           qsizetype(discPath.elementCount()) * qsizetype(sizeof(QPainterPath::Element));
}

bool WallMap::containsWall(const QPointF &point) const
{
    return localContainsWall(point - topLeft);
}

bool WallMap::localContainsWall(const QPointF &point) const
{
    if (!anyWall)
        return false;
    // Qt's point-in-path rule: a pixel owns its top and left edges.
    const double fx = std::floor(point.x());
    const double fy = std::floor(point.y());
    if (!(fx >= 0 && fx < columns.sampled && fy >= 0 && fy < rows.sampled))
        return false;
    const int column = columns.sourceIndex(int(fx));
    const int row = rows.sourceIndex(int(fy));
    return (bits[size_t(row) * wordsPerRow + size_t(column >> 6)] >> (column & 63)) & 1;
}

bool WallMap::discHitsWall(const QPointF &centre, double radius) const
{
    if (!anyWall || !(radius > 0))
        return false;
    if (radius != discRadius) {
        discRadius = radius;
        discPath = QPainterPath();
        discPath.addEllipse(QRectF(-radius, -radius, 2 * radius, 2 * radius));
        QVarLengthArray<QPointF, 256> loop;
        bool curved = false;
        discConvex = flattenAsClipper(discPath, loop, curved) &&
                     discProbe.build(loop.constData(), loop.size());
    }
    const QPointF offset = centre - topLeft;
    if (!discConvex)
        return pathFallback(discPath.translated(offset));
    return probeHits(discProbe, offset, &discPath);
}

bool WallMap::polygonHitsWall(const QPolygonF &polygon) const
{
    if (!anyWall || polygon.isEmpty())
        return false;
    QVarLengthArray<QPointF, 16> local;
    for (const QPointF &p : polygon) {
        const QPointF q = p - topLeft;
        if (local.isEmpty() || !samePoint(local.last(), q))
            local.append(q);
    }
    while (local.size() > 1 && samePoint(local.first(), local.last()))
        local.removeLast();
    Probe probe;
    if (probe.build(local.constData(), local.size()))
        return probeHits(probe, QPointF(), nullptr);
    QPainterPath path;
    path.addPolygon(QPolygonF(polygon).translated(-topLeft));
    path.closeSubpath();
    return pathFallback(path);
}

bool WallMap::localPathHitsWall(const QPainterPath &path) const
{
    if (!anyWall || path.isEmpty())
        return false;
    QVarLengthArray<QPointF, 256> loop;
    bool curved = false;
    Probe probe;
    if (flattenAsClipper(path, loop, curved) && probe.build(loop.constData(), loop.size()))
        return probeHits(probe, QPointF(), curved ? &path : nullptr);
    return pathFallback(path);
}

bool WallMap::pathFallback(const QPainterPath &path) const
{
    // Shapes that are not one convex loop are rare here (none of the arena's
    // items has one); they get Qt's own test against the outline.
    return path.intersects(wallOutline);
}

bool WallMap::rowHasWall(int row, int firstColumn, int lastColumn) const
{
    const quint64 *word = bits.data() + size_t(row) * wordsPerRow;
    const int first = firstColumn >> 6;
    const int last = lastColumn >> 6;
    const quint64 firstMask = ~quint64(0) << (firstColumn & 63);
    const quint64 lastMask = ~quint64(0) >> (63 - (lastColumn & 63));
    if (first == last)
        return word[first] & firstMask & lastMask;
    if (word[first] & firstMask)
        return true;
    for (int w = first + 1; w < last; ++w)
        if (word[w])
            return true;
    return word[last] & lastMask;
}

namespace {

// The scaled pixels that a closed interval of local coordinates touches,
// clipped to the sampled part of the axis; false when it touches none.
bool pixelSpan(double from, double to, int sampled, int &first, int &last)
{
    // A pixel is the closed square from i to i + 1, so a boundary that falls
    // on a whole number touches the pixels on both sides.
    const double lo = std::ceil(from) - 1;
    const double hi = std::floor(to);
    if (!(hi >= 0 && lo < sampled && lo <= hi))
        return false;
    first = lo < 0 ? 0 : int(lo);
    last = hi >= sampled ? sampled - 1 : int(hi);
    return first <= last;
}

} // namespace

bool WallMap::probeHits(const Probe &probe, const QPointF &offset, const QPainterPath *curve) const
{
    const double top = probe.bounds.top() + offset.y();
    const double bottom = probe.bounds.bottom() + offset.y();
    int firstY, lastY, firstX, lastX;
    if (!pixelSpan(top, bottom, rows.sampled, firstY, lastY) ||
        !pixelSpan(probe.bounds.left() + offset.x(), probe.bounds.right() + offset.x(),
                   columns.sampled, firstX, lastX))
        return false;
    const int firstRow = rows.sourceIndex(firstY);
    const int lastRow = rows.sourceIndex(lastY);
    const int boxFirstColumn = columns.sourceIndex(firstX);
    const int boxLastColumn = columns.sourceIndex(lastX);

    // Most steps are in open floor: no wall pixel under the bounding box.
    int row = firstRow;
    while (row <= lastRow && !rowHasWall(row, boxFirstColumn, boxLastColumn))
        ++row;
    if (row > lastRow)
        return false;

    for (; row <= lastRow; ++row) {
        if (!rowHasWall(row, boxFirstColumn, boxLastColumn))
            continue;
        // The part of the shape within this row of picture pixels spans,
        // being convex, one interval of x.
        const double y0 = std::max(double(rows.edge(row)), top) - offset.y();
        const double y1 = std::min(double(rows.edge(row + 1)), bottom) - offset.y();
        if (y0 > y1)
            continue;
        int fromX, toX;
        if (!pixelSpan(probe.minX(y0, y1) + offset.x(), probe.maxX(y0, y1) + offset.x(),
                       columns.sampled, fromX, toX))
            continue;
        if (rowHasWall(row, columns.sourceIndex(fromX), columns.sourceIndex(toX)))
            return true;
    }

    if (curve) {
        // The flattened curve lies a little inside the true one, and Qt also
        // tests whether the first point of each wall outline lies inside the
        // true curve.
        const QRectF rect = curve->controlPointRect();
        for (const QPointF &start : outlineStarts) {
            const QPointF p = start - offset;
            if (rect.contains(p) && curve->contains(p))
                return true;
        }
    }
    return false;
}

bool WallMap::Probe::build(const QPointF *points, int count)
{
    if (count < 3)
        return false;
    // Convex and simple: every turn the same way, and y and x each change
    // direction only twice around the loop.
    double turn = 0;
    int ySwitches = 0, xSwitches = 0;
    int yDir = 0, xDir = 0, firstYDir = 0, firstXDir = 0;
    double area = 0;
    for (int i = 0; i < count; ++i) {
        const QPointF a = points[i];
        const QPointF b = points[(i + 1) % count];
        const QPointF c = points[(i + 2) % count];
        const double cross = (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x());
        if (cross != 0) {
            if (turn != 0 && (cross > 0) != (turn > 0))
                return false;
            turn = cross;
        }
        area += a.x() * b.y() - b.x() * a.y();
        const int dy = b.y() > a.y() ? 1 : (b.y() < a.y() ? -1 : 0);
        const int dx = b.x() > a.x() ? 1 : (b.x() < a.x() ? -1 : 0);
        if (dy != 0) {
            if (yDir != 0 && dy != yDir)
                ++ySwitches;
            if (firstYDir == 0)
                firstYDir = dy;
            yDir = dy;
        }
        if (dx != 0) {
            if (xDir != 0 && dx != xDir)
                ++xSwitches;
            if (firstXDir == 0)
                firstXDir = dx;
            xDir = dx;
        }
    }
    if (yDir != 0 && firstYDir != 0 && yDir != firstYDir)
        ++ySwitches;
    if (xDir != 0 && firstXDir != 0 && xDir != firstXDir)
        ++xSwitches;
    if (turn == 0 || area == 0 || ySwitches > 2 || xSwitches > 2)
        return false;

    // The extreme vertices; where two share the top (bottom) height, the left
    // chain takes the left one and the right chain the right one.
    auto before = [](double ay, double ax, double by, double bx) {
        return ay < by || (ay == by && ax < bx);
    };
    int topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0, leftIdx = 0, rightIdx = 0;
    for (int i = 1; i < count; ++i) {
        const QPointF p = points[i];
        if (before(p.y(), p.x(), points[topLeft].y(), points[topLeft].x()))
            topLeft = i;
        if (before(p.y(), -p.x(), points[topRight].y(), -points[topRight].x()))
            topRight = i;
        if (before(-p.y(), p.x(), -points[bottomLeft].y(), points[bottomLeft].x()))
            bottomLeft = i;
        if (before(-p.y(), -p.x(), -points[bottomRight].y(), -points[bottomRight].x()))
            bottomRight = i;
        if (p.x() < points[leftIdx].x())
            leftIdx = i;
        if (p.x() > points[rightIdx].x())
            rightIdx = i;
    }
    // With y growing downward, a positive area means the loop turns
    // clockwise on screen: from the top it runs down the right side first.
    const int leftStep = area > 0 ? count - 1 : 1;
    const int rightStep = count - leftStep;
    left.clear();
    for (int i = topLeft;; i = (i + leftStep) % count) {
        left.append(points[i]);
        if (i == bottomLeft)
            break;
    }
    right.clear();
    for (int i = topRight;; i = (i + rightStep) % count) {
        right.append(points[i]);
        if (i == bottomRight)
            break;
    }
    leftmost = points[leftIdx];
    rightmost = points[rightIdx];
    bounds = QRectF(QPointF(leftmost.x(), points[topLeft].y()),
                    QPointF(rightmost.x(), points[bottomLeft].y()));
    return true;
}

namespace {

// x on a chain of points running down in y, at a height within the chain.
double chainX(const QVarLengthArray<QPointF, 8> &chain, double y)
{
    const auto it = std::lower_bound(chain.begin(), chain.end(), y,
                                     [](const QPointF &p, double v) { return p.y() < v; });
    if (it == chain.begin())
        return it->x();
    if (it == chain.end())
        return chain.last().x();
    const QPointF &a = *(it - 1);
    const QPointF &b = *it;
    return a.x() + (b.x() - a.x()) * ((y - a.y()) / (b.y() - a.y()));
}

} // namespace

double WallMap::Probe::minX(double y0, double y1) const
{
    if (leftmost.y() >= y0 && leftmost.y() <= y1)
        return leftmost.x();
    return std::min(chainX(left, y0), chainX(left, y1));
}

double WallMap::Probe::maxX(double y0, double y1) const
{
    if (rightmost.y() >= y0 && rightmost.y() <= y1)
        return rightmost.x();
    return std::max(chainX(right, y0), chainX(right, y1));
}
