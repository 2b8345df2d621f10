/*
 * Draws the report's pictures. One is a raster picture of a run's test arena with its target
 * groups, replayed robot paths, group numbers, legend and caption. The other two are vector
 * figures on a PlotCanvas: completion times by condition, and the model's ratios. Arena drawing
 * maps scene points to pixels through pixelOf, which treats the test arena as a square centred on
 * the origin. runPicture layers the arena: groups first, paths over them, then numbers and legend
 * on top. completionFigure gathers each intact run's median completions, sizes a layout from the
 * longest of them, then draws four panels of group sizes with one band per condition.
 */
#include "reportpictures.h"

#include "arena/arenamapitem.h"
#include "arena/arenarobot.h"
#include "arena/goaltarget.h"
#include "arena/studyarenas.h"
#include "report/modelestimates.h"
#include "report/replayedrun.h"
#include "report/runstatistics.h"
#include "report/runsummary.h"
#include "report/verifiedrun.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace ReportPictures {

namespace {

double testSide()
{
    // The test arena's side in scene units. Every conversion from scene to pixels divides by it.
    return StudyArenas::test().size;
}

// Black on a white box, legible over walls, paths and floor alike.
void drawLabel(QPainter &painter, const QPointF &at, const QString &text)
{
    const QFontMetricsF metrics(painter.font());
    // boundingRect is relative to the text's baseline, so translating it by at frames the text
    // that drawText puts at at. The box gets a margin of 2 px left and right and 1 px above and
    // below.
    const QRectF box = metrics.boundingRect(text).translated(at).adjusted(-2, -1, 2, 1);
    painter.setPen(Qt::NoPen);
    // White at alpha 210 of 255 lets a little of the picture show through.
    painter.setBrush(QColor(255, 255, 255, 210));
    painter.drawRect(box);
    painter.setPen(Qt::black);
    painter.drawText(at, text);
}

// Black on a white box, kept inside the picture.
void drawLabelInside(QPainter &painter, QPointF at, const QString &text, int side)
{
    const QFontMetricsF metrics(painter.font());
    const QRectF box = metrics.boundingRect(text).translated(at).adjusted(-2, -1, 2, 1);
    // The text moves by as much as its box passes a one-pixel margin; a box starting at x = -5
    // moves right by 6. Each check uses the box as measured before any move.
    if (box.left() < 1)
        at.rx() += 1 - box.left();
    if (box.right() > side - 1)
        at.rx() -= box.right() - (side - 1);
    if (box.top() < 1)
        at.ry() += 1 - box.top();
    if (box.bottom() > side - 1)
        at.ry() -= box.bottom() - (side - 1);
    drawLabel(painter, at, text);
}

// The groups' targets: an achieved group's filled in dark grey, one never
// achieved left white with a red edge.
void drawGroups(QPainter &painter, const VerifiedRun &run, int test, int side)
{
    for (const VerifiedRun::Group &group : run.groups) {
        // Only groups in the test arena are drawn; test is that arena's index in the run's arenas.
        if (group.arena != test)
            continue;
        const bool achieved = group.achievedMs >= 0;
        // group.spots must not be empty, because first() supplies the anchor. Grey lines join that
        // first spot to each of the others, so a group's targets read as one.
        const QPointF anchor = pixelOf(group.spots.first(), side);
        painter.setPen(QPen(QColor(QStringLiteral("grey")), 1));
        for (int i = 1; i < group.spots.size(); ++i)
            painter.drawLine(anchor, pixelOf(group.spots[i], side));
        painter.setPen(achieved ? QPen(Qt::black, 1) : QPen(QColor(0xcc, 0x33, 0x33), 2));
        painter.setBrush(achieved ? QColor(90, 90, 90) : QColor(Qt::white));
        // Every corner of GoalTarget::triangle is added to the spot in scene units before pixelOf,
        // so the triangle is scaled like the arena.
        for (const QPointF &spot : group.spots) {
            QPolygonF triangle = GoalTarget::triangle();
            for (QPointF &corner : triangle)
                corner = pixelOf(spot + corner, side);
            painter.drawPolygon(triangle);
        }
    }
}

// The groups' numbers, over the paths so that none is hidden.
void drawGroupNumbers(QPainter &painter, const VerifiedRun &run, int test, int side)
{
    // Pixels per scene unit.
    const double scale = side / testSide();
    QFont font = painter.font();
    // The font is a fortieth of the side but no less than 11 px, so 800 px gives 20 px. It stays
    // on the painter until the next font is set.
    font.setPixelSize(qMax(11, side / 40));
    font.setBold(true);
    painter.setFont(font);
    for (const VerifiedRun::Group &group : run.groups) {
        if (group.arena != test)
            continue;
        const QPointF anchor = pixelOf(group.spots.first(), side);
        // Each number sits to the right of the first target, past its half size in pixels plus 3.
        // drawLabelInside then keeps it within the picture.
        drawLabelInside(painter, anchor + QPointF(GoalTarget::HalfSize * scale + 3, -3),
                        QString::number(group.index), side);
    }
}

// Which colour is which robot, and what the marks mean.
void drawLegend(QPainter &painter, const QList<QColor> &colours, const QStringList &names, int side)
{
    QFont font = painter.font();
    font.setPixelSize(qMax(10, side / 60));
    font.setBold(false);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // One line per robot and per mark, each the font's height plus 4.
    const double line = metrics.height() + 4;
    const QStringList marks{QStringLiteral("achieved group"), QStringLiteral("group not achieved")};
    // The width comes from the longer mark's text, plus 40 px for the swatch and gaps.
    const double width = metrics.horizontalAdvance(QStringLiteral("group not achieved")) + 40;
    const double height = line * (colours.size() + marks.size()) + 8;
    // The box is anchored 8 px in from the bottom-right corner.
    const QRectF box(side - width - 8, side - height - 8, width, height);
    painter.setPen(QPen(QColor(120, 120, 120), 1));
    painter.setBrush(QColor(255, 255, 255, 225));
    painter.drawRect(box);
    double y = box.top() + 4;
    const double radius = line * 0.35;
    // y advances one line per row: robots first, then the two marks below them.
    for (int robot = 0; robot < colours.size(); ++robot, y += line) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(colours[robot]);
        painter.drawEllipse(QPointF(box.left() + 6 + radius, y + line / 2), radius, radius);
        painter.setPen(Qt::black);
        painter.drawText(
            QPointF(box.left() + 12 + 2 * radius, y + line / 2 + metrics.ascent() / 2 - 1),
            QStringLiteral("robot %1 (%2)").arg(robot).arg(names.value(robot)));
    }
    for (int mark = 0; mark < marks.size(); ++mark, y += line) {
        QPolygonF triangle;
        const QPointF centre(box.left() + 6 + radius, y + line / 2);
        triangle << centre + QPointF(0, -radius) << centre + QPointF(radius, radius)
                 << centre + QPointF(-radius, radius);
        // The two marks use the same pens and fills as drawGroups: a dark fill with a thin black
        // edge for achieved, and white with a 2 px red edge for not achieved.
        painter.setPen(mark == 0 ? QPen(Qt::black, 1) : QPen(QColor(0xcc, 0x33, 0x33), 2));
        painter.setBrush(mark == 0 ? QColor(90, 90, 90) : QColor(Qt::white));
        painter.drawPolygon(triangle);
        painter.setPen(Qt::black);
        painter.drawText(
            QPointF(box.left() + 12 + 2 * radius, y + line / 2 + metrics.ascent() / 2 - 1),
            marks[mark]);
    }
}

