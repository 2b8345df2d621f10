// Times the researcher's report on the logs the end-to-end test records (and
// the one kept from a run on real timers): the replay of a whole run against
// the time the run took to play, and the whole report per log (verified,
// replayed, its rows written and its picture drawn), given as logs per minute
// on one core. It then prints how closely each run replays under either order
// of a command and a step logged at the same millisecond.
#include "benchreport.h"
#include "report/loggedrun.h"
#include "report/replayedrun.h"
#include "report/runreplay.h"
#include "report/runsummary.h"
#include "report/runverifier.h"
#include "report/studyreport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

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

void replay(benchmark::State &state, const Log &log)
{
    const VerifiedRun run = RunVerifier::verify(log.name, log.text);
    for (auto _ : state)
        benchmark::DoNotOptimize(RunReplay::replay(run));
}

void verify(benchmark::State &state, const Log &log)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RunVerifier::verify(log.name, log.text));
}

// Every log in turn, as the report goes through a folder of them.
void wholeReport(benchmark::State &state)
{
    QTemporaryDir dir;
    StudyReport report(dir.path());
    QString error;
    if (!report.begin(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const QList<Log> all = logs();
    qsizetype next = 0;
    for (auto _ : state) {
        const Log &log = all[next++ % all.size()];
        report.add(log.name, log.text);
    }
    report.finish(&error);
}

void registerBenchmarks()
{
    for (const Log &log : logs()) {
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("verify/") + log.name), verify, log)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("replay/") + log.name), replay, log)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("report/one log", wholeReport)->Unit(benchmark::kMillisecond);
}

void printSummary(const BenchReport &report)
{
    QList<Comparison> replays;
    double slowest = 0;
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
    }
    BenchReport::printRatios("a whole run replayed, against the run as it was played:", "replay",
                             "as played", replays);
    if (slowest > 0)
        std::printf("  slowest replay: %.0f times faster than played (goal: 5000)\n", slowest);

    if (const std::optional<double> ns = report.nanoseconds(QStringLiteral("report/one log")))
        std::printf("\nthe whole report, per log: %.1f ms, %.0f logs a minute on one core "
                    "(goal: 1000)\n",
                    *ns / 1e6, 60e9 / *ns);

    std::printf("\na command logged at a step's millisecond, given after the step (the "
                "replay's rule) or before it:\n");
    std::printf("  %-40s %8s %18s %18s\n", "", "at step", "step first", "command first");
    for (const Log &log : logs()) {
        const VerifiedRun run = RunVerifier::verify(log.name, log.text);
        QString columns[2];
        int atStep = 0;
        for (int i = 0; i < 2; ++i) {
            const ReplayedRun replayed = RunReplay::replay(
                run, i == 0 ? RunReplay::AtStep::StepFirst : RunReplay::AtStep::CommandFirst);
            atStep = replayed.commandsAtStep;
            columns[i] = replayed.follows
                             ? QStringLiteral("within %1 ms").arg(replayed.largestDifferenceMs)
                             : QStringLiteral("parts at line %1").arg(replayed.problemLine);
        }
        std::printf("  %-40s %8d %18s %18s\n", qPrintable(log.name), atStep, qPrintable(columns[0]),
                    qPrintable(columns[1]));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, registerBenchmarks, printSummary);
}
