// The wall test of a robot's step and of a target's placement: the wall map
// against the picture scaled to the arena and tested by its mask shape, on
// each map of the 5000-unit test arena, over fixed positions near walls and in
// the open. Ends with the ratios and the memory each way holds.
#include "arena/arenamapitem.h"
#include "arena/wallmap.h"
#include "bench/benchreport.h"
#include "support/shapewalls.h"

#include <QGraphicsItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const double arenaSize = 5000;
const double robotRadius = 50;
const char *const mapNames[] = {"simple.png", "cavesq.png", "rooms.png"};

QPolygonF targetTriangle(const QPointF &position)
{
    return QPolygonF(
        {position + QPointF(-50, 50), position + QPointF(50, 50), position + QPointF(0, -50)});
}

class RobotLikeItem : public QGraphicsItem
{
public:
    QRectF boundingRect() const override { return QRectF(-52, -52, 104, 104); }
    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addEllipse(QRectF(-50, -50, 100, 100));
        return path;
    }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
};

struct Arena
{
    std::string name;
    std::unique_ptr<QGraphicsScene> scene;
    ArenaMapItem *item = nullptr;
    std::unique_ptr<ShapeWalls> reference;
    RobotLikeItem *robot = nullptr;
    // Half of them within 20 units of a wall (hitting or not), half in
    // open floor, in a fixed order.
    std::vector<QPointF> positions;
    std::vector<QPointF> nearWalls;
};

std::vector<Arena> &arenas()
{
    static std::vector<Arena> all;
    return all;
}

void buildArenas()
{
    for (const char *name : mapNames) {
        Arena arena;
        arena.name = QString::fromLatin1(name).section('.', 0, 0).toStdString();
        arena.scene = std::make_unique<QGraphicsScene>();
        arena.item = new ArenaMapItem(QString::fromLatin1(name), arenaSize);
        arena.scene->addItem(arena.item);
        arena.robot = new RobotLikeItem;
        arena.scene->addItem(arena.robot);
        arena.reference = std::make_unique<ShapeWalls>(QString::fromLatin1(name), arenaSize);
        // Building the mask outline once is not part of a step.
        arena.reference->discHitsWall(QPointF(), robotRadius);

        const WallMap &walls = arena.item->walls();
        std::vector<QPointF> near, open;
        for (double y = -2480.3; y < 2480; y += 37.1)
            for (double x = -2480.7; x < 2480; x += 41.3) {
                const QPointF p(x, y);
                if (walls.discHitsWall(p, robotRadius + 20) &&
                    !walls.discHitsWall(p, robotRadius - 20))
                    near.push_back(p);
                else if (!walls.discHitsWall(p, 3 * robotRadius))
                    open.push_back(p);
            }
        for (size_t i = 0; i < 32; ++i) {
            arena.positions.push_back(near[(i * near.size()) / 32]);
            arena.positions.push_back(open[(i * open.size()) / 32]);
            arena.nearWalls.push_back(near[(i * near.size()) / 32]);
        }
        arenas().push_back(std::move(arena));
    }
}

template <typename Query>
void run(benchmark::State &state, const std::vector<QPointF> &positions, Query query)
{
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const bool hit = query(positions[i]);
        benchmark::DoNotOptimize(hit);
        hits += hit;
        i = (i + 1) % positions.size();
    }
    state.counters["hit share"] = double(hits) / double(state.iterations());
}

template <typename Query>
void add(const std::string &name, const std::vector<QPointF> &positions, Query query)
{
    benchmark::RegisterBenchmark(name.c_str(), [&positions, query](benchmark::State &state) {
        run(state, positions, query);
    });
}

