// Guards the arena's wall test: WallMap and the map item must answer as the
// picture scaled to the arena and tested by its mask shape does, everywhere
// but at an exact touch, and the map item must lie and draw like that item.
#include "arena/arenamapitem.h"
#include "arena/wallmap.h"
#include "support/shapewalls.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

// The radius of the robot disc that both wall tests are asked about; robotShape uses the same
// 100-unit diameter.
const double robotRadius = 50;

// A triangle 100 units wide and 100 high around position, with its base 50 below and its apex 50
// above.
QPolygonF targetTriangle(const QPointF &position)
{
    return QPolygonF(
        {position + QPointF(-50, 50), position + QPointF(50, 50), position + QPointF(0, -50)});
}

QPainterPath robotShape()
{
    QPainterPath path;
    path.addEllipse(QRectF(-50, -50, 100, 100));
    return path;
}

// Collides with exactly the robot's shape (an ellipse item would add its pen).
class RobotLikeItem : public QGraphicsItem
{
public:
    // The bounding rectangle is 2 units larger on each side than the circle, while shape() is the
    // exact circle used for collisions.
    QRectF boundingRect() const override { return QRectF(-52, -52, 104, 104); }
    QPainterPath shape() const override { return robotShape(); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
};

// The z part of the 2D cross product. It is zero when the two vectors are parallel, which marks a
// point on a straight run.
double cross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// The corners of the wall outline and the straight edges between them, in
// scene coordinates.
struct OutlineGeometry
{
    QList<QPointF> corners;
    QList<QLineF> edges;
};

// Each moveTo starts a new loop, and every element, curve points included, is shifted by origin()
// into scene coordinates. Points that repeat their predecessor are dropped.
OutlineGeometry outlineGeometry(const WallMap &walls)
{
    OutlineGeometry geometry;
    const QPainterPath &outline = walls.outline();
    QList<QList<QPointF>> loops;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        if (e.isMoveTo())
            loops.append(QList<QPointF>());
        const QPointF p = QPointF(e) + walls.origin();
        if (loops.last().isEmpty() || loops.last().last() != p)
            loops.last().append(p);
    }
    for (QList<QPointF> loop : loops) {
        // A loop that closes on its first point loses the repeated point; the size guard keeps a
        // single point from being emptied.
        while (loop.size() > 1 && loop.first() == loop.last())
            loop.removeLast();
        QList<QPointF> corners;
        for (int i = 0; i < loop.size(); ++i) {
            // The indices wrap around, so the point before index 0 is the last point and the point
            // after the last is the first.
            const QPointF previous = loop.at((i + loop.size() - 1) % loop.size());
            const QPointF next = loop.at((i + 1) % loop.size());
            // The test is exact. In (0,0), (5,0), (10,0) the middle point gives a cross product of
            // 0 and is dropped, while a turn keeps its point.
            if (cross(loop.at(i) - previous, next - loop.at(i)) != 0)
                corners.append(loop.at(i));
        }
        // The edges close each loop: the last corner joins the first.
        for (int i = 0; i < corners.size(); ++i)
            geometry.edges.append(QLineF(corners.at(i), corners.at((i + 1) % corners.size())));
        geometry.corners += corners;
    }
    return geometry;
}

enum class Probe { Robot, Target };

// Asks both tests about one kind of shape along lines through the walls. Our
// answer is cheap, so each line is first scanned finely with it and every
// place where it changes is pinned down by bisection; the shape-based test is
// then asked close beside each such contact, on both sides, and at a few
// places in between. A disagreement within 1e-6 units of a contact counts as
// tangency, any other as a fault.
class Comparison
{
public:
    // The comparison holds references, so walls and reference must outlive it.
    Comparison(const WallMap &walls, ShapeWalls &reference, Probe probe, double pixel)
        : walls(walls), reference(reference), probe(probe), pixel(pixel)
    {
    }

    bool ours(const QPointF &p) const
    {
        return probe == Probe::Robot ? walls.discHitsWall(p, robotRadius)
                                     : walls.polygonHitsWall(targetTriangle(p));
    }

    // Non-const because the ShapeWalls queries are non-const.
    bool theirs(const QPointF &p)
    {
        return probe == Probe::Robot ? reference.discHitsWall(p, robotRadius)
                                     : reference.polygonHitsWall(targetTriangle(p));
    }

