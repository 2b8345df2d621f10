#include "reportpictures.h"

#include "arena/arenamapitem.h"
#include "arena/arenarobot.h"
#include "arena/goaltarget.h"
#include "report/replayedrun.h"
#include "report/runsummary.h"
#include "report/studyarenas.h"
#include "report/verifiedrun.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace ReportPictures {

namespace {

double testSide()
{
    return StudyArenas::test().size;
}

// Black on a white box, legible over walls, paths and floor alike.
void drawLabel(QPainter &painter, const QPointF &at, const QString &text)
{
    const QFontMetricsF metrics(painter.font());
    const QRectF box = metrics.boundingRect(text).translated(at).adjusted(-2, -1, 2, 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 210));
    painter.drawRect(box);
    painter.setPen(Qt::black);
    painter.drawText(at, text);
}

void drawGroups(QPainter &painter, const VerifiedRun &run, int test, int side)
{
    const double scale = side / testSide();
    QFont font = painter.font();
    font.setPixelSize(qMax(10, side / 45));
    font.setBold(true);
    painter.setFont(font);
    for (const VerifiedRun::Group &group : run.groups) {
        if (group.arena != test)
            continue;
        const QPointF anchor = pixelOf(group.spots.first(), side);
        painter.setPen(QPen(QColor(QStringLiteral("grey")), 1));
        for (int i = 1; i < group.spots.size(); ++i)
            painter.drawLine(anchor, pixelOf(group.spots[i], side));
        painter.setBrush(Qt::white);
        for (const QPointF &spot : group.spots) {
            QPolygonF triangle = GoalTarget::triangle();
            for (QPointF &corner : triangle)
                corner = pixelOf(spot + corner, side);
            painter.drawPolygon(triangle);
        }
        drawLabel(painter, anchor + QPointF(GoalTarget::HalfSize * scale + 2, -2),
                  QString::number(group.index));
    }
}

// The path through the points with the points in the middle of straight
// runs left out: a robot goes straight between its commands, and a path of a
// few corners draws many times faster than one of a point per step.
QPolygonF corners(const QPolygonF &points)
{
    QPolygonF path;
    for (const QPointF &point : points) {
        if (!path.isEmpty() && path.last() == point)
            continue;
        if (path.size() >= 2) {
            const QPointF a = path[path.size() - 2];
            const QPointF b = path.last();
            const QPointF ab = b - a;
            const QPointF bc = point - b;
            const double cross = ab.x() * bc.y() - ab.y() * bc.x();
            const double length = qSqrt(QPointF::dotProduct(ab, ab) + QPointF::dotProduct(bc, bc));
            // b lies within a hundredth of a pixel of the line from a on.
            if (QPointF::dotProduct(ab, bc) > 0 && qAbs(cross) <= 0.01 * length) {
                path.last() = point;
                continue;
            }
        }
        path << point;
    }
    return path;
}

void drawPaths(QPainter &painter, const ReplayedRun &replayed, const QList<QColor> &colours,
               int side)
{
    const double radius = ArenaRobot::Radius * side / testSide();
    const double width = qMax(2.0, side / 260.0);
    for (int robot = 0; robot < colours.size(); ++robot) {
        QPolygonF points;
        for (const QList<QPointF> &step : replayed.positions)
            points << pixelOf(step.value(robot), side);
        const QPolygonF path = corners(points);
        if (path.isEmpty())
            continue;
        // A dark edge keeps the light colours (yellow) apart from the floor.
        // Line by line: Qt strokes a long polyline that crosses itself many
        // times slower than its pieces.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 0, 0, 110), width + 2, Qt::SolidLine, Qt::RoundCap));
        for (qsizetype i = 1; i < path.size(); ++i)
            painter.drawLine(path[i - 1], path[i]);
        painter.setPen(QPen(colours[robot], width, Qt::SolidLine, Qt::RoundCap));
        for (qsizetype i = 1; i < path.size(); ++i)
            painter.drawLine(path[i - 1], path[i]);
        painter.setPen(QPen(colours[robot], width));
        painter.drawEllipse(path.first(), radius, radius);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(colours[robot]);
        painter.drawEllipse(path.last(), radius, radius);
    }
}

} // namespace

QImage mapPicture(const QString &mapName, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!mapName.isEmpty()) {
        QPainter painter(&image);
        painter.drawPixmap(QRect(0, 0, side, side), ArenaMapItem::loadPicture(mapName));
    }
    return image;
}

QPointF pixelOf(const QPointF &scenePoint, int side)
{
    const double half = testSide() / 2;
    return QPointF((scenePoint.x() + half) * side / testSide(),
                   (scenePoint.y() + half) * side / testSide());
}

QImage runPicture(const VerifiedRun &run, const ReplayedRun &replayed, QImage map)
{
    QImage image = std::move(map);
    const int side = image.width();
    QPainter painter(&image);
    const int test = run.testArena();
    painter.setRenderHint(QPainter::Antialiasing);
    if (test >= 0) {
        QList<QColor> colours;
        for (const StudyArenas::RobotStart &robot : run.arenas[test].plan.robots)
            colours << QColor(robot.colour);
        drawGroups(painter, run, test, side);
        drawPaths(painter, replayed, colours, side);
    }
    QFont font = painter.font();
    font.setPixelSize(qMax(10, side / 50));
    font.setBold(false);
    painter.setFont(font);
    QString caption = run.name;
    if (run.conditionsRead)
        caption += QStringLiteral(": %1, %2 selection, %3")
                       .arg(RunSummary::mapWord(run.conditions.mapName),
                            RunSummary::selectionWord(run.conditions.selectionMethod),
                            RunSummary::movementWord(run.conditions.movementMethod));
    if (!run.verified)
        caption += QStringLiteral(" (not verified)");
    drawLabel(painter, QPointF(side / 40.0, side / 40.0 + font.pixelSize()), caption);
    return image;
}

