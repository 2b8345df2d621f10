// The participant's side of the arena: what one mouse move costs while a box
// selection is open over the test arena, against a scene holding the map
// picture literally scaled to the arena; and how fast a robot really drives
// on the real clock, against a robot stepped by the default coarse timer.
#include "arena/arenamapitem.h"
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "base/mylogger.h"
#include "bench/benchreport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QMap>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr double ArenaSize = 5000.0;
const char *const MapNames[] = {"simple.png", "cavesq.png", "rooms.png"};

struct LogFile
{
    QTemporaryDir dir;
    MyLogger log{dir.filePath("log.txt")};
};

// The test window's arena in a view like the window's, selecting by box. The
// straightforward arena has no map item of its own but a plain pixmap item
// holding the picture scaled to the arena, which answers the selection
// area's query from the outline of its mask.
struct BoxArena
{
    LogFile file;
    ArenaScene scene;
    QGraphicsView view;

    BoxArena(const QString &map, bool literal)
        : scene(&file.log, ArenaSize, literal ? QString() : map, SelectionMethod::Box,
                MovementMethod::Formation, 0)
    {
        scene.setManualClock(true);
        if (literal) {
            const QPixmap picture = ArenaMapItem::loadPicture(map);
            auto *item = new QGraphicsPixmapItem(
                picture.scaledToHeight(int(ArenaSize), Qt::FastTransformation));
            item->setPos(-0.5 * ArenaSize, -0.5 * ArenaSize);
            scene.addItem(item);
            // Built once, as a scene would on its first query.
            item->shape();
        }
        scene.addRobot("green", -150, 400);
        scene.addRobot("blue", 0, 400);
        scene.addRobot("yellow", 150, 400);
        scene.addRobot("red", 300, 400);
        view.resize(581, 581);
        scene.showIn(&view);
        view.show();
        QApplication::processEvents();
    }

    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, const QPoint &pixel)
    {
        QWidget *viewport = view.viewport();
        const QPointF local(pixel);
        QMouseEvent event(type, local, local, viewport->mapToGlobal(local), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
};

// The box is opened above and left of the robots and dragged about over
// them and the walls, so the selection keeps changing.
const QPoint BoxCorner(150, 200);
QList<QPoint> boxPath()
{
    QList<QPoint> path;
    for (int i = 0; i < 64; ++i)
        path << QPoint(180 + (i * 37) % 300, 260 + (i * 53) % 280);
    return path;
}

void boxMove(benchmark::State &state, const QString &map, bool literal, bool repaint)
{
    BoxArena arena(map, literal);
    arena.send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, BoxCorner);
    const QList<QPoint> path = boxPath();
    qsizetype next = 0;
    for (auto _ : state) {
        arena.send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, path[next]);
        next = (next + 1) % path.size();
        if (repaint)
            QApplication::processEvents();
    }
    arena.send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, path[next]);
}

// One robot driving 4000 units across open floor on the real clock, from the
// moment it is made and sent until it stops. Its first step falls 50 ms after
// its arena was made, so the nominal time is exactly 4 s. The straightforward
// way stops the arena's clock and steps it by a default (coarse) 50 ms timer.
struct Crossing
{
    double seconds = 0;
    double unitsPerSecond = 0;
};

Crossing cross(bool coarse)
{
    LogFile file;
    ArenaScene arena(&file.log, ArenaSize, "simple.png", SelectionMethod::Click,
                     MovementMethod::Formation, 0);
    const QPointF from(-2000, 0), to(2000, 0);
    QTimer stepper;
    QElapsedTimer clock;
    arena.addRobot("blue", int(from.x()), int(from.y()));
    ArenaRobot *robot = arena.robots().first();
    if (coarse) {
        arena.setManualClock(true);
        stepper.setInterval(ArenaScene::StepInterval);
        QObject::connect(&stepper, &QTimer::timeout, &arena,
                         [&arena] { arena.advanceClock(ArenaScene::StepInterval); });
        stepper.start();
    }
    clock.start();
    robot->setDestination(to);

    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    qint64 arrived = 0;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!robot->isMoving()) {
            arrived = clock.nsecsElapsed();
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    Crossing result;
    result.seconds = arrived / 1e9;
    result.unitsPerSecond = QLineF(from, robot->pos()).length() / result.seconds;
    return result;
}

QMap<QString, QList<double>> speeds;

void crossing(benchmark::State &state, bool coarse)
{
    for (auto _ : state) {
        const Crossing result = cross(coarse);
        state.SetIterationTime(result.seconds);
        speeds[coarse ? "coarse" : "ours"] << result.unitsPerSecond;
        state.counters["units/s"] = result.unitsPerSecond;
    }
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printSpeeds()
{
    if (speeds.isEmpty())
        return;
    std::printf("\nrobot crossing 4000 units of open floor on the real clock (nominal 1000 "
                "units/s), median of %lld runs:\n",
                qlonglong(speeds.value("ours").size()));
    for (const QString &way : {QStringLiteral("ours"), QStringLiteral("coarse")}) {
        const double speed = median(speeds.value(way));
        std::printf("  %-38s %8.1f units/s  %+6.2f%%\n",
                    way == "ours" ? "ours (precise 50 ms timer)" : "default coarse 50 ms timer",
                    speed, (speed / 1000.0 - 1.0) * 100.0);
    }
}

void registerBenchmarks()
{
    const auto moves = [](benchmark::internal::Benchmark *b) {
        b->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.1)->Unit(benchmark::kMicrosecond);
    };
    // The literal map's outline makes every query slow; fewer runs suffice.
    const auto slowMoves = [](benchmark::internal::Benchmark *b) {
        b->Repetitions(3)->ReportAggregatesOnly(true)->MinTime(0.05)->Unit(benchmark::kMicrosecond);
    };
    for (const char *map : MapNames) {
        const QString name = QString(map).chopped(4);
        const QString m = map;
        for (bool repaint : {false, true}) {
            const QString what = repaint ? "box move and repaint/" : "box move/";
            moves(benchmark::RegisterBenchmark(qPrintable(what + name + "/ours"), boxMove, m, false,
                                               repaint));
            slowMoves(benchmark::RegisterBenchmark(qPrintable(what + name + "/literal"), boxMove, m,
                                                   true, repaint));
        }
    }
    // About four seconds a run.
    for (bool coarse : {false, true})
        benchmark::RegisterBenchmark(
            coarse ? "real-clock crossing/coarse" : "real-clock crossing/ours", crossing, coarse)
            ->Iterations(1)
            ->Repetitions(3)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, registerBenchmarks, [](const BenchReport &report) {
        BenchReport::printRatios("median per mouse move:", "ours", "literal map",
                                 report.pairs("/ours", "/literal"));
        printSpeeds();
    });
}