    // Each call counts one probe. Agreement returns at once. A disagreement within 1e-6 of a
    // contact counts as tangency, and any other as a disagreement, of which the first five are
    // kept with 17 significant digits so they can be reproduced exactly.
    void check(const QPointF &p, double distanceToContact)
    {
        ++probes;
        if (ours(p) == theirs(p))
            return;
        if (distanceToContact <= 1e-6) {
            ++tangent;
            return;
        }
        ++disagreements;
        if (examples.size() < 5)
            examples.append(
                QStringLiteral("(%1, %2)").arg(p.x(), 0, 'g', 17).arg(p.y(), 0, 'g', 17));
    }

    void sweep(const QPointF &from, const QPointF &direction, double length)
    {
        // The step is 0.05 units, so a 90-unit line is sampled about 1800 times.
        const double step = 0.05;
        QList<double> contacts;
        bool previous = ours(from);
        for (double t = step; t <= length; t += step) {
            const bool current = ours(from + t * direction);
            if (current != previous) {
                // Sixty halvings shrink the 0.05-unit bracket far below a double's resolution at
                // these distances. lo stays on the earlier answer's side and hi on the new one,
                // and their midpoint is the contact.
                double lo = t - step, hi = t;
                for (int i = 0; i < 60; ++i) {
                    const double mid = 0.5 * (lo + hi);
                    (ours(from + mid * direction) == previous ? lo : hi) = mid;
                }
                contacts.append(0.5 * (lo + hi));
            }
            // Several changes along one line yield several contacts.
            previous = current;
        }
        // The distance to the nearest contact is 1e300 when there is none, so such a check never
        // counts as tangency.
        auto distance = [&contacts](double t) {
            double d = 1e300;
            for (double c : contacts)
                d = std::min(d, std::abs(t - c));
            return d;
        };
        // Each delta here exceeds 1e-6. A disagreement beside a contact is therefore always
        // counted, never treated as tangency.
        for (double c : contacts)
            for (double delta : {1e-5, 1e-3, 0.02, pixel / 3, pixel})
                for (double side : {-1., 1.})
                    check(from + (c + side * delta) * direction, delta);
        // A few places along the line, in case the shape-based test sees a
        // contact that ours does not.
        for (int k = 0; k < 5; ++k) {
            // These are the centres of the five fifths, moved by 0.0137. For length 90: 9.0137,
            // 27.0137, 45.0137, 63.0137 and 81.0137.
            const double t = (k + 0.5) * length / 5 + 0.0137;
            check(from + t * direction, distance(t));
        }
    }

    const WallMap &walls;
    ShapeWalls &reference;
    Probe probe;
    double pixel;
    // These counters are read by report() and by the test functions; examples holds at most five
    // entries.
    int probes = 0;
    int tangent = 0;
    int disagreements = 0;
    QStringList examples;
};

// The scene's y axis points down, so 225 degrees gives (-0.707, -0.707), up and to the left.
QPointF unit(double degrees)
{
    const double r = qDegreesToRadians(degrees);
    return QPointF(std::cos(r), std::sin(r));
}

void report(const char *what, const Comparison &c)
{
    // One line per kind of probe, tagged with the data row, so the counts can be followed in the
    // test log.
    qInfo("%s, %s: %d probes, %d disagreements, %d at tangency", QTest::currentDataTag(), what,
          c.probes, c.disagreements, c.tangent);
}

// The open field is taken at four sizes, so that a scaled picture pixel (size / 500) is 6, 6.5, 7
// and 10 units wide.
void addArenaRows()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<double>("size");
    QTest::newRow("open field, 3000 units") << QStringLiteral("simple.png") << 3000.0;
    QTest::newRow("open field, 3250 units") << QStringLiteral("simple.png") << 3250.0;
    QTest::newRow("open field, 3500 units") << QStringLiteral("simple.png") << 3500.0;
    QTest::newRow("open field, 5000 units") << QStringLiteral("simple.png") << 5000.0;
    QTest::newRow("caves, 5000 units") << QStringLiteral("cavesq.png") << 5000.0;
    QTest::newRow("rooms, 5000 units") << QStringLiteral("rooms.png") << 5000.0;
}

// The moveTo points, that is, where each outline starts, in the path's own coordinates.
QList<QPointF> outlineStarts(const QPainterPath &path)
{
    QList<QPointF> starts;
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).isMoveTo())
            starts.append(path.elementAt(i));
    return starts;
}

