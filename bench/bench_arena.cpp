// The arena's costs against the straightforward way of building it: the map
// picture scaled to the arena in a plain pixmap item, the walls and the
// targets' robots asked of the toolkit by shape. Both ways run the same robots and targets through
// the same steps in one run; the ratios, the share of one core for a minute
// of the test and the memory of a test arena are printed at the end.
#include "arena/arenamapitem.h"
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/goaltarget.h"
#include "arena/targetlayout.h"
#include "base/mylogger.h"
#include "base/studylogevents.h"
#include "base/studyrandom.h"
#include "bench/benchreport.h"
#include "support/shapewalls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsScene>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr double ArenaSize = 5000.0;
const char *const MapNames[] = {"simple.png", "cavesq.png", "rooms.png"};

struct RobotStart
{
    const char *colour;
    int x;
    int y;
};
// Where the test window puts its robots.
const RobotStart Starts[] = {
    {"green", -150, 400}, {"blue", 0, 400}, {"yellow", 150, 400}, {"red", 300, 400}};

// A fixed sequence of robot steps all over the arena, many of them near or
// into walls, the same for both ways.
struct StepSample
{
    QPointF from;
    QPointF to;
};

QList<StepSample> stepSamples()
{
    std::minstd_rand random(12345);
    std::uniform_real_distribution<double> coordinate(-2450, 2450);
    std::uniform_real_distribution<double> angle(0, 360);
    QList<StepSample> samples;
    for (int i = 0; i < 1024; ++i) {
        const QPointF from(coordinate(random), coordinate(random));
        samples << StepSample{from, QLineF::fromPolar(400, angle(random)).translated(from).p2()};
    }
    return samples;
}

// Keeps a log file for an arena in a directory of its own.
struct LogFile
{
    QTemporaryDir dir;
    MyLogger log{dir.filePath("log.txt")};
};

// The arena as this program builds it, set up as the test window does.
struct OurArena
{
    LogFile file;
    ArenaScene scene;

    OurArena(const QString &map, int eventsLeft = 10)
        : scene(&file.log, ArenaSize, map, SelectionMethod::Click, MovementMethod::Formation,
                eventsLeft)
    {
        scene.setManualClock(true);
        for (const RobotStart &start : Starts)
            scene.addRobot(start.colour, start.x, start.y);
    }

    void addStartGroups()
    {
        for (int i = 0; i < 3; ++i)
            scene.createTargetGroup(TargetLayout::randomOrder());
    }

    void createTargetGroup(int order) { scene.createTargetGroup(order); }
    const ArenaWorld &world() const { return scene; }
    QList<ArenaRobot *> robots() const { return scene.robots(); }
    QList<GoalTarget *> anchors() const { return scene.targets(); }
    bool checkTarget(GoalTarget *target)
    {
        target->check(scene);
        return target->isOccupied();
    }
    void step() { scene.advanceClock(ArenaScene::StepInterval); }
};

// The straightforward arena: the picture scaled to the arena's side in a
// plain pixmap item, and the same robots and targets in the same plain scene,
// whose walls the toolkit answers by shape (the tests' reference world).
// Robots block each other by distance both ways.
struct LiteralArena
{
    LogFile file;
    ShapeWalls walls;
    QList<GoalTarget *> anchorList;
    int eventsLeft;
    qint64 elapsed = 0;

    LiteralArena(const QString &map, int eventsLeft = 10)
        : walls(map, ArenaSize), eventsLeft(eventsLeft)
    {
        for (const RobotStart &start : Starts) {
            auto *robot =
                new ArenaRobot(QColor(start.colour), QString::number(walls.robots().size()));
            walls.addRobot(robot);
            robot->setPos(start.x, start.y);
        }
    }

    void addStartGroups()
    {
        for (int i = 0; i < 3; ++i)
            createTargetGroup(TargetLayout::randomOrder());
    }

    void createTargetGroup(int order)
    {
        if (eventsLeft < 1)
            return;
        QGraphicsScene &scene = walls.scene();
        for (;;) {
            GoalTarget *anchor = new GoalTarget(ArenaSize);
            anchor->setPos(TargetLayout::shiftedFromEdges(anchor->pos()));
            scene.addItem(anchor);
            if (anchor->hitsWall(walls)) {
                scene.removeItem(anchor);
                delete anchor;
                continue;
            }
            QList<GoalTarget *> linked;
            for (const QPointF &place : TargetLayout::linkedPositions(anchor->pos(), order)) {
                linked << new GoalTarget(place);
                anchor->addLinkedTarget(linked.last());
            }
            for (GoalTarget *target : linked)
                scene.addItem(target);
            bool hit = false;
            for (GoalTarget *target : linked) {
                if ((hit = target->hitsWall(walls)))
                    break;
            }
            if (hit) {
                scene.removeItem(anchor);
                for (GoalTarget *target : linked)
                    scene.removeItem(target);
                delete anchor;
                qDeleteAll(linked);
                continue;
            }
            anchorList << anchor;
            QList<QPointF> points{anchor->pos()};
            for (GoalTarget *target : linked)
                points << target->pos();
            --eventsLeft;
            file.log.logEvent(StudyLogEvents::targetGroupCreated(order, points, eventsLeft));
            return;
        }
    }

