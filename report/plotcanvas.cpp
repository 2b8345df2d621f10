/*
 * Records a figure's lines, rectangles, circles and text as Shape values and renders that list
 * twice: image() paints it with QPainter onto a white raster of the canvas size, and svg() writes
 * it as SVG elements over a white rectangle. Both walk the shapes in insertion order, so a later
 * shape covers an earlier one. Both use the same font family and anchoring, so the two outputs
 * agree.
 */
#include "plotcanvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace {

QString number(double value)
{
    // Every coordinate and size in the SVG is written with two decimals, e.g. 3 as "3.00".
    return QString::number(value, 'f', 2);
}

QString svgColour(const QColor &colour)
{
    // An invalid or fully transparent colour paints nothing, which SVG writes as "none". Otherwise
    // only #rrggbb is written, and any partial alpha is left to opacity().
    if (!colour.isValid() || colour.alpha() == 0)
        return QStringLiteral("none");
    return colour.name(QColor::HexRgb);
}

// The opacity of the colour as an SVG attribute, or nothing for an opaque one.
QString opacity(const char *attribute, const QColor &colour)
{
    // Alpha 0 is already "none" and 255 is SVG's default, so only a partial alpha adds an
    // attribute: alpha 128 gives ' fill-opacity="0.502"'.
    if (!colour.isValid() || colour.alpha() == 255 || colour.alpha() == 0)
        return QString();
    return QStringLiteral(" %1=\"%2\"")
        .arg(QLatin1String(attribute))
        .arg(QString::number(colour.alphaF(), 'f', 3));
}

QFont fontOf(double pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // The pixel size is rounded and kept at least 1, since a font needs a positive pixel size: 0.4
    // becomes 1, and 10.6 becomes 11.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setBold(bold);
    return font;
}

} // namespace

void PlotCanvas::line(const QPointF &from, const QPointF &to, const QColor &colour, double width)
{
    Shape shape{Kind::Line, from, to, colour, QColor(), width, {}, 0, Anchor::Start, false, 0};
    shapes << shape;
}

void PlotCanvas::rect(const QRectF &rect, const QColor &stroke, const QColor &fill, double width)
{
    // The rectangle is kept as two opposite corners rather than as a size, and svg() normalises
    // them before writing.
    Shape shape{Kind::Rect,
                rect.topLeft(),
                rect.bottomRight(),
                stroke,
                fill,
                width,
                {},
                0,
                Anchor::Start,
                false,
                0};
    shapes << shape;
}

void PlotCanvas::circle(const QPointF &centre, double radius, const QColor &stroke,
                        const QColor &fill, double width)
{
    // The radius is carried in b's x, which both renderers read back as the circle's radius.
    Shape shape{Kind::Circle, centre, QPointF(radius, 0), stroke, fill, width,
                {},           0,      Anchor::Start,      false,  0};
    shapes << shape;
}

void PlotCanvas::text(const QPointF &at, const QString &text, double pixelSize, Anchor anchor,
                      bool bold, const QColor &colour, double angle)
{
    // Text has no stroke width or fill. Its colour is kept as the stroke, which both renderers use
    // to colour the glyphs.
    Shape shape{Kind::Text, at,        QPointF(), colour, QColor(), 0,
                text,       pixelSize, anchor,    bold,   angle};
    shapes << shape;
}