QImage render(QGraphicsScene &scene, const QRectF &source, double scale)
{
    // The image is the source size times scale, rounded. A 5000-unit arena at 0.1157 gives 578.5,
    // which rounds to 579 pixels a side.
    QImage image((source.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Both scenes are rendered the same way onto white, so their pixels differ only by what the
    // items draw.
    scene.render(&painter, QRectF(image.rect()), source);
    return image;
}

int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

} // namespace

class TestWallMap : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithTheShapeTestAroundEveryWallCorner_data();
    void agreesWithTheShapeTestAroundEveryWallCorner();
    void agreesWithTheShapeTestAcrossEveryWallEdge_data();
    void agreesWithTheShapeTestAcrossEveryWallEdge();
    void agreesWithTheShapeTestOverTheWholeArena_data();
    void agreesWithTheShapeTestOverTheWholeArena();
    void aWallWhoseOutlineStartsInsideTheTrueCurveIsHitAsByTheShapeTest();
    void indexMappingIsThatOfQtsScaling_data();
    void indexMappingIsThatOfQtsScaling();
    void everyPixelThatIsNotFullyTransparentIsWall_data();
    void everyPixelThatIsNotFullyTransparentIsWall();
    void outlineHasTheScaledMasksGeometryAndStartingPoints_data();
    void outlineHasTheScaledMasksGeometryAndStartingPoints();
    void robotMovesFreelyFromTheMiddleOfTheOpenFieldUntilItTouchesTheFrame_data();
    void robotMovesFreelyFromTheMiddleOfTheOpenFieldUntilItTouchesTheFrame();
    void robotFitsThroughEveryDoorwayOfTheRooms_data();
    void robotFitsThroughEveryDoorwayOfTheRooms();
    void containsWallAnswersForPoints_data();
    void containsWallAnswersForPoints();
    void nonConvexPolygonGetsTheShapeTestsAnswer();
    void nullOrUnknownMapHasNoWalls_data();
    void nullOrUnknownMapHasNoWalls();
    void mapItemLiesLikeTheScaledPixmapItem();
    void sceneQueriesOnTheMapItemAgreeWithTheScaledPixmapItem_data();
    void sceneQueriesOnTheMapItemAgreeWithTheScaledPixmapItem();
    void mapItemDrawsTheScaledPicturesPixels_data();
    void mapItemDrawsTheScaledPicturesPixels();
};

void TestWallMap::agreesWithTheShapeTestAroundEveryWallCorner_data()
{
    addArenaRows();
}

void TestWallMap::agreesWithTheShapeTestAroundEveryWallCorner()
{
    QFETCH(QString, map);
    QFETCH(double, size);
    const ArenaMapItem item(map, size);
    ShapeWalls reference(map, size);
    // One scaled picture pixel: 10 units at 5000, 6.5 at 3250.
    const double pixel = size / 500;
    const OutlineGeometry geometry = outlineGeometry(item.walls());
    // At least eight corners must be found, so that the sweeps below have something to test.
    QVERIFY(geometry.corners.size() >= 8);

    for (Probe probe : {Probe::Robot, Probe::Target}) {
        Comparison comparison(item.walls(), reference, probe, pixel);
        for (const QPointF &corner : geometry.corners)
            for (int k = 0; k < 8; ++k)
                comparison.sweep(corner, unit(45 * k + 11.3), 90);
        report(probe == Probe::Robot ? "robots around corners" : "targets around corners",
               comparison);
        QVERIFY2(comparison.disagreements == 0, qPrintable(comparison.examples.join(' ')));
    }
}

void TestWallMap::agreesWithTheShapeTestAcrossEveryWallEdge_data()
{
    addArenaRows();
}

void TestWallMap::agreesWithTheShapeTestAcrossEveryWallEdge()
{
    QFETCH(QString, map);
    QFETCH(double, size);
    const ArenaMapItem item(map, size);
    ShapeWalls reference(map, size);
    const double pixel = size / 500;
    const OutlineGeometry geometry = outlineGeometry(item.walls());

    for (Probe probe : {Probe::Robot, Probe::Target}) {
        Comparison comparison(item.walls(), reference, probe, pixel);
        for (const QLineF &edge : geometry.edges) {
            // The unit normal (-dy, dx) divided by the length points to the left of the edge's
            // direction.
            const QPointF normal = QPointF(-edge.dy(), edge.dx()) / edge.length();
            for (double along : {0.25, 0.5, 0.75}) {
                const QPointF onEdge = edge.pointAt(along);
                // Start on the wall and run out across the floor.
                const QPointF out =
                    item.walls().containsWall(onEdge + 0.5 * normal) ? -normal : normal;
                // Each sweep starts two pixels inside the wall. The normal was flipped above if
                // the wall lay on its other side.
                comparison.sweep(onEdge - 2 * pixel * out, out, 90);
            }
        }
        report(probe == Probe::Robot ? "robots across edges" : "targets across edges", comparison);
        QVERIFY2(comparison.disagreements == 0, qPrintable(comparison.examples.join(' ')));
    }
}