// The path through the points with the points in the middle of straight
// runs left out: a robot goes straight between its commands, and a path of a
// few corners draws many times faster than one of a point per step.
QPolygonF corners(const QPolygonF &points)
{
    QPolygonF path;
    for (const QPointF &point : points) {
        // Repeated points, such as a robot standing still over several steps, are dropped first.
        if (!path.isEmpty() && path.last() == point)
            continue;
        if (path.size() >= 2) {
            const QPointF a = path[path.size() - 2];
            const QPointF b = path.last();
            const QPointF ab = b - a;
            const QPointF bc = point - b;
            const double cross = ab.x() * bc.y() - ab.y() * bc.x();
            // This is the square root of |ab|² + |bc|², not the length of either segment; it only
            // scales the tolerance.
            const double length = qSqrt(QPointF::dotProduct(ab, ab) + QPointF::dotProduct(bc, bc));
            // b lies within a hundredth of a pixel of the line from a on.
            if (QPointF::dotProduct(ab, bc) > 0 && qAbs(cross) <= 0.01 * length) {
                // b is moved to the new point instead of a point being added, which extends the
                // straight run. For example, (0,0), (1,0), (2,0) becomes (0,0), (2,0). A turn
                // back, where the dot product is not positive, keeps its corner.
                path.last() = point;
                continue;
            }
        }
        path << point;
    }
    return path;
}