void registerBenchmarks()
{
    for (const char *name : mapNames) {
        const QString map = QString::fromLatin1(name);
        const std::string shortName = map.section('.', 0, 0).toStdString();
        // Setting up the walls of an arena: the map item, against scaling the
        // picture and building its mask outline.
        benchmark::RegisterBenchmark(("build/wallmap/" + shortName).c_str(),
                                     [map](benchmark::State &state) {
                                         for (auto _ : state) {
                                             ArenaMapItem item(map, arenaSize);
                                             benchmark::DoNotOptimize(item.walls().isEmpty());
                                         }
                                     })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("build/shape/" + shortName).c_str(), [map](benchmark::State
                                                                                     &state) {
            for (auto _ : state) {
                QGraphicsPixmapItem item(ArenaMapItem::loadPicture(map).scaledToHeight(
                    int(arenaSize), Qt::FastTransformation));
                benchmark::DoNotOptimize(item.shape().elementCount());
            }
        })->Unit(benchmark::kMillisecond);
    }
    for (const Arena &arena : arenas()) {
        const Arena *a = &arena;
        const WallMap *walls = &arena.item->walls();
        ShapeWalls *reference = arena.reference.get();
        add("robot/wallmap/" + a->name, a->positions,
            [walls](const QPointF &p) { return walls->discHitsWall(p, robotRadius); });
        add("robot/shape/" + a->name, a->positions,
            [reference](const QPointF &p) { return reference->discHitsWall(p, robotRadius); });
        add("target/wallmap/" + a->name, a->positions,
            [walls](const QPointF &p) { return walls->polygonHitsWall(targetTriangle(p)); });
        add("target/shape/" + a->name, a->positions, [reference](const QPointF &p) {
            return reference->polygonHitsWall(targetTriangle(p));
        });
        // The worst case for the wall map: every position close to a wall.
        add("robot/wallmap-near/" + a->name, a->nearWalls,
            [walls](const QPointF &p) { return walls->discHitsWall(p, robotRadius); });
        // The route of an item that lets the map answer for its own shape.
        add("robot/mapitem/" + a->name, a->positions, [a](const QPointF &p) {
            a->robot->setPos(p);
            return a->item->collidesWithItem(a->robot);
        });
        // The default route, for comparison: the robot asks the scene, which
        // tests the robot's shape against the map's whole outline.
        add("robot/collidingitems/" + a->name, a->positions, [a](const QPointF &p) {
            a->robot->setPos(p);
            return a->scene->collidingItems(a->robot).contains(a->item);
        });
    }
}

// How many times faster the wall map is, and what each way holds in memory.
void printSummary(const BenchReport &report)
{
    QList<Comparison> queries;
    for (const Arena &arena : arenas())
        for (const char *probe : {"robot", "target"}) {
            const QString name = QString::fromStdString(arena.name) + ' ' + probe;
            const QString ours = QString(probe) + "/wallmap/" + arena.name.c_str();
            const QString theirs = QString(probe) + "/shape/" + arena.name.c_str();
            if (const std::optional<Comparison> c = report.compare(name, ours, theirs))
                queries << *c;
        }
    BenchReport::printRatios("Wall test per query, 5000-unit arena:", "wall map", "shape-based",
                             queries);
    QList<Comparison> builds;
    for (const Arena &arena : arenas()) {
        const QString name = QString::fromStdString(arena.name);
        if (const std::optional<Comparison> c =
                report.compare(name, "build/wallmap/" + name, "build/shape/" + name))
            builds << *c;
    }
    BenchReport::printRatios("Setting up an arena's walls:", "wall map", "shape-based", builds);
    std::printf("\nMemory held for the walls, 5000-unit arena:\n");
    for (const Arena &arena : arenas()) {
        const QPixmap &scaled = arena.reference->mapItem()->pixmap();
        const double scaledBytes = double(scaled.width()) * scaled.height() * scaled.depth() / 8;
        const double pictureBytes = double(arena.item->pixmap().width()) *
                                    arena.item->pixmap().height() * arena.item->pixmap().depth() /
                                    8;
        const double wallBytes = double(arena.item->walls().bytesUsed());
        std::printf("  %-7s wall map %6.1f KB, map item with its picture %6.1f KB; "
                    "scaled pixmap %6.1f MB (%4.0fx)\n",
                    arena.name.c_str(), wallBytes / 1024, (wallBytes + pictureBytes) / 1024,
                    scaledBytes / (1024 * 1024), scaledBytes / (wallBytes + pictureBytes));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(
        argc, argv,
        [] {
            buildArenas();
            registerBenchmarks();
        },
        [](const BenchReport &report) {
            printSummary(report);
            // The scenes and pictures go while the application is still there.
            arenas().clear();
        });
}