void TestWallMap::agreesWithTheShapeTestOverTheWholeArena_data()
{
    addArenaRows();
}

void TestWallMap::agreesWithTheShapeTestOverTheWholeArena()
{
    QFETCH(QString, map);
    QFETCH(double, size);
    const ArenaMapItem item(map, size);
    ShapeWalls reference(map, size);
    for (Probe probe : {Probe::Robot, Probe::Target}) {
        Comparison comparison(item.walls(), reference, probe, size / 500);
        // The non-integer step and the offsets of 0.37 and 0.71 keep the grid off pixel
        // boundaries. At 5000 the step is about 211 units, giving 24 by 24 points.
        const double step = size / 23.7;
        for (double y = -0.5 * size + 0.37; y < 0.5 * size; y += step)
            for (double x = -0.5 * size + 0.71; x < 0.5 * size; x += step)
                comparison.check(QPointF(x, y), 1e300);
        report(probe == Probe::Robot ? "robots on a grid" : "targets on a grid", comparison);
        QCOMPARE(comparison.disagreements, 0);
    }
}

void TestWallMap::aWallWhoseOutlineStartsInsideTheTrueCurveIsHitAsByTheShapeTest()
{
    // Qt tests a curved shape as straight pieces, but also asks whether the
    // first point of each wall outline lies inside the true curve. The "I" of
    // the rooms map begins its outline at its top-left corner; its top-right
    // corner is an ordinary one. A robot coming at them diagonally therefore
    // touches the first a little farther out than the second.
    const ArenaMapItem item(QStringLiteral("rooms.png"), 5000);
    ShapeWalls reference(QStringLiteral("rooms.png"), 5000);
    // The corners are given in picture-scaled coordinates, and origin() moves them into the scene.
    const QPointF startCorner = QPointF(1540, 1520) + item.walls().origin();
    const QPointF plainCorner = QPointF(2320, 1520) + item.walls().origin();
    // The premise of the test: the first corner must really be where an outline starts.
    QVERIFY(outlineStarts(item.walls().outline()).contains(startCorner - item.walls().origin()));

    // The search bisects between 40 and 60 units from the corner, keeping lo on the hitting side.
    // Fifty halvings of 20 units leave about 2e-14, and the last hitting distance is returned.
    auto contactDistance = [](const QPointF &corner, const QPointF &direction, auto hits) {
        double lo = 40, hi = 60;
        for (int i = 0; i < 50; ++i) {
            const double mid = 0.5 * (lo + hi);
            (hits(corner + mid * direction) ? lo : hi) = mid;
        }
        return lo;
    };
    const QPointF upLeft = unit(225);
    const QPointF upRight = unit(315);
    auto ours = [&](const QPointF &p) { return item.walls().discHitsWall(p, robotRadius); };
    auto theirs = [&](const QPointF &p) { return reference.discHitsWall(p, robotRadius); };

    const double atStart = contactDistance(startCorner, upLeft, ours);
    const double atPlain = contactDistance(plainCorner, upRight, ours);
    // At each corner, our answer must be within 1e-6 of the shape test's answer.
    QVERIFY2(std::abs(atStart - contactDistance(startCorner, upLeft, theirs)) < 1e-6,
             qPrintable(QString::number(atStart, 'g', 17)));
    QVERIFY2(std::abs(atPlain - contactDistance(plainCorner, upRight, theirs)) < 1e-6,
             qPrintable(QString::number(atPlain, 'g', 17)));
    // The starting corner must be touched more than 1e-3 units farther out than the plain one.
    QVERIFY2(
        atStart > atPlain + 1e-3,
        qPrintable(QStringLiteral("%1 vs %2").arg(atStart, 0, 'g', 17).arg(atPlain, 0, 'g', 17)));
}

void TestWallMap::indexMappingIsThatOfQtsScaling_data()
{
    QTest::addColumn<int>("size");
    for (int size : {3000, 3250, 3500, 5000, 777, 1234, 4321, 5001})
        QTest::newRow(qPrintable(QStringLiteral("%1 units").arg(size))) << size;
}