    const ArenaWorld &world() const { return walls; }
    QList<ArenaRobot *> robots() const { return walls.robots(); }
    QList<GoalTarget *> anchors() const { return anchorList; }

    // Whether a robot overlaps the target, asked of the toolkit by shape.
    // The answer is not kept: this arena has no tick to act on it.
    static bool checkTarget(const GoalTarget *target)
    {
        const QList<QGraphicsItem *> colliding = target->collidingItems(Qt::IntersectsItemShape);
        return std::any_of(colliding.cbegin(), colliding.cend(), [](const QGraphicsItem *item) {
            return item->type() == ArenaRobot::Type;
        });
    }

    // The arena's clock by hand; the scene's tick is left out, which only
    // makes this arena cheaper.
    void step()
    {
        elapsed += ArenaScene::StepInterval;
        for (ArenaRobot *robot : walls.robots())
            robot->step(walls);
        if (elapsed % ArenaScene::TickInterval != 0)
            return;
        for (GoalTarget *anchor : std::as_const(anchorList)) {
            for (GoalTarget *target : anchor->linkedTargets())
                benchmark::DoNotOptimize(checkTarget(target));
            benchmark::DoNotOptimize(checkTarget(anchor));
        }
    }
};

template <typename Arena> void robotStep(benchmark::State &state, const QString &map)
{
    Arena arena(map);
    ArenaRobot *robot = arena.robots().first();
    const QList<StepSample> samples = stepSamples();
    qsizetype next = 0;
    qint64 blocked = 0;
    for (auto _ : state) {
        const StepSample &sample = samples[next];
        next = (next + 1) % samples.size();
        robot->setPos(sample.from);
        robot->setDestination(sample.to);
        robot->step(arena.world());
        blocked += !robot->isMoving();
    }
    state.counters["blocked"] = benchmark::Counter(double(blocked) / state.iterations());
}

template <typename Arena> void targetCheck(benchmark::State &state, const QString &map)
{
    Arena arena(map);
    StudyRandom::seed(1);
    arena.addStartGroups();
    GoalTarget *anchor = arena.anchors().first();
    for (auto _ : state)
        benchmark::DoNotOptimize(arena.checkTarget(anchor));
}

template <typename Arena> void createGroup(benchmark::State &state, const QString &map)
{
    StudyRandom::seed(1);
    auto arena = std::make_unique<Arena>(map, std::numeric_limits<int>::max());
    int made = 0;
    for (auto _ : state) {
        arena->createTargetGroup(4);
        // Start over now and then, so the scene does not fill up with groups.
        if (++made % 64 == 0) {
            state.PauseTiming();
            arena = std::make_unique<Arena>(map, std::numeric_limits<int>::max());
            state.ResumeTiming();
        }
    }
}

// A minute of the test: four robots always on the move, sent somewhere new
// whenever they stop, the three groups on the map checked all the while.
template <typename Arena> void simulatedMinute(benchmark::State &state, const QString &map)
{
    constexpr int Steps = 60 * 1000 / ArenaScene::StepInterval;
    std::unique_ptr<Arena> arena;
    for (auto _ : state) {
        state.PauseTiming();
        arena.reset();
        StudyRandom::seed(1);
        arena = std::make_unique<Arena>(map);
        arena->addStartGroups();
        std::minstd_rand random(777);
        std::uniform_real_distribution<double> coordinate(-2400, 2400);
        state.ResumeTiming();
        for (int i = 0; i < Steps; ++i) {
            for (ArenaRobot *robot : arena->robots()) {
                if (!robot->isMoving())
                    robot->setDestination(QPointF(coordinate(random), coordinate(random)));
            }
            arena->step();
        }
    }
}

// The share of one core that a minute of the test takes.
double corePercent(double secondsPerMinute)
{
    return secondsPerMinute / 60.0 * 100.0;
}

void printComparison(const BenchReport &report)
{
    BenchReport::printRatios("median per operation:", "ours", "shape-based",
                             report.pairs("/ours", "/shape"));
    std::printf("\nshare of one core that a minute of the test takes:\n");
    for (const Comparison &c : report.pairs("/ours", "/shape")) {
        if (c.name.startsWith("minute"))
            std::printf("  %-34s ours %9.4f%%, shape-based %9.4f%%\n", qPrintable(c.name),
                        corePercent(c.ours / 1e9), corePercent(c.theirs / 1e9));
    }
}