QColor mapColour(const QString &mapName)
{
    if (mapName.startsWith(QLatin1String("cavesq")))
        return QColor(0xd9, 0x5f, 0x02);
    if (mapName.startsWith(QLatin1String("rooms")))
        return QColor(0x75, 0x70, 0xb3);
    return QColor(0x1b, 0x9e, 0x77);
}

QImage completionPlot(const QList<RunSummary> &runs, const QSize &size)
{
    struct Condition
    {
        QString map;
        SelectionMethod selection;
        MovementMethod movement;
        QList<double> seconds;
    };
    QList<Condition> conditions;
    for (const char *map : {"simple.png", "cavesq.png", "rooms.png"}) {
        for (SelectionMethod selection : {SelectionMethod::Click, SelectionMethod::Box}) {
            for (MovementMethod movement : {MovementMethod::Formation, MovementMethod::Translation})
                conditions << Condition{QString::fromLatin1(map), selection, movement, {}};
        }
    }
    double longest = 10;
    int groups = 0, counted = 0;
    for (const RunSummary &run : runs) {
        if (!run.verified)
            continue;
        ++counted;
        for (Condition &condition : conditions) {
            if (condition.map != run.conditions.mapName ||
                condition.selection != run.conditions.selectionMethod ||
                condition.movement != run.conditions.movementMethod)
                continue;
            for (qint64 ms : run.completionMs) {
                condition.seconds << ms / 1000.0;
                longest = qMax(longest, ms / 1000.0);
                ++groups;
            }
        }
    }

    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    const QRectF plot(70, 50, size.width() - 90, size.height() - 50 - 80);

    // Ticks at 1, 2 or 5 times a power of ten, five to ten of them.
    double tick = qPow(10, qFloor(std::log10(longest / 5)));
    for (double factor : {2.0, 2.5, 2.0}) {
        if (longest / tick <= 10)
            break;
        tick *= factor;
    }
    const double top = qCeil(longest / tick) * tick;
    const auto yOf = [&](double seconds) { return plot.bottom() - seconds / top * plot.height(); };
    painter.setPen(QPen(QColor(225, 225, 225), 1));
    for (double s = 0; s <= top + tick / 2; s += tick) {
        painter.drawLine(QPointF(plot.left(), yOf(s)), QPointF(plot.right(), yOf(s)));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, yOf(s) - 10, plot.left() - 8, 20),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(s));
        painter.setPen(QPen(QColor(225, 225, 225), 1));
    }
    painter.setPen(Qt::black);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.save();
    painter.translate(18, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-150, -10, 300, 20), Qt::AlignCenter,
                     QStringLiteral("seconds from creation to achievement"));
    painter.restore();
    QFont title = font;
    title.setPixelSize(16);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRectF(0, 8, size.width(), 30), Qt::AlignCenter,
                     QStringLiteral("Completion time per test group by condition "
                                    "(%1 groups of %2 verified runs)")
                         .arg(groups)
                         .arg(counted));
    painter.setFont(font);

    const double band = plot.width() / conditions.size();
    for (int i = 0; i < conditions.size(); ++i) {
        Condition &condition = conditions[i];
        const double centre = plot.left() + band * (i + 0.5);
        const QColor colour = mapColour(condition.map);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(centre - band / 2, plot.bottom() + 6, band, 64),
                         Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("%1\n%2\n%3\nn = %4")
                             .arg(RunSummary::mapWord(condition.map),
                                  RunSummary::selectionWord(condition.selection),
                                  RunSummary::movementWord(condition.movement))
                             .arg(condition.seconds.size()));
        if (condition.seconds.isEmpty())
            continue;
        std::sort(condition.seconds.begin(), condition.seconds.end());
        const auto quantile = [&condition](double q) {
            const double at = q * (condition.seconds.size() - 1);
            const int below = qFloor(at);
            const int above = qMin(below + 1, int(condition.seconds.size()) - 1);
            return condition.seconds[below] +
                   (condition.seconds[above] - condition.seconds[below]) * (at - below);
        };
        const double half = band * 0.3;
        QColor fill = colour;
        fill.setAlpha(60);
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(fill);
        painter.drawRect(QRectF(QPointF(centre - half, yOf(quantile(0.75))),
                                QPointF(centre + half, yOf(quantile(0.25)))));
        painter.setPen(QPen(colour.darker(150), 3));
        painter.drawLine(QPointF(centre - half, yOf(quantile(0.5))),
                         QPointF(centre + half, yOf(quantile(0.5))));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        for (int k = 0; k < condition.seconds.size(); ++k) {
            // Spread across the box the same way on every report.
            const double spread = ((k * 7919) % 101) / 100.0 - 0.5;
            painter.drawEllipse(QPointF(centre + spread * half * 1.6, yOf(condition.seconds[k])), 3,
                                3);
        }
    }
    return image;
}

} // namespace ReportPictures