void TestWallMap::indexMappingIsThatOfQtsScaling()
{
    // The row's size is both the scaled height and WallMap's size.
    QFETCH(int, size);
    // Each pixel shows its own column and row; one transparent pixel keeps
    // the picture's alpha channel, as the maps have one.
    QImage coded(500, 500, QImage::Format_ARGB32);
    // Red holds the low eight bits of x, green bit 0 bit 8 of x, green bit 1 bit 8 of y, and blue
    // the low eight bits of y. For example, x = 300 gives red 44 and green bit 0 set.
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x)
            coded.setPixel(x, y, qRgba(x & 255, (x >> 8) | ((y >> 8) << 1), y & 255, 255));
    coded.setPixel(499, 499, qRgba(0, 0, 0, 0));
    // FastTransformation takes the nearest source pixel. The 500-pixel square becomes size by
    // size.
    const QImage scaled = QPixmap::fromImage(coded)
                              .scaledToHeight(size, Qt::FastTransformation)
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    const WallMap walls(coded, size);
    QCOMPARE(walls.scaledSize(), scaled.size());
    const WallMap::Axis &columns = walls.columnAxis();
    const WallMap::Axis &rows = walls.rowAxis();
    QCOMPARE(columns.sampledLength(), scaled.width());
    QCOMPARE(rows.sampledLength(), scaled.height());
    // Along the first row, each scaled column's colour gives back its source column, which
    // sourceIndex must return. Red 44 with green bit 0 set means column 300.
    for (int x = 0; x < scaled.width(); ++x) {
        const QRgb p = scaled.pixel(x, 0);
        QCOMPARE(columns.sourceIndex(x), qRed(p) | ((qGreen(p) & 1) << 8));
    }
    // Down the first column, blue and green bit 1 give the source row in the same way.
    for (int y = 0; y < scaled.height(); ++y) {
        const QRgb p = scaled.pixel(0, y);
        QCOMPARE(rows.sourceIndex(y), qBlue(p) | ((qGreen(p) >> 1) << 8));
    }
}

void TestWallMap::everyPixelThatIsNotFullyTransparentIsWall_data()
{
    QTest::addColumn<int>("alpha");
    // The alphas lie at both ends and on both sides of 128.
    for (int alpha : {0, 1, 34, 127, 128, 170, 254, 255})
        QTest::newRow(qPrintable(QStringLiteral("alpha %1").arg(alpha))) << alpha;
}

void TestWallMap::everyPixelThatIsNotFullyTransparentIsWall()
{
    QFETCH(int, alpha);
    QImage picture(500, 500, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 0, 0));
    // Everything is fully transparent except one pixel with the row's alpha.
    picture.setPixel(200, 300, qRgba(0, 0, 0, alpha));
    const double size = 1000;
    // 500 pixels over 1000 units make each pixel 2 units wide, so pixel (200, 300) covers 400 to
    // 402 and 600 to 602 before origin is added.
    const WallMap walls(picture, size);
    ShapeWalls reference(QPixmap::fromImage(picture), size);
    const QPointF centre = QPointF(401, 601) + walls.origin();
    // The pixmap item's own containment answer, as the reference sees it.
    const bool literal = reference.mapItem()->contains(reference.mapItem()->mapFromScene(centre));
    QCOMPARE(walls.containsWall(centre), literal);
    QCOMPARE(walls.containsWall(centre), alpha > 0);
    // The disc's centre is 50.5 units right of the pixel's centre, at 451.5. Its left edge, at
    // 401.5, still lies inside the pixel, so it hits exactly when the pixel is wall.
    QCOMPARE(walls.discHitsWall(centre + QPointF(50.5, 0), 50), alpha > 0);
    QCOMPARE(reference.discHitsWall(centre + QPointF(50.5, 0), 50), alpha > 0);
}

void TestWallMap::outlineHasTheScaledMasksGeometryAndStartingPoints_data()
{
    addArenaRows();
}

void TestWallMap::outlineHasTheScaledMasksGeometryAndStartingPoints()
{
    QFETCH(QString, map);
    QFETCH(double, size);
    const ArenaMapItem item(map, size);
    ShapeWalls reference(map, size);
    const QPainterPath ours = item.shape();
    const QPainterPath theirs = reference.mapItem()->shape();
    // The outline starts must match in order. simplified() compares the geometry without regard to
    // how the paths are divided.
    QCOMPARE(outlineStarts(ours), outlineStarts(theirs));
    QVERIFY(ours.simplified() == theirs.simplified());
}

void TestWallMap::robotMovesFreelyFromTheMiddleOfTheOpenFieldUntilItTouchesTheFrame_data()
{
    QTest::addColumn<double>("degrees");
    for (int degrees = 0; degrees < 360; degrees += 45)
        QTest::newRow(qPrintable(QStringLiteral("heading %1 degrees").arg(degrees)))
            << double(degrees);
}