// Each robot's path is its position at each replayed step. Robots are taken by index, so
// colours[robot] is that robot's colour.
void drawPaths(QPainter &painter, const ReplayedRun &replayed, const QList<QColor> &colours,
               int side)
{
    // The robot's radius in pixels: its scene radius times pixels per scene unit.
    const double radius = ArenaRobot::Radius * side / testSide();
    // At least 2 px, otherwise side / 260, so 1040 px gives 4 px.
    const double width = qMax(2.0, side / 260.0);
    for (int robot = 0; robot < colours.size(); ++robot) {
        QPolygonF points;
        for (const QList<QPointF> &step : replayed.positions)
            points << pixelOf(step.value(robot), side);
        const QPolygonF path = corners(points);
        // path is empty only when the replay has no steps; in that case this robot draws nothing.
        if (path.isEmpty())
            continue;
        // A dark edge keeps the light colours (yellow) apart from the floor.
        // Line by line: Qt strokes a long polyline that crosses itself many
        // times slower than its pieces.
        painter.setBrush(Qt::NoBrush);
        // The translucent black underlay is 2 px wider than the colour, so it shows as a 1 px edge
        // on each side.
        painter.setPen(QPen(QColor(0, 0, 0, 110), width + 2, Qt::SolidLine, Qt::RoundCap));
        for (qsizetype i = 1; i < path.size(); ++i)
            painter.drawLine(path[i - 1], path[i]);
        painter.setPen(QPen(colours[robot], width, Qt::SolidLine, Qt::RoundCap));
        for (qsizetype i = 1; i < path.size(); ++i)
            painter.drawLine(path[i - 1], path[i]);
        // A ring in the robot's colour marks where it started, and a disc with a black edge marks
        // where it stopped.
        painter.setPen(QPen(colours[robot], width));
        painter.drawEllipse(path.first(), radius, radius);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(colours[robot]);
        painter.drawEllipse(path.last(), radius, radius);
        // The robot's name on its disc, in black or white as its colour
        // needs.
        QFont font = painter.font();
        font.setPixelSize(qMax(8, int(radius * 1.4)));
        font.setBold(true);
        painter.setFont(font);
        // QColor::lightness runs from 0 to 255; above 140 takes black text, otherwise white.
        painter.setPen(colours[robot].lightness() > 140 ? Qt::black : Qt::white);
        painter.drawText(
            QRectF(path.last() - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)),
            Qt::AlignCenter, QString::number(robot));
    }
}

} // namespace

QImage mapPicture(const QString &mapName, int side)
{
    // The picture is a white square of side pixels with the named map stretched over it. An empty
    // name leaves it plain white.
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!mapName.isEmpty()) {
        // The painter ends at the closing brace, so painting is finished before the image is
        // returned.
        QPainter painter(&image);
        painter.drawPixmap(QRect(0, 0, side, side), ArenaMapItem::loadPicture(mapName));
    }
    return image;
}

QPointF pixelOf(const QPointF &scenePoint, int side)
{
    // Scene coordinates span half the test side on either side of the origin. Shifting by half and
    // scaling maps them to 0 to side pixels, so with a side of 10 units and 500 px, (0,0) goes to
    // (250,250) and (-5,5) to (0,500). y keeps its direction.
    const double half = testSide() / 2;
    return QPointF((scenePoint.x() + half) * side / testSide(),
                   (scenePoint.y() + half) * side / testSide());
}

