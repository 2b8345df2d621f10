// Guards the compiled-in map pictures: their size, and every pixel against
// the layout of the frame, the caves and the rooms.
#include "arena/arenamapitem.h"

#include <QDir>
#include <QImage>
#include <QTest>

namespace {

// Picture pixels, both ends of each range included.
struct Box
{
    int x0, x1, y0, y1;
    // Both ends are inclusive, and the order is x range then y range. For example, {0, 499, 0, 4}
    // covers 500 × 5 = 2500 pixels.
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct EdgePixel
{
    // One pixel whose alpha must match exactly, neither 0 nor 255.
    int x, y, alpha;
};

// Four strips, each 5 pixels wide, along the edges of a 500 × 500 picture. They overlap at the
// corners, which is harmless because a box only answers whether it contains a pixel.
const QList<Box> frame = {{0, 499, 0, 4}, {0, 499, 495, 499}, {0, 4, 0, 499}, {495, 499, 0, 499}};

const QList<Box> caves = {
    {53, 153, 5, 52},    {213, 299, 50, 132},  {90, 162, 101, 186},  {218, 494, 191, 283},
    {73, 133, 271, 361}, {208, 338, 320, 388}, {385, 494, 408, 494},
};

const QList<Box> rooms = {
    {190, 195, 5, 118},   {182, 202, 114, 118}, {5, 136, 114, 118},   {249, 385, 114, 118},
    {381, 385, 5, 136},   {154, 231, 152, 157}, {190, 195, 152, 423}, {154, 231, 419, 423},
    {381, 385, 182, 309}, {381, 494, 190, 195}, {381, 393, 304, 309}, {440, 494, 304, 309},
};

// Beyond the right end of the I's top bar, and beyond the stub's free end.
const QList<EdgePixel> roomsEdges = {{232, 154, 34}, {394, 306, 170}};

struct Layout
{
    QList<Box> walls;
    QList<EdgePixel> edges;
};

// Any name other than the two listed gets the frame alone, which is what simple.png is checked
// against.
Layout layoutOf(const QString &map)
{
    if (map == QLatin1String("cavesq.png"))
        return {frame + caves, {}};
    if (map == QLatin1String("rooms.png"))
        return {frame + rooms, roomsEdges};
    return {frame, {}};
}

// Walls are checked before edge pixels, so a pixel inside a wall is expected opaque even if it is
// listed as an edge. Example: (232, 154) lies just past the x 154–231 box of the rooms, so no wall
// contains it and the edge list gives it 34.
int expectedAlpha(const Layout &layout, int x, int y)
{
    for (const Box &wall : layout.walls)
        if (wall.contains(x, y))
            return 255;
    for (const EdgePixel &edge : layout.edges)
        if (edge.x == x && edge.y == y)
            return edge.alpha;
    return 0;
}

QImage picture(const QString &map)
{
    // Converting to ARGB32 lets qAlpha read the alpha straight, whatever format the file is stored
    // in.
    return QImage(QStringLiteral(":/maps/") + map).convertToFormat(QImage::Format_ARGB32);
}

void addMapRows()
{
    // Shared by four data functions, so every per-map test runs over the same three pictures.
    QTest::addColumn<QString>("map");
    QTest::newRow("open field") << QStringLiteral("simple.png");
    QTest::newRow("caves") << QStringLiteral("cavesq.png");
    QTest::newRow("rooms") << QStringLiteral("rooms.png");
}

} // namespace

class TestMapPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resourceDirectoryHoldsTheThreePictures();
    void picturesAre500By500WithAnAlphaChannel_data();
    void picturesAre500By500WithAnAlphaChannel();
    void everyPixelIsWallFloorOrANamedEdgePixel_data();
    void everyPixelIsWallFloorOrANamedEdgePixel();
    void wallsAreBlack_data();
    void wallsAreBlack();
    void doorwaysOfTheRoomsAreOpen_data();
    void doorwaysOfTheRoomsAreOpen();
    void onlyTwoPixelsOfTheRoomsAreNeitherClearNorOpaque_data();
    void onlyTwoPixelsOfTheRoomsAreNeitherClearNorOpaque();
};

void TestMapPictures::initTestCase()
{
    // Loading through the map item's loader links the resources in.
    QVERIFY(!ArenaMapItem::loadPicture(QStringLiteral("simple.png")).isNull());
}

void TestMapPictures::resourceDirectoryHoldsTheThreePictures()
{
    // The entries are sorted by name, so the expected list is alphabetical. Any extra file in the
    // directory makes the comparison fail.
    QCOMPARE(QDir(QStringLiteral(":/maps")).entryList(QDir::Files, QDir::Name),
             QStringList({QStringLiteral("cavesq.png"), QStringLiteral("rooms.png"),
                          QStringLiteral("simple.png")}));
}

