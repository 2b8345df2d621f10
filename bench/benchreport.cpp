/*
 * Collects Google Benchmark results while still printing the usual console table: ReportRuns
 * stores each benchmark's wall and processor time per iteration, in nanoseconds, keyed by function
 * name. nanoseconds, compare and pairs read those maps, so they only mean something after
 * RunSpecifiedBenchmarks has returned. runBenchmarks fixes the order of events: platform,
 * QApplication, flag parsing, registration, running, then the summary.
 */
#include "benchreport.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

double nanoseconds(const benchmark::BenchmarkReporter::Run &run)
{
    // Adjusted time is in the run's own unit; dividing by the unit's multiplier gives seconds. For
    // example, 2.5 in kMillisecond is 2.5 / 1000 * 1e9 = 2.5e6 ns.
    return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
}

double processorNanoseconds(const benchmark::BenchmarkReporter::Run &run)
{
    return run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
}

// In the largest unit that keeps the value at 1 or more, so that times from
// nanoseconds to seconds share one column.
QString duration(double nanoseconds)
{
    const char *const units[] = {"ns", "us", "ms", "s"};
    int unit = 0;
    // For example, 2,500,000 ns becomes 2500 us and then 2.5 ms, printed as "2.500 ms". Seconds
    // are the last unit, so 5000 s stays "5000.000 s".
    while (unit < 3 && nanoseconds >= 1000) {
        nanoseconds /= 1000;
        ++unit;
    }
    return QString::asprintf("%.3f %s", nanoseconds, units[unit]);
}

} // namespace

BenchReport::BenchReport() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular)
{
}

void BenchReport::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        // Apart from aggregates that are not the median, every run is written under its function
        // name. A later entry with the same name replaces an earlier one.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
            continue;
        medians[QString::fromStdString(run.run_name.function_name)] = ::nanoseconds(run);
        processorMedians[QString::fromStdString(run.run_name.function_name)] =
            ::processorNanoseconds(run);
    }
    // The base class still prints every run, including the aggregates skipped above.
    ConsoleReporter::ReportRuns(runs);
}

std::optional<double> BenchReport::processorNanoseconds(const QString &benchmark) const
{
    const auto it = processorMedians.constFind(benchmark);
    if (it == processorMedians.cend())
        return std::nullopt;
    return *it;
}

std::optional<double> BenchReport::nanoseconds(const QString &benchmark) const
{
    const auto it = medians.constFind(benchmark);
    if (it == medians.cend())
        return std::nullopt;
    return *it;
}

std::optional<Comparison> BenchReport::compare(const QString &name, const QString &ours,
                                               const QString &theirs) const
{
    const std::optional<double> oursTime = nanoseconds(ours);
    const std::optional<double> theirsTime = nanoseconds(theirs);
    if (!oursTime || !theirsTime)
        return std::nullopt;
    return Comparison{name, *oursTime, *theirsTime};
}

QList<Comparison> BenchReport::pairs(const QString &oursSuffix, const QString &theirsSuffix) const
{
    QList<Comparison> comparisons;
    for (auto it = medians.cbegin(); it != medians.cend(); ++it) {
        if (!it.key().endsWith(oursSuffix))
            continue;
        // For example, "x/ours" with suffix "/ours" gives the name "x", which is paired with
        // "x/plain". QMap iterates in key order.
        const QString name = it.key().chopped(oursSuffix.size());
        if (const std::optional<Comparison> c = compare(name, it.key(), name + theirsSuffix))
            comparisons << *c;
    }
    return comparisons;
}

void BenchReport::printRatios(const char *heading, const char *oursLabel, const char *theirsLabel,
                              const QList<Comparison> &comparisons)
{
    int width = 0;
    // The widest name sets the first column, so that the times line up.
    for (const Comparison &c : comparisons)
        width = std::max(width, int(c.name.size()));
    std::printf("\n%s\n", heading);
    std::printf("  %-*s %14s %14s %10s\n", width, "", oursLabel, theirsLabel, "ratio");
    for (const Comparison &c : comparisons)
        std::printf("  %-*s %14s %14s %9.1fx\n", width, qPrintable(c.name),
                    qPrintable(duration(c.ours)), qPrintable(duration(c.theirs)),
                    c.theirs / c.ours);
    std::fflush(stdout);
}

void preferOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int runBenchmarks(int argc, char **argv, const std::function<void()> &registerBenchmarks,
                  const std::function<void(const BenchReport &)> &printSummary)
{
    // This must come before QApplication, which picks its platform when it is constructed.
    preferOffscreenPlatform();
    QApplication app(argc, argv);
    // QApplication has already removed the Qt options it recognises from argv, so Benchmark parses
    // only what is left.
    benchmark::Initialize(&argc, argv);
    registerBenchmarks();
    BenchReport report;
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    printSummary(report);
    return 0;
}