QImage PlotCanvas::image() const
{
    QImage picture(canvasSize.toSize(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Shape &shape : shapes) {
        // A missing or transparent stroke gives no pen, so a filled shape draws without an
        // outline. The flat cap ends a line exactly at its end points, as SVG's default butt cap
        // does.
        const QPen pen = shape.stroke.isValid() && shape.stroke.alpha() > 0
                             ? QPen(shape.stroke, shape.width, Qt::SolidLine, Qt::FlatCap)
                             : QPen(Qt::NoPen);
        switch (shape.kind) {
        case Kind::Line:
            painter.setPen(pen);
            painter.drawLine(shape.a, shape.b);
            break;
        case Kind::Rect:
            painter.setPen(pen);
            // An invalid fill colour leaves the shape hollow. The brush is set again for each
            // filled shape, so one shape's fill does not carry over to the next.
            painter.setBrush(shape.fill.isValid() ? QBrush(shape.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(QRectF(shape.a, shape.b));
            break;
        case Kind::Circle:
            painter.setPen(pen);
            painter.setBrush(shape.fill.isValid() ? QBrush(shape.fill) : QBrush(Qt::NoBrush));
            painter.drawEllipse(shape.a, shape.b.x(), shape.b.x());
            break;
        case Kind::Text: {
            const QFont font = fontOf(shape.pixelSize, shape.bold);
            painter.setFont(font);
            painter.setPen(shape.stroke);
            // The text is drawn from its start, so for a middle or end anchor it is shifted left
            // by half or all of its width, measured with the same font. A 40-pixel-wide label
            // anchored at its middle starts 20 pixels left of the point.
            const double width = QFontMetricsF(font).horizontalAdvance(shape.text);
            const double shift = shape.anchor == Anchor::Start    ? 0
                                 : shape.anchor == Anchor::Middle ? width / 2
                                                                  : width;
            // Translating to the anchor point first makes the rotation turn the text about that
            // point. save() and restore() keep the turn from reaching later shapes.
            painter.save();
            painter.translate(shape.a);
            painter.rotate(shape.angle);
            painter.drawText(QPointF(-shift, 0), shape.text);
            painter.restore();
            break;
        }
        }
    }
    return picture;
}

QByteArray PlotCanvas::svg() const
{
    QString out;
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n"
                          "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n")
               .arg(number(canvasSize.width()), number(canvasSize.height()));
    for (const Shape &shape : shapes) {
        const QString stroke = QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"")
                                   .arg(svgColour(shape.stroke), number(shape.width)) +
                               opacity("stroke-opacity", shape.stroke);
        const QString fill = QStringLiteral(" fill=\"%1\"").arg(svgColour(shape.fill)) +
                             opacity("fill-opacity", shape.fill);
        switch (shape.kind) {
        case Kind::Line:
            out += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"%5/>\n")
                       .arg(number(shape.a.x()), number(shape.a.y()), number(shape.b.x()),
                            number(shape.b.y()), stroke);
            break;
        case Kind::Rect: {
            // SVG allows no negative width or height, so corners given in any order are normalised
            // to a top-left corner and a positive size.
            const QRectF r = QRectF(shape.a, shape.b).normalized();
            out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"%5%6/>\n")
                       .arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()),
                            stroke, fill);
            break;
        }
        case Kind::Circle:
            out += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\"%4%5/>\n")
                       .arg(number(shape.a.x()), number(shape.a.y()), number(shape.b.x()), stroke,
                            fill);
            break;
        case Kind::Text: {
            const char *anchor = shape.anchor == Anchor::Start    ? "start"
                                 : shape.anchor == Anchor::Middle ? "middle"
                                                                  : "end";
            QString transform;
            // rotate(angle x y) turns about the anchor point, as the painter's
            // translate-then-rotate does. An angle of 0 writes no transform.
            if (shape.angle != 0)
                transform = QStringLiteral(" transform=\"rotate(%1 %2 %3)\"")
                                .arg(number(shape.angle), number(shape.a.x()), number(shape.a.y()));
            // The text's colour comes from its stroke, written as fill because SVG fills glyphs.
            // The text is HTML-escaped so that characters such as < and & stay text inside the
            // XML.
            out += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"%3\" text-anchor=\"%4\"%5 "
                                  "fill=\"%6\"%7>")
                       .arg(number(shape.a.x()), number(shape.a.y()), number(shape.pixelSize),
                            QLatin1String(anchor),
                            shape.bold ? QStringLiteral(" font-weight=\"bold\"") : QString(),
                            svgColour(shape.stroke), transform) +
                   shape.text.toHtmlEscaped() + QStringLiteral("</text>\n");
            break;
        }
        }
    }
    out += QStringLiteral("</svg>\n");
    return out.toUtf8();
}
