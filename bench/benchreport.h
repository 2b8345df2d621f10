#ifndef BENCHREPORT_H
#define BENCHREPORT_H

#include <QList>
#include <QMap>
#include <QString>

#include <benchmark/benchmark.h>
#include <functional>
#include <optional>
#include <vector>

// Our way's and the straightforward way's time for the same operation, in
// nanoseconds.
struct Comparison
{
    QString name;
    double ours;
    double theirs;
};

// Prints the usual console table and keeps every benchmark's time per
// iteration: the median of its repetitions, or its one run.
class BenchReport : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, so that a saved report reads plainly.
    BenchReport();

    void ReportRuns(const std::vector<Run> &runs) override;

    // In nanoseconds; nothing where the benchmark did not run.
    std::optional<double> nanoseconds(const QString &benchmark) const;
    // The processor time the benchmark's thread spent, which other work on
    // a shared machine does not lengthen.
    std::optional<double> processorNanoseconds(const QString &benchmark) const;
    // Nothing where either benchmark did not run.
    std::optional<Comparison> compare(const QString &name, const QString &ours,
                                      const QString &theirs) const;
    // Every pair of benchmarks named "<name><oursSuffix>" and
    // "<name><theirsSuffix>" that both ran, in the order of the names.
    QList<Comparison> pairs(const QString &oursSuffix, const QString &theirsSuffix) const;

    // A heading and a line per comparison: both times and how many times
    // faster ours is.
    static void printRatios(const char *heading, const char *oursLabel, const char *theirsLabel,
                            const QList<Comparison> &comparisons);

private:
    QMap<QString, double> medians;
    QMap<QString, double> processorMedians;
};

// The offscreen platform unless another one is asked for: the benchmarks
// draw nothing that anyone looks at.
void preferOffscreenPlatform();

// The whole main() of a benchmark program: a QApplication, Google
// Benchmark's own arguments, the benchmarks registerBenchmarks registers run
// into a BenchReport, and then printSummary with that report.
int runBenchmarks(int argc, char **argv, const std::function<void()> &registerBenchmarks,
                  const std::function<void(const BenchReport &)> &printSummary);

#endif