QImage runPicture(const VerifiedRun &run, const ReplayedRun &replayed, QImage map,
                  const QString &endedEarly)
{
    // side is the map's width, and the picture is taken to be square.
    QImage image = std::move(map);
    const int side = image.width();
    QPainter painter(&image);
    const int test = run.testArena();
    painter.setRenderHint(QPainter::Antialiasing);
    // With a negative test index, only the caption and any banner are drawn over the map.
    if (test >= 0) {
        QList<QColor> colours;
        QStringList names;
        // The test arena's robot plan gives each colour string, which serves as both the QColor
        // and the legend's name. The order of this list is the robot index that drawPaths and
        // drawLegend use.
        for (const StudyArenas::RobotStart &robot : run.arenas[test].plan.robots) {
            colours << QColor(robot.colour);
            names << robot.colour;
        }
        // The order is the layering: targets under paths, and numbers and legend over both.
        drawGroups(painter, run, test, side);
        drawPaths(painter, replayed, colours, side);
        drawGroupNumbers(painter, run, test, side);
        drawLegend(painter, colours, names, side);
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
    // The caption sits a fortieth of the side in from the top-left, with its baseline one font
    // height lower.
    drawLabel(painter, QPointF(side / 40.0, side / 40.0 + font.pixelSize()), caption);
    if (!endedEarly.isEmpty()) {
        // Across the top in red: the picture shows only part of a test. The
        // red is one a 256-colour palette keeps as it is.
        font.setBold(true);
        painter.setFont(font);
        // 2.6 font heights down puts the banner below the caption line.
        const QPointF at(side / 40.0, side / 40.0 + 2.6 * font.pixelSize());
        const QRectF box =
            QFontMetricsF(font).boundingRect(endedEarly).translated(at).adjusted(-4, -2, 4, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xcc, 0x33, 0x33));
        painter.drawRect(box);
        painter.setPen(Qt::white);
        painter.drawText(at, endedEarly);
    }
    return image;
}

QColor mapColour(const QString &mapName)
{
    // The colour is chosen by the name's prefix. A name with neither prefix, including an empty
    // one, takes the last colour.
    if (mapName.startsWith(QLatin1String("cavesq")))
        return QColor(0xd9, 0x5f, 0x02);
    if (mapName.startsWith(QLatin1String("rooms")))
        return QColor(0x75, 0x70, 0xb3);
    return QColor(0x1b, 0x9e, 0x77);
}

namespace {

// Each intact run's median completion in seconds by group size and
// condition, with the longest of them (no less than 10 s) and how many runs
// gave any.
struct CompletionPoints
{
    // values[size - 1][condition]
    QList<QList<QList<double>>> values;
    // The longest median in seconds, starting at 10 so that short times still get a scale reaching
    // at least 10 s.
    double longest = 10;
    // The number of runs that gave a median for at least one group size; the figure's subtitle
    // shows it.
    int counted = 0;
};

CompletionPoints completionPoints(const QList<RunSummary> &runs,
                                  const QList<StudyConditions> &conditions)
{
    CompletionPoints points;
    // Four group sizes, each holding one list per condition. They are sized up front so that
    // values[size - 1][condition] can be appended to directly.
    points.values = QList<QList<QList<double>>>(4, QList<QList<double>>(conditions.size()));
    for (const RunSummary &run : runs) {
        // A run counts only when it is verified, its conditions were read, and those conditions
        // are found in the list. indexOf gives -1 otherwise.
        const int condition =
            run.verified && run.conditionsRead ? int(conditions.indexOf(run.conditions)) : -1;
        if (condition < 0)
            continue;
        bool any = false;
        // order is the group size from 1 to 4; a negative median for a size is skipped.
        for (int order = 1; order <= 4; ++order) {
            const double ms = run.medianCompletionMs(order);
            if (ms < 0)
                continue;
            points.values[order - 1][condition] << ms / 1000;
            points.longest = qMax(points.longest, ms / 1000);
            any = true;
        }
        // A run adds one however many sizes it gave.
        points.counted += any;
    }
    return points;
}

// Where the completion figure's panels lie, one a group size, the
// conditions side by side in each, and their scale of seconds.
struct CompletionLayout
{
    CompletionLayout(int conditions, double longest)
    {
        // Default member initialisers run before this body, in the order the members are declared,
        // so left and right are already set. band is each condition's share of the width.
        band = (right - left) / conditions;
        // Ticks at 1, 2 or 5 times a power of ten, three to six of them.
        tick = qPow(10, qFloor(std::log10(longest / 3)));
        // The factors take tick to 2, 5 and 10 times the power of ten, stopping once at most six
        // ticks fit. With longest 10, tick starts at 1, and 10 ticks is too many, so it becomes 2
        // and gives five ticks. With longest 47, tick 10 already fits.
        for (double factor : {2.0, 2.5, 2.0}) {
            if (longest / tick <= 6)
                break;
            tick *= factor;
        }
        // The top is the first multiple of tick at or above longest: 47 with tick 10 gives 50.
        topValue = qCeil(longest / tick) * tick;
    }