void TestMapPictures::picturesAre500By500WithAnAlphaChannel_data()
{
    addMapRows();
}

void TestMapPictures::picturesAre500By500WithAnAlphaChannel()
{
    QFETCH(QString, map);
    // The image is read as stored, without conversion, so hasAlphaChannel reflects the file's own
    // format.
    const QImage image(QStringLiteral(":/maps/") + map);
    QCOMPARE(image.size(), QSize(500, 500));
    QVERIFY(image.hasAlphaChannel());
}

void TestMapPictures::everyPixelIsWallFloorOrANamedEdgePixel_data()
{
    addMapRows();
}

void TestMapPictures::everyPixelIsWallFloorOrANamedEdgePixel()
{
    QFETCH(QString, map);
    const QImage image = picture(map);
    const Layout layout = layoutOf(map);
    // This visits 250,000 pixels row by row. QFAIL stops at the first mismatch, so only that pixel
    // is reported.
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x)
            if (qAlpha(image.pixel(x, y)) != expectedAlpha(layout, x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) has alpha %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(qAlpha(image.pixel(x, y)))
                                     .arg(expectedAlpha(layout, x, y))));
}

void TestMapPictures::wallsAreBlack_data()
{
    addMapRows();
}

void TestMapPictures::wallsAreBlack()
{
    QFETCH(QString, map);
    const QImage image = picture(map);
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x) {
            const QRgb p = image.pixel(x, y);
            // Only pixels with some alpha must be black; fully clear pixels may carry any colour.
            if (qAlpha(p) > 0 && (qRed(p) || qGreen(p) || qBlue(p)))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is not black").arg(x).arg(y)));
        }
}

void TestMapPictures::doorwaysOfTheRoomsAreOpen_data()
{
    QTest::addColumn<int>("x0");
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("y0");
    QTest::addColumn<int>("y1");
    // Each gap lies between two boxes of the rooms layout. For example, x 137–181 falls between
    // the box ending at x 136 and the one starting at x 182.
    QTest::newRow("x 137-181 on the line y 114-118") << 137 << 181 << 114 << 118;
    QTest::newRow("x 203-248 on the line y 114-118") << 203 << 248 << 114 << 118;
    QTest::newRow("y 137-181 on the line x 381-385") << 381 << 385 << 137 << 181;
    QTest::newRow("x 394-439 on the line y 304-309") << 394 << 439 << 304 << 309;
}

void TestMapPictures::doorwaysOfTheRoomsAreOpen()
{
    QFETCH(int, x0);
    QFETCH(int, x1);
    QFETCH(int, y0);
    QFETCH(int, y1);
    const QImage image = picture(QStringLiteral("rooms.png"));
    // The walls on either side reach the doorway's ends.
    const bool horizontal = y1 - y0 < x1 - x0;
    const QPoint before = horizontal ? QPoint(x0 - 1, y0) : QPoint(x0, y0 - 1);
    const QPoint after = horizontal ? QPoint(x1 + 1, y0) : QPoint(x0, y1 + 1);
    QCOMPARE(qAlpha(image.pixel(before)), 255);
    QCOMPARE(qAlpha(image.pixel(after)), 255);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // The one half-covered pixel at the stub's end lies in this gap.
            const int expected = (x == 394 && y == 306) ? 170 : 0;
            QCOMPARE(qAlpha(image.pixel(x, y)), expected);
        }
}

void TestMapPictures::onlyTwoPixelsOfTheRoomsAreNeitherClearNorOpaque_data()
{
    addMapRows();
}

void TestMapPictures::onlyTwoPixelsOfTheRoomsAreNeitherClearNorOpaque()
{
    QFETCH(QString, map);
    const QImage image = picture(map);
    // Pixels are collected with y in the outer loop, so the expected list must be in the same
    // order. roomsEdges lists (232, 154) before (394, 306) to match.
    QList<EdgePixel> found;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            if (alpha != 0 && alpha != 255)
                found.append({x, y, alpha});
        }
    const QList<EdgePixel> expected = layoutOf(map).edges;
    // For simple.png and cavesq.png the expected list is empty, so a single partly transparent
    // pixel fails the test.
    QCOMPARE(found.size(), expected.size());
    for (int i = 0; i < found.size(); ++i) {
        QCOMPARE(found.at(i).x, expected.at(i).x);
        QCOMPARE(found.at(i).y, expected.at(i).y);
        QCOMPARE(found.at(i).alpha, expected.at(i).alpha);
    }
}

QTEST_MAIN(TestMapPictures)
#include "tst_mappictures.moc"