void TestWallMap::robotMovesFreelyFromTheMiddleOfTheOpenFieldUntilItTouchesTheFrame()
{
    QFETCH(double, degrees);
    // The walls are copied out of a temporary map item.
    const WallMap walls = ArenaMapItem(QStringLiteral("simple.png"), 5000).walls();
    const QPointF heading = unit(degrees);
    // The frame is 50 units thick, so the disc's edge meets it 50 units short
    // of the scene's edge: its centre then lies 2400 out along the nearer axis.
    const double reach = 2400 / std::max(std::abs(heading.x()), std::abs(heading.y()));
    // Steps of 7 units run up to 1 unit short of reach. At 45 degrees, reach is 2400 / 0.7071,
    // about 3394.1.
    for (double t = 0; t < reach - 1; t += 7)
        QVERIFY2(!walls.discHitsWall(t * heading, robotRadius), qPrintable(QString::number(t)));
    // The contact must fall between 1e-3 before and 1e-3 after reach.
    QVERIFY(!walls.discHitsWall((reach - 1e-3) * heading, robotRadius));
    QVERIFY(walls.discHitsWall((reach + 1e-3) * heading, robotRadius));
}

void TestWallMap::robotFitsThroughEveryDoorwayOfTheRooms_data()
{
    // Each doorway is crossed along its middle, from 100 units before its
    // wall to 100 units beyond it, and once more with the robot moved over
    // so far that it grazes the doorway's near side by one unit.
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QPointF>("towardsSide");
    QTest::addColumn<double>("halfWidth");
    // The row names give pixel ranges of the picture, while from and to are scene points.
    QTest::newRow("x 137-181 on the line y 114-118")
        << QPointF(-905, -1460) << QPointF(-905, -1210) << QPointF(-1, 0) << 225.0;
    QTest::newRow("x 203-248 on the line y 114-118")
        << QPointF(-240, -1460) << QPointF(-240, -1210) << QPointF(1, 0) << 230.0;
    QTest::newRow("y 137-181 on the line x 381-385")
        << QPointF(1210, -905) << QPointF(1460, -905) << QPointF(0, 1) << 225.0;
    // The half-covered pixel at the stub's end is wall to the mask, so this
    // doorway opens from x 395.
    QTest::newRow("x 394-439 on the line y 304-309")
        << QPointF(1675, 440) << QPointF(1675, 700) << QPointF(1, 0) << 225.0;
}

void TestWallMap::robotFitsThroughEveryDoorwayOfTheRooms()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QPointF, towardsSide);
    QFETCH(double, halfWidth);
    const WallMap walls = ArenaMapItem(QStringLiteral("rooms.png"), 5000).walls();
    const QLineF path(from, to);
    // t grows by 1 / length, one unit of distance per step.
    for (double t = 0; t <= 1; t += 1 / path.length())
        QVERIFY2(!walls.discHitsWall(path.pointAt(t), robotRadius),
                 qPrintable(QStringLiteral("at %1").arg(t * path.length())));
    // The disc is moved halfWidth - 50 + 1 toward the side: 176 units for 225, so its edge reaches
    // 1 unit past the doorway's half-width.
    const QPointF grazing = towardsSide * (halfWidth - robotRadius + 1);
    bool blocked = false;
    // The scan stops at the first hit.
    for (double t = 0; t <= 1 && !blocked; t += 1 / path.length())
        blocked = walls.discHitsWall(path.pointAt(t) + grazing, robotRadius);
    QVERIFY(blocked);
}

void TestWallMap::containsWallAnswersForPoints_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("wall");
    const QString rooms = QStringLiteral("rooms.png");
    // The rows straddle pixel edges. The left edge of the stem (-600) is wall, while its right
    // edge (-540) is not, and points 1e-6 away from each edge get the opposite answers.
    QTest::newRow("frame corner") << rooms << QPointF(-2495, -2495) << true;
    QTest::newRow("middle of the floor") << rooms << QPointF(0, 0) << false;
    QTest::newRow("left edge of the I's stem") << rooms << QPointF(-600, 0) << true;
    QTest::newRow("just left of the I's stem") << rooms << QPointF(-600.000001, 0) << false;
    QTest::newRow("right edge of the I's stem") << rooms << QPointF(-540, 0) << false;
    QTest::newRow("just inside the I's right edge") << rooms << QPointF(-540.000001, 0) << true;
    QTest::newRow("half-covered pixel beyond the I's bar") << rooms << QPointF(-175, -955) << true;
    QTest::newRow("outside the arena") << rooms << QPointF(2600, 0) << false;
    QTest::newRow("open field centre") << QStringLiteral("simple.png") << QPointF(0, 0) << false;
}