    // Panel 0, for groups of one target, is at the top; each later panel lies panelHeight plus gap
    // further down.
    double panelTop(int panel) const { return top + panel * (panelHeight + gap); }
    double bottom(int panel) const { return panelTop(panel) + panelHeight; }
    double yOf(int panel, double seconds) const
    {
        // 0 s sits at the panel's bottom and topValue at its top.
        return bottom(panel) - seconds / topValue * panelHeight;
    }
    double centre(int condition) const { return left + band * (condition + 0.5); }

    // Four panels of 190 with three gaps of 25 end at 60 + 760 + 75 = 895, leaving the last 105
    // units for the condition axis and the key.
    const QSizeF size{1200, 1000};
    const double left = 80, right = size.width() - 20, top = 60;
    const double panelHeight = 190, gap = 25;
    double band;
    double tick;
    double topValue;
};

const QColor gridColour(225, 225, 225);

// A panel's axes, its grid of seconds and its title.
void drawPanelFrame(PlotCanvas &figure, const CompletionLayout &layout, int panel)
{
    const double panelTop = layout.panelTop(panel), bottom = layout.bottom(panel);
    const double left = layout.left, right = layout.right;
    // Lines go at 0, tick, 2·tick and so on up to topValue. The half-tick slack keeps the last
    // line when the repeated sum drifts.
    for (double s = 0; s <= layout.topValue + layout.tick / 2; s += layout.tick) {
        figure.line(QPointF(left, layout.yOf(panel, s)), QPointF(right, layout.yOf(panel, s)),
                    gridColour);
        figure.text(QPointF(left - 6, layout.yOf(panel, s) + 4), QString::number(s), 12,
                    PlotCanvas::Anchor::End);
    }
    figure.line(QPointF(left, bottom), QPointF(right, bottom), Qt::black);
    figure.line(QPointF(left, panelTop), QPointF(left, bottom), Qt::black);
    // panel + 1 is the group size; the "s" is left off only for panel 0.
    figure.text(QPointF(left + 6, panelTop + 14),
                QStringLiteral("groups of %1 target%2").arg(panel + 1).arg(panel ? "s" : ""), 13,
                PlotCanvas::Anchor::Start, true);
    figure.text(QPointF(22, panelTop + layout.panelHeight / 2), QStringLiteral("seconds"), 12,
                PlotCanvas::Anchor::Middle, false, Qt::black, -90);
}

// One condition's band of a panel: its runs' points spread across it, their
// mean with its interval beside them, and their number.
void drawConditionBand(PlotCanvas &figure, const CompletionLayout &layout, int panel, int condition,
                       const QList<double> &points, const QColor &colour)
{
    const double panelTop = layout.panelTop(panel), bottom = layout.bottom(panel);
    const double band = layout.band, centre = layout.centre(condition);
    // Every band but the first gets a divider. Every fourth divider is darker, where the next
    // map's four conditions begin.
    if (condition > 0)
        figure.line(QPointF(layout.left + band * condition, panelTop),
                    QPointF(layout.left + band * condition, bottom),
                    condition % 4 ? QColor(240, 240, 240) : gridColour);
    for (int k = 0; k < points.size(); ++k) {
        // Spread across the band the same way on every report.
        const double spread = ((k * 7919) % 101) / 100.0 - 0.5;
        // Points sit 0.12 of a band left of the centre, scattered over 0.3 of a band. k = 0 gives
        // -0.5; for k = 1, 7919 mod 101 = 41 gives -0.09; for k = 2, 82 gives 0.32.
        figure.circle(
            QPointF(centre - band * 0.12 + spread * band * 0.3, layout.yOf(panel, points[k])), 4,
            colour.darker(130), colour, 1);
    }
    const RunStatistics::Mean mean = RunStatistics::mean(points);
    // With no points, the band shows only its divider: no mean and no count.
    if (mean.n == 0)
        return;
    const double x = centre + band * 0.22;
    const double topValue = layout.topValue;
    // An interval needs two or more points. Its ends are clipped to the panel's range, 0 to
    // topValue.
    if (mean.n >= 2) {
        figure.line(QPointF(x, layout.yOf(panel, qMax(0.0, mean.low))),
                    QPointF(x, layout.yOf(panel, qMin(topValue, mean.high))), Qt::black, 1.5);
        for (double end : {qMax(0.0, mean.low), qMin(topValue, mean.high)})
            figure.line(QPointF(x - 5, layout.yOf(panel, end)),
                        QPointF(x + 5, layout.yOf(panel, end)), Qt::black, 1.5);
    }
    figure.rect(QRectF(x - 4, layout.yOf(panel, mean.mean) - 4, 8, 8), Qt::black, Qt::white, 1.5);
    // n is written at the band's centre, just above the bottom axis.
    figure.text(QPointF(centre, bottom - 4), QStringLiteral("n=%1").arg(mean.n), 10,
                PlotCanvas::Anchor::Middle, false, QColor(90, 90, 90));
}

// The conditions under the last panel: the methods of each column, the map
// under each four.
void drawConditionAxis(PlotCanvas &figure, const CompletionLayout &layout,
                       const QList<StudyConditions> &conditions)
{
    // The bottom of the last panel, panel 3.
    const double axis = layout.top + 4 * layout.panelHeight + 3 * layout.gap;
    for (int i = 0; i < conditions.size(); ++i) {
        const double centre = layout.centre(i);
        figure.text(QPointF(centre, axis + 18),
                    RunSummary::selectionWord(conditions[i].selectionMethod), 12,
                    PlotCanvas::Anchor::Middle);
        figure.text(QPointF(centre, axis + 34),
                    RunSummary::movementWord(conditions[i].movementMethod), 12,
                    PlotCanvas::Anchor::Middle);
    }
    const double left = layout.left, band = layout.band;
    // Three maps, each taking four consecutive conditions, so conditions must hold at least
    // twelve, in blocks of four that share a map.
    for (int m = 0; m < 3; ++m) {
        const QString map = conditions[m * 4].mapName;
        const QColor colour = mapColour(map);
        const double from = left + band * m * 4 + 6, to = left + band * (m + 1) * 4 - 6;
        figure.line(QPointF(from, axis + 46), QPointF(to, axis + 46), colour, 5);
        figure.text(QPointF((from + to) / 2, axis + 66), RunSummary::mapWord(map), 14,
                    PlotCanvas::Anchor::Middle, true, colour);
    }
}

// What a point and a mean's mark stand for, along the bottom.
void drawCompletionKey(PlotCanvas &figure, const CompletionLayout &layout)
{
    const double left = layout.left, height = layout.size.height();
    // The key's marks copy the styles of drawConditionBand's points and means.
    figure.circle(QPointF(left + 10, height - 14), 4, QColor(90, 90, 90), QColor(150, 150, 150));
    figure.text(QPointF(left + 20, height - 10), QStringLiteral("a run"), 12);
    figure.rect(QRectF(left + 86, height - 18, 8, 8), Qt::black, Qt::white, 1.5);
    figure.line(QPointF(left + 90, height - 26), QPointF(left + 90, height - 2), Qt::black, 1.5);
    figure.text(QPointF(left + 100, height - 10),
                QStringLiteral("mean over runs and its 95% interval (Student's t)"), 12);
}

} // namespace

