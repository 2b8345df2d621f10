// What keeping the study log safe costs a line. Ours: each line written
// through to the file at once, and the file forced onto the disk at most a
// second after an event (and at the end of every window). The straightforward
// way forces the file onto the disk after every line. The forcing itself is
// timed on its own too: it runs on the program's one thread, between input
// events, at most once a second.
#include "base/filesync.h"
#include "base/mylogger.h"
#include "bench/benchreport.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// A line as long as the longest the arena writes, a group command.
const QString Line = QStringLiteral("Robot Group move command:  0 to (-1250.5, 845.25),  1 to "
                                    "(-1125.5, 970.25),  2 to (-1375.5, 970.25), ");

struct LogFile
{
    QTemporaryDir dir;
    MyLogger log{dir.filePath(QStringLiteral("log.txt"))};
};

void ours(benchmark::State &state)
{
    LogFile file;
    for (auto _ : state)
        file.log.logEvent(Line);
}

// Every line forced onto the disk before the next is written.
void everyLineSynced(benchmark::State &state)
{
    LogFile file;
    for (auto _ : state) {
        file.log.logEvent(Line);
        file.log.syncToDisk();
    }
}

// The log's file forced onto the disk once, after a line: what ours does at
// most once a second.
void oneSync(benchmark::State &state)
{
    LogFile file;
    for (auto _ : state) {
        state.PauseTiming();
        file.log.logEvent(Line);
        state.ResumeTiming();
        file.log.syncToDisk();
    }
}

void registerBenchmarks()
{
    const auto timed = [](benchmark::internal::Benchmark *b) {
        b->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
    };
    timed(benchmark::RegisterBenchmark("log line/ours", ours));
    timed(benchmark::RegisterBenchmark("log line/every line synced", everyLineSynced));
    timed(benchmark::RegisterBenchmark("one sync to disk", oneSync));
}

void printSummary(const BenchReport &report)
{
    BenchReport::printRatios("cost of one log line:", "ours", "every line synced",
                             report.pairs("/ours", "/every line synced"));
    if (const auto sync = report.nanoseconds("one sync to disk"))
        std::printf("\none sync to disk, at most once a second: %.1f us, %.3f%% of that second\n",
                    *sync / 1e3, *sync / 1e9 * 100);
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, registerBenchmarks, printSummary);
}