void TestWallMap::containsWallAnswersForPoints()
{
    QFETCH(QString, map);
    QFETCH(QPointF, point);
    QFETCH(bool, wall);
    const ArenaMapItem item(map, 5000);
    ShapeWalls reference(map, 5000);
    QCOMPARE(item.walls().containsWall(point), wall);
    // The pixmap item's own answer must agree with the row as well.
    QCOMPARE(reference.mapItem()->contains(reference.mapItem()->mapFromScene(point)), wall);
}

void TestWallMap::nonConvexPolygonGetsTheShapeTestsAnswer()
{
    const WallMap walls = ArenaMapItem(QStringLiteral("rooms.png"), 5000).walls();
    ShapeWalls reference(QStringLiteral("rooms.png"), 5000);
    // A "U" whose opening holds the bottom bar of the I without touching it,
    // and the same U moved up onto the bar.
    const QPolygonF cup({QPointF(-1050, 1700), QPointF(-1000, 1700), QPointF(-1000, 1760),
                         QPointF(-150, 1760), QPointF(-150, 1700), QPointF(-100, 1700),
                         QPointF(-100, 1800), QPointF(-1050, 1800)});
    // The U lies around the bar, so its bounding box covers the bar while its outline does not;
    // only a test of the real shape answers false.
    QCOMPARE(reference.polygonHitsWall(cup), false);
    QCOMPARE(walls.polygonHitsWall(cup), false);
    // Moved up 30 units, the U reaches the bar.
    QCOMPARE(reference.polygonHitsWall(cup.translated(0, -30)), true);
    QCOMPARE(walls.polygonHitsWall(cup.translated(0, -30)), true);
}

void TestWallMap::nullOrUnknownMapHasNoWalls_data()
{
    QTest::addColumn<QString>("map");
    QTest::newRow("null name") << QString();
    QTest::newRow("name of no picture") << QStringLiteral("nosuch.png");
}

void TestWallMap::nullOrUnknownMapHasNoWalls()
{
    QFETCH(QString, map);
    // A default-constructed WallMap has no walls and is never hit.
    QVERIFY(WallMap().isEmpty());
    QVERIFY(!WallMap().discHitsWall(QPointF(), robotRadius));

    QGraphicsScene scene;
    auto *item = new ArenaMapItem(map, 5000);
    // Once added, the item belongs to the scene, which deletes it.
    scene.addItem(item);
    QVERIFY(item->pixmap().isNull());
    QVERIFY(item->walls().isEmpty());
    QVERIFY(item->boundingRect().isEmpty());
    for (const QPointF &p : {QPointF(-2500, -2500), QPointF(-2480, -2480), QPointF(0, 0)}) {
        QVERIFY(!item->walls().discHitsWall(p, robotRadius));
        QVERIFY(!item->walls().polygonHitsWall(targetTriangle(p)));
        QVERIFY(!item->walls().containsWall(p));
        // collidesWithPath takes item coordinates, hence the mapping from the scene.
        QVERIFY(!item->collidesWithPath(item->mapFromScene(robotShape().translated(p))));
        QVERIFY(!scene.items(p).contains(item));
    }
}

void TestWallMap::mapItemLiesLikeTheScaledPixmapItem()
{
    QGraphicsScene scene;
    auto *item = new ArenaMapItem(QStringLiteral("rooms.png"), 5000);
    scene.addItem(item);
    ShapeWalls reference(QStringLiteral("rooms.png"), 5000);
    // The type must be that of QGraphicsPixmapItem, whose value is 7.
    QCOMPARE(item->type(), int(QGraphicsPixmapItem::Type));
    QCOMPARE(item->type(), 7);
    // The item lies at minus half the size on both axes, so the picture spans the arena centred on
    // the origin.
    QCOMPARE(item->pos(), QPointF(-2500, -2500));
    QCOMPARE(item->sceneBoundingRect(), QRectF(-2500, -2500, 5000, 5000));
    QCOMPARE(item->boundingRect(), reference.mapItem()->boundingRect());
    QCOMPARE(item->zValue(), 0.0);
    QCOMPARE(int(item->flags()), 0);
    QCOMPARE(item->parentItem(), nullptr);
    // Only the picture itself is kept.
    QCOMPARE(item->pixmap().size(), QSize(500, 500));
}