PlotCanvas completionFigure(const QList<RunSummary> &runs)
{
    // Every condition in this list gets a band, even one no run has, and the bands follow the
    // list's order.
    const QList<StudyConditions> conditions = StudyConditions::all();
    const CompletionPoints points = completionPoints(runs, conditions);
    const CompletionLayout layout(int(conditions.size()), points.longest);
    PlotCanvas figure(layout.size);
    figure.text(QPointF(layout.size.width() / 2, 28),
                QStringLiteral("Completion time by condition: one point per run (its median over "
                               "its groups of the size), mean and 95% interval over runs"),
                16, PlotCanvas::Anchor::Middle, true);
    figure.text(QPointF(layout.size.width() / 2, 48),
                QStringLiteral("%1 intact runs with achieved test groups").arg(points.counted), 13,
                PlotCanvas::Anchor::Middle);
    // Panel p holds groups of p + 1 targets, matching values[size - 1].
    for (int panel = 0; panel < 4; ++panel) {
        drawPanelFrame(figure, layout, panel);
        for (int i = 0; i < conditions.size(); ++i)
            drawConditionBand(figure, layout, panel, i, points.values[panel][i],
                              mapColour(conditions[i].mapName));
    }
    drawConditionAxis(figure, layout, conditions);
    drawCompletionKey(figure, layout);
    return figure;
}

