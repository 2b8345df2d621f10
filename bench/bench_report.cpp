// Times the researcher's report on the logs the end-to-end test records (and
// the runs kept from real timers): the replay of a whole run against the time
// the run took to play, with the map walls worked out once for the report (as
// the report does) and anew for every arena (the straightforward way); and
// the whole report (verified, replayed, its rows written and its picture
// drawn) on one thread and on two in the same run, given as logs per minute
// and the ratio. It then prints how closely each run replays under either
// order of a command and a step logged at the same millisecond.
#include "bench/benchreport.h"
#include "report/arenamaps.h"
#include "report/loggedrun.h"
#include "report/replayedrun.h"
#include "report/runreplay.h"
#include "report/runsummary.h"
#include "report/runverifier.h"
#include "report/studyreport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>

namespace {

struct Log
{
    QString name;
    QString text;
};

QList<Log> logs()
{
    static const QList<Log> all = [] {
        QList<Log> found;
        for (const char *folder : {VELTRANO_RECORDED_DIR, VELTRANO_REAL_TIMER_DIR}) {
            const QDir dir(QString::fromLatin1(folder));
            for (const QString &name : dir.entryList({QStringLiteral("*.log")})) {
                QFile file(dir.filePath(name));
                if (file.open(QIODevice::ReadOnly))
                    found << Log{name.chopped(4), QString::fromUtf8(file.readAll())};
            }
        }
        return found;
    }();
    return all;
}

// As a report replays: the walls of every map and size worked out once.
void replay(benchmark::State &state, const Log &log)
{
    ArenaMaps maps;
    const VerifiedRun run = RunVerifier::verify(log.name, log.text, &maps);
    for (auto _ : state)
        benchmark::DoNotOptimize(RunReplay::replay(run, RunReplay::AtStep::StepFirst, &maps));
}

// Every arena working out its walls from its picture.
void replayOwnWalls(benchmark::State &state, const Log &log)
{
    const VerifiedRun run = RunVerifier::verify(log.name, log.text);
    for (auto _ : state)
        benchmark::DoNotOptimize(RunReplay::replay(run));
}

void verify(benchmark::State &state, const Log &log)
{
    ArenaMaps maps;
    for (auto _ : state)
        benchmark::DoNotOptimize(RunVerifier::verify(log.name, log.text, &maps));
}

void registerBenchmarks()
{
    for (const Log &log : logs()) {
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("verify/") + log.name), verify, log)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("replay/") + log.name), replay, log)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("replay own walls/") + log.name),
                                     replayOwnWalls, log)
            ->Unit(benchmark::kMillisecond);
    }
}

struct ReportTime
{
    double wallNs;
    double processorNs; // of every thread of the process
};

// A whole report over the logs, each given this many times, on the number
// of threads.
ReportTime reportTime(int threads, int times)
{
    QTemporaryDir dir;
    StudyReport report(dir.path());
    report.setThreads(threads);
    QString error;
    if (!report.begin(&error))
        qFatal("%s", qPrintable(error));
    QElapsedTimer clock;
    clock.start();
    const std::clock_t processor = std::clock();
    for (int i = 0; i < times; ++i) {
        for (const Log &log : logs())
            report.add(QStringLiteral("%1-%2").arg(log.name).arg(i), log.text);
    }
    if (!report.finish(&error))
        qFatal("%s", qPrintable(error));
    return ReportTime{double(clock.nsecsElapsed()),
                      double(std::clock() - processor) * 1e9 / CLOCKS_PER_SEC};
}

void printSummary(const BenchReport &report)
{
    QList<Comparison> replays, walls;
    double slowest = 0, slowestOnProcessor = 0;
    for (const Log &log : logs()) {
        const VerifiedRun run = RunVerifier::verify(log.name, log.text);
        const std::optional<double> ns = report.nanoseconds(QStringLiteral("replay/") + log.name);
        if (!ns)
            continue;
        const ReplayedRun replayed = RunReplay::replay(run);
        const LoggedRun logged = LoggedRun::read(StudyLogReader::read(log.text).events());
        const double played = RunSummary::of(run, replayed, logged).playedMs * 1e6;
        replays << Comparison{log.name, *ns, played};
        slowest = slowest == 0 ? played / *ns : qMin(slowest, played / *ns);
        if (const std::optional<double> processor =
                report.processorNanoseconds(QStringLiteral("replay/") + log.name))
            slowestOnProcessor = slowestOnProcessor == 0
                                     ? played / *processor
                                     : qMin(slowestOnProcessor, played / *processor);
        if (const std::optional<double> own =
                report.nanoseconds(QStringLiteral("replay own walls/") + log.name))
            walls << Comparison{log.name, *ns, *own};
    }
    BenchReport::printRatios("a whole run replayed, against the run as it was played:", "replay",
                             "as played", replays);
    if (slowest > 0)
        std::printf("  slowest replay: %.0f times faster than played (goal: 20000); on the "
                    "replay's processor time, %.0f times\n",
                    slowest, slowestOnProcessor);
    BenchReport::printRatios("a whole run replayed, the walls worked out once a report against "
                             "once an arena:",
                             "once", "every arena", walls);

    // Enough logs that every thread has many; a first report warms the
    // caches of the system's libraries for both.
    const int times = qMax(2, 240 / int(qMax<qsizetype>(1, logs().size())));
    reportTime(2, 1);
    const ReportTime one = reportTime(1, times);
    const ReportTime two = reportTime(2, times);
    const double count = double(times * logs().size());
    std::printf("\nthe whole report on %.0f logs (rows, pictures, page):\n", count);
    for (const auto &[label, time] :
         {std::pair{"one thread: ", one}, std::pair{"two threads:", two}})
        std::printf("  %s %6.1f s, %5.0f logs a minute; %5.1f s of processor time, %.2f cores\n",
                    label, time.wallNs / 1e9, count * 60e9 / time.wallNs, time.processorNs / 1e9,
                    time.processorNs / time.wallNs);
    std::printf("  goal: 3000 logs a minute on two threads\n");
    std::printf("  two threads against one: %.2fx (goal: 1.8x); processor time a log: %.2fx\n",
                one.wallNs / two.wallNs, two.processorNs / one.processorNs);

    std::printf("\na command logged at a step's millisecond, given after the step (the "
                "replay's rule) or before it:\n");
    std::printf("  %-40s %8s %24s %24s\n", "", "at step", "step first", "command first");
    for (const Log &log : logs()) {
        const VerifiedRun run = RunVerifier::verify(log.name, log.text);
        QString columns[2];
        int atStep = 0;
        for (int i = 0; i < 2; ++i) {
            const ReplayedRun replayed = RunReplay::replay(
                run, i == 0 ? RunReplay::AtStep::StepFirst : RunReplay::AtStep::CommandFirst);
            atStep = replayed.commandsAtStep;
            columns[i] =
                QStringLiteral("median %1, largest %2 ms%3")
                    .arg(replayed.medianDifferenceMs)
                    .arg(replayed.largestDifferenceMs)
                    .arg(replayed.follows
                             ? QString()
                             : QStringLiteral(", %1 flagged").arg(replayed.flagged.size()));
        }
        std::printf("  %-40s %8d %24s %24s\n", qPrintable(log.name), atStep, qPrintable(columns[0]),
                    qPrintable(columns[1]));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, registerBenchmarks, printSummary);
}