void TestWallMap::sceneQueriesOnTheMapItemAgreeWithTheScaledPixmapItem_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::newRow("on the frame") << QPointF(-2470, 300);
    QTest::newRow("open floor") << QPointF(-1000, 1000);
    QTest::newRow("on the I's stem") << QPointF(-570, 0);
    QTest::newRow("beside the I's stem") << QPointF(-612.3, 0);
    QTest::newRow("just clear of the stub's end") << QPointF(1508, 570);
    QTest::newRow("at a doorway's side") << QPointF(-1180.2, -1340);
}

void TestWallMap::sceneQueriesOnTheMapItemAgreeWithTheScaledPixmapItem()
{
    QFETCH(QPointF, point);
    QGraphicsScene scene;
    auto *item = new ArenaMapItem(QStringLiteral("rooms.png"), 5000);
    scene.addItem(item);
    ShapeWalls reference(QStringLiteral("rooms.png"), 5000);
    QGraphicsScene &literal = reference.scene();
    const QGraphicsItem *literalMap = reference.mapItem();

    // A click.
    QCOMPARE(scene.items(point).contains(item), literal.items(point).contains(literalMap));
    // Selection boxes of several sizes around the point.
    for (double half : {3.0, 30.0, 70.0}) {
        QPainterPath box;
        box.addRect(QRectF(point - QPointF(half, half), point + QPointF(half, half)));
        QCOMPARE(scene.items(box).contains(item), literal.items(box).contains(literalMap));
        // ContainsItemShape only lists an item whose whole shape lies inside the box.
        QCOMPARE(scene.items(box, Qt::ContainsItemShape).contains(item),
                 literal.items(box, Qt::ContainsItemShape).contains(literalMap));
    }
    // A robot-shaped item, asked from both sides.
    RobotLikeItem robot;
    // The robot-shaped item sits on the stack and is taken out of the scene again before the test
    // ends.
    robot.setPos(point);
    scene.addItem(&robot);
    // The answer expected from both collision calls is the reference's disc test.
    const bool expected = reference.discHitsWall(point, robotRadius);
    QCOMPARE(item->collidesWithItem(&robot), expected);
    QCOMPARE(scene.collidingItems(&robot).contains(item), expected);
    scene.removeItem(&robot);
}

void TestWallMap::mapItemDrawsTheScaledPicturesPixels_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("allowedAtViewScale");
    QTest::newRow("rooms, 5000 units") << QStringLiteral("rooms.png") << 5000.0 << 0;
    QTest::newRow("caves, 5000 units") << QStringLiteral("cavesq.png") << 5000.0 << 0;
    QTest::newRow("open field, 3500 units") << QStringLiteral("simple.png") << 3500.0 << 0;
    QTest::newRow("open field, 3000 units") << QStringLiteral("simple.png") << 3000.0 << 0;
    // Pixels 6 and 7 wide in the scaled picture, drawn evenly 6.5 wide here.
    QTest::newRow("open field, 3250 units") << QStringLiteral("simple.png") << 3250.0 << 400;
}

void TestWallMap::mapItemDrawsTheScaledPicturesPixels()
{
    QFETCH(QString, map);
    QFETCH(double, size);
    QFETCH(int, allowedAtViewScale);
    QGraphicsScene scene;
    scene.addItem(new ArenaMapItem(map, size));
    ShapeWalls reference(map, size);
    const QRectF arena(-0.5 * size, -0.5 * size, size, size);

    // At this scale the arena is rendered as a view shows it: 579 pixels a side at 5000 units.
    const QImage ours = render(scene, arena, 0.1157);
    const QImage theirs = render(reference.scene(), arena, 0.1157);
    const int atViewScale = differingPixels(ours, theirs);
    qInfo("%s: %d of %lld pixels differ at the view scale", QTest::currentDataTag(), atViewScale,
          qint64(ours.width()) * ours.height());
    QVERIFY(atViewScale <= allowedAtViewScale);

    // Full scale, in windows over the picture's corners and middle.
    const double window = 200;
    // 200-unit windows at full scale lie over the top-left corner, the middle and the bottom-right
    // corner; each renders to 200 by 200 pixels.
    for (const QPointF &corner : {arena.topLeft(), arena.center() - QPointF(window, window) / 2,
                                  arena.bottomRight() - QPointF(window, window)}) {
        const QRectF source(corner, QSizeF(window, window));
        const int differing =
            differingPixels(render(scene, source, 1), render(reference.scene(), source, 1));
        // Where the view-scale render must match exactly, each window must match too. Otherwise up
        // to 400 differing pixels, two rows or columns of the window, are allowed.
        if (allowedAtViewScale == 0)
            QCOMPARE(differing, 0);
        else
            QVERIFY(differing <= 2 * window);
    }
}

QTEST_MAIN(TestWallMap)
#include "tst_wallmap.moc"