PlotCanvas modelFigure(const ModelEstimates &model)
{
    const double rowHeight = 30, top = 70, labelWidth = 380;
    // The figure's height grows by one row of 30 per term, with room above for the titles and
    // below for the axis.
    const QSizeF size(1000, top + rowHeight * model.terms.size() + 60);
    PlotCanvas figure(size);
    figure.text(QPointF(size.width() / 2, 26),
                QStringLiteral("The study's model: ratio of completion times, with 95% intervals"),
                16, PlotCanvas::Anchor::Middle, true);
    figure.text(
        QPointF(size.width() / 2, 46),
        QStringLiteral("%1 (%2 groups of %3 intact runs)%4")
            .arg(model.formula)
            .arg(model.groups)
            .arg(model.runs)
            .arg(model.converged ? QString() : QStringLiteral("; the fit did not converge")),
        12, PlotCanvas::Anchor::Middle);
    // The range starts at 1, so the line at ratio 1 always falls within it. A lower bound of 0 or
    // below is left out, because it has no logarithm.
    double lowest = 1, highest = 1;
    for (const ModelEstimates::Term &term : model.terms) {
        if (term.low > 0)
            lowest = qMin(lowest, term.low);
        highest = qMax(highest, term.high);
    }
    // A factor of 1.25 of margin on each side, so bounds 0.5 and 2 become 0.4 and 2.5.
    lowest /= 1.25;
    highest *= 1.25;
    const double left = labelWidth + 20, right = size.width() - 30;
    // The logarithm of a ratio maps linearly from lowest at the left to highest at the right;
    // values below lowest are pinned to the left edge. With 0.4 to 2.5, ratio 1 lands exactly in
    // the middle.
    const auto xOf = [&](double ratio) {
        return left + (std::log(qMax(ratio, lowest)) - std::log(lowest)) /
                          (std::log(highest) - std::log(lowest)) * (right - left);
    };
    const double bottom = top + rowHeight * model.terms.size();
    // Ratios at 1, 2 and 5 times the powers of ten in range.
    for (int power = qFloor(std::log10(lowest)); power <= qCeil(std::log10(highest)); ++power) {
        // The candidates are 1, 2 and 5 times each power of ten, and those outside the range are
        // skipped. With 0.4 to 2.5, that leaves 0.5, 1 and 2.
        for (double factor : {1.0, 2.0, 5.0}) {
            const double ratio = factor * qPow(10, power);
            if (ratio < lowest || ratio > highest)
                continue;
            // Ratio 1, no difference from the baseline, gets a black line; the other ratios get
            // light grid lines.
            figure.line(QPointF(xOf(ratio), top - 6), QPointF(xOf(ratio), bottom),
                        ratio == 1 ? QColor(Qt::black) : QColor(225, 225, 225),
                        ratio == 1 ? 1.5 : 1);
            figure.text(QPointF(xOf(ratio), bottom + 18), QString::number(ratio), 12,
                        PlotCanvas::Anchor::Middle);
        }
    }
    figure.text(QPointF((left + right) / 2, bottom + 40),
                QStringLiteral("completion time, times that of the baseline (log scale)"), 12,
                PlotCanvas::Anchor::Middle);
    for (int i = 0; i < model.terms.size(); ++i) {
        const ModelEstimates::Term &term = model.terms[i];
        const double y = top + rowHeight * (i + 0.5);
        figure.text(QPointF(labelWidth, y + 4), term.label, 13, PlotCanvas::Anchor::End);
        // The interval is drawn as a line with the ratio as a dot on it. A low bound of 0 or less
        // starts at the left edge through xOf's pinning.
        figure.line(QPointF(xOf(term.low), y), QPointF(xOf(term.high), y), Qt::black, 2);
        figure.circle(QPointF(xOf(term.ratio), y), 5, Qt::black, QColor(0x1b, 0x6e, 0xc2), 1);
    }
    return figure;
}

} // namespace ReportPictures
