// Draws the arena's three map pictures from their layout tables and writes
// them as PNG files into the directory given as the only argument.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include <iterator>

namespace {

const int side = 500;
const QRgb floorPixel = qRgba(0, 0, 0, 0);
const QRgb wallPixel = qRgba(0, 0, 0, 255);

// A wall as picture pixels, both ends of each range included.
struct Wall
{
    int x0, x1, y0, y1;
};

struct EdgePixel
{
    int x, y, alpha;
};

const Wall frame[] = {
    {0, 499, 0, 4},
    {0, 499, 495, 499},
    {0, 4, 0, 499},
    {495, 499, 0, 499},
};

const Wall caves[] = {
    {53, 153, 5, 52},    {213, 299, 50, 132},  {90, 162, 101, 186},  {218, 494, 191, 283},
    {73, 133, 271, 361}, {208, 338, 320, 388}, {385, 494, 408, 494},
};

const Wall rooms[] = {
    {190, 195, 5, 118},   {182, 202, 114, 118}, {5, 136, 114, 118},   {249, 385, 114, 118},
    {381, 385, 5, 136},   {154, 231, 152, 157}, {190, 195, 152, 423}, {154, 231, 419, 423},
    {381, 385, 182, 309}, {381, 494, 190, 195}, {381, 393, 304, 309}, {440, 494, 304, 309},
};

// Two half-covered pixels, as a drawing program leaves where a wall ends
// between pixels: one beyond the right end of the "I"'s top bar, one beyond
// the free end of the short stub. They lie outside the walls above, so the
// walls themselves stay whole.
const EdgePixel roomsEdges[] = {
    {232, 154, 34},
    {394, 306, 170},
};

void fill(QImage &image, const Wall &wall)
{
    for (int y = wall.y0; y <= wall.y1; ++y)
        for (int x = wall.x0; x <= wall.x1; ++x)
            image.setPixel(x, y, wallPixel);
}

QImage picture(const Wall *walls, size_t count)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(floorPixel);
    for (const Wall &wall : frame)
        fill(image, wall);
    for (size_t i = 0; i < count; ++i)
        fill(image, walls[i]);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: veltrano_mapgen OUTPUT_DIRECTORY" << Qt::endl;
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));

    QImage simple = picture(nullptr, 0);
    QImage cavesq = picture(caves, std::size(caves));
    QImage roomsPicture = picture(rooms, std::size(rooms));
    for (const EdgePixel &edge : roomsEdges)
        roomsPicture.setPixel(edge.x, edge.y, qRgba(0, 0, 0, edge.alpha));

    const struct
    {
        const char *name;
        const QImage &image;
    } outputs[] = {{"simple.png", simple}, {"cavesq.png", cavesq}, {"rooms.png", roomsPicture}};
    for (const auto &output : outputs) {
        const QString path = out.filePath(QString::fromLatin1(output.name));
        if (!output.image.save(path, "PNG", 9)) {
            err << "cannot write " << path << Qt::endl;
            return 1;
        }
    }
    return 0;
}
