#ifndef PLOTCANVAS_H
#define PLOTCANVAS_H

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// A figure kept as its shapes, so that one drawing gives both a PNG (through
// QPainter) and an SVG that a paper's layout scales without loss. Only what
// the report's figures use: lines, rectangles, circles and text.
class PlotCanvas
{
public:
    enum class Anchor { Start, Middle, End };

    explicit PlotCanvas(const QSizeF &size) : canvasSize(size) {}

    void line(const QPointF &from, const QPointF &to, const QColor &colour, double width = 1);
    void rect(const QRectF &rect, const QColor &stroke, const QColor &fill, double width = 1);
    void circle(const QPointF &centre, double radius, const QColor &stroke, const QColor &fill,
                double width = 1);
    // Text whose baseline passes through the point, anchored there at its
    // start, middle or end; turned by the angle in degrees (clockwise).
    void text(const QPointF &at, const QString &text, double pixelSize,
              Anchor anchor = Anchor::Start, bool bold = false, const QColor &colour = Qt::black,
              double angle = 0);

    QSizeF size() const { return canvasSize; }
    QImage image() const;
    QByteArray svg() const;

private:
    enum class Kind { Line, Rect, Circle, Text };
    struct Shape
    {
        Kind kind;
        QPointF a, b; // line: its ends; rect: its corners; circle: centre, (radius, 0)
        QColor stroke, fill;
        double width = 1;
        QString text;
        double pixelSize = 0;
        Anchor anchor = Anchor::Start;
        bool bold = false;
        double angle = 0;
    };

    QSizeF canvasSize;
    QList<Shape> shapes;
};

#endif