qint64 peakResidentKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Run in a child process, so that the peak is this arena's alone: builds the
// test arena on the rooms map, lets it run for a second, and prints the peak
// resident memory above that of the bare application.
int measureArenaMemory(int argc, char **argv, const QString &way)
{
    preferOffscreenPlatform();
    QApplication app(argc, argv);
    const qint64 bare = peakResidentKiB();
    StudyRandom::seed(1);
    auto run = [](auto &arena) {
        arena.addStartGroups();
        int i = 0;
        for (ArenaRobot *robot : arena.robots())
            robot->setDestination(QPointF(-2000 + 1000 * i++, -2000));
        for (int step = 0; step < 20; ++step)
            arena.step();
    };
    if (way == "ours") {
        OurArena arena("rooms.png");
        run(arena);
    } else {
        LiteralArena arena("rooms.png");
        run(arena);
    }
    std::printf("%lld\n", static_cast<long long>(peakResidentKiB() - bare));
    return 0;
}

double childArenaMemoryMiB(const QString &way)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--arena-memory=" + way});
    if (!child.waitForFinished(120000))
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble() / 1024.0;
}

// Both ways must stop a robot at the same steps: runs every sample step
// through both and counts the answers that differ.
void printStepAgreement()
{
    std::printf("\nrobot steps blocked, ours against shape-based, over the same %d steps:\n",
                int(stepSamples().size()));
    for (const char *map : MapNames) {
        OurArena ours(map);
        LiteralArena literal(map);
        ArenaRobot *ourRobot = ours.robots().first();
        ArenaRobot *literalRobot = literal.robots().first();
        int blocked = 0;
        int differing = 0;
        for (const StepSample &sample : stepSamples()) {
            for (ArenaRobot *robot : {ourRobot, literalRobot}) {
                robot->setPos(sample.from);
                robot->setDestination(sample.to);
            }
            ourRobot->step(ours.world());
            literalRobot->step(literal.world());
            blocked += !ourRobot->isMoving();
            differing += ourRobot->isMoving() != literalRobot->isMoving() ||
                         ourRobot->pos() != literalRobot->pos();
        }
        std::printf("  %-12s %4d blocked, %d differing\n", map, blocked, differing);
    }
}

void registerBenchmarks()
{
    for (const char *map : MapNames) {
        const QString name = QString(map).chopped(4);
        const auto fast = [](benchmark::internal::Benchmark *b) {
            b->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.1)->Unit(
                benchmark::kMicrosecond);
        };
        const auto slow = [](benchmark::internal::Benchmark *b) {
            b->Repetitions(3)->ReportAggregatesOnly(true)->MinTime(0.05)->Unit(
                benchmark::kMicrosecond);
        };
        const auto once = [](benchmark::internal::Benchmark *b) {
            b->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(
                benchmark::kMillisecond);
        };
        // Seconds per run: one is enough to see the difference.
        const auto onceOnly = [](benchmark::internal::Benchmark *b) {
            b->Iterations(1)->Unit(benchmark::kMillisecond);
        };
        const QString m = map;
        fast(benchmark::RegisterBenchmark(qPrintable("robot step/" + name + "/ours"),
                                          robotStep<OurArena>, m));
        slow(benchmark::RegisterBenchmark(qPrintable("robot step/" + name + "/shape"),
                                          robotStep<LiteralArena>, m));
        fast(benchmark::RegisterBenchmark(qPrintable("target check/" + name + "/ours"),
                                          targetCheck<OurArena>, m));
        slow(benchmark::RegisterBenchmark(qPrintable("target check/" + name + "/shape"),
                                          targetCheck<LiteralArena>, m));
        fast(benchmark::RegisterBenchmark(qPrintable("createTargetGroup(4)/" + name + "/ours"),
                                          createGroup<OurArena>, m));
        slow(benchmark::RegisterBenchmark(qPrintable("createTargetGroup(4)/" + name + "/shape"),
                                          createGroup<LiteralArena>, m));
        once(benchmark::RegisterBenchmark(qPrintable("minute of the test/" + name + "/ours"),
                                          simulatedMinute<OurArena>, m));
        onceOnly(benchmark::RegisterBenchmark(qPrintable("minute of the test/" + name + "/shape"),
                                              simulatedMinute<LiteralArena>, m));
    }
}

void printSummary(const BenchReport &report)
{
    printComparison(report);
    printStepAgreement();

    const double ours = childArenaMemoryMiB("ours");
    const double literal = childArenaMemoryMiB("shape");
    std::printf("\npeak resident memory of the 5000-unit test arena on rooms.png, above a bare "
                "QApplication:\n  ours %.1f MiB, shape-based %.1f MiB\n",
                ours, literal);
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray memoryOption = "--arena-memory=";
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]).startsWith(memoryOption))
            return measureArenaMemory(argc, argv,
                                      QString::fromLatin1(argv[i] + memoryOption.size()));
    }
    return runBenchmarks(argc, argv, registerBenchmarks, printSummary);
}
