// Uploads at once to the real study server (PHP's built-in web server with
// 16 workers, the endpoint deployed as a researcher deploys it): the
// endpoint's store against the straightforward one (SQLite's rollback
// journal, a plain BEGIN, a 10 s lock wait, no second try), with the same
// uploads in the same run. Each run is one load, timed once: uploads per
// second, the 99th percentile and the slowest upload, and how many failed.
// With PostgreSQL installed, the endpoint on a PostgreSQL server of its own
// as well.
#include "bench/benchreport.h"
#include "support/postgresserver.h"
#include "support/slowexport.h"
#include "support/studyserver.h"
#include "support/uploadload.h"

#include <QMap>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const int workers = 16;
const int inFlight = 50;

enum class Store { Ours, Plain, OursOnPostgres };

struct Load
{
    const char *name;
    int uploads;
    bool whileExporting;
};

const Load loads[] = {
    {"500 uploads, 50 at a time", 500, false},
    {"48 uploads while an export reads", 48, true},
};

QMap<QString, UploadLoad::Result> &results()
{
    static QMap<QString, UploadLoad::Result> all;
    return all;
}

PostgresServer *postgres()
{
    static std::unique_ptr<PostgresServer> server;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (!PostgresServer::programDirectory().isEmpty()) {
            server = std::make_unique<PostgresServer>();
            if (!server->start()) {
                std::fprintf(stderr, "PostgreSQL did not start: %s\n",
                             qPrintable(server->output()));
                server.reset();
            }
        }
    }
    return server.get();
}

void runLoad(benchmark::State &state, const Load &load, Store store, const QString &name)
{
    StudyServer server;
    StudyServer::Options options;
    options.workers = workers;
    if (store == Store::Plain) {
        options.replacements.insert(QStringLiteral("uploadstore.php"),
                                    QStringLiteral(VELTRANO_BENCH_DIR "/plainuploadstore.php"));
    } else if (store == Store::OursOnPostgres) {
        options.dsn = postgres()->createDatabase();
        options.user = postgres()->user();
        options.password = postgres()->password();
    }
    if (!server.start(options)) {
        state.SkipWithError(qPrintable(server.output()));
        return;
    }
    QList<QByteArray> logs;
    for (int i = 0; i < 5 + load.uploads; ++i)
        logs << UploadLoad::studyLikeLog(i);
    // A few logs first, for the export to read.
    UploadLoad::run(server.port(), logs.mid(0, 5), 5);
    SlowExport reader;
    if (load.whileExporting && reader.start(server) < 0) {
        state.SkipWithError(reader.errors().constData());
        return;
    }
    UploadLoad::Result result;
    for (auto _ : state) {
        result = UploadLoad::run(server.port(), logs.mid(5), inFlight);
        state.SetIterationTime(result.seconds / load.uploads);
    }
    if (load.whileExporting)
        reader.finish();
    state.counters["uploads/s"] = result.perSecond();
    state.counters["p99_ms"] = result.p99;
    state.counters["slowest_ms"] = result.slowest;
    state.counters["failed"] = result.failures();
    results().insert(name, result);
}

void registerLoads()
{
    for (const Load &load : loads) {
        for (const Store store : {Store::Ours, Store::Plain, Store::OursOnPostgres}) {
            if (store == Store::OursOnPostgres && !postgres())
                continue;
            const char *suffix = store == Store::Ours    ? "/ours"
                                 : store == Store::Plain ? "/plain"
                                                         : "/ours on PostgreSQL";
            const QString name = QString::fromUtf8(load.name) + QString::fromUtf8(suffix);
            benchmark::RegisterBenchmark(
                qPrintable(name),
                [load, store, name](benchmark::State &state) { runLoad(state, load, store, name); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

void printSummary(const BenchReport &report)
{
    BenchReport::printRatios("Time per upload (one over uploads per second):", "ours", "plain",
                             report.pairs(QStringLiteral("/ours"), QStringLiteral("/plain")));
    QList<Comparison> p99;
    for (const Load &load : loads) {
        const QString name = QString::fromUtf8(load.name);
        const auto ours = results().constFind(name + QStringLiteral("/ours"));
        const auto plain = results().constFind(name + QStringLiteral("/plain"));
        if (ours != results().cend() && plain != results().cend())
            p99 << Comparison{name, ours->p99 * 1e6, plain->p99 * 1e6};
    }
    BenchReport::printRatios("99th percentile of an upload's time:", "ours", "plain", p99);
    std::printf("\nEvery load:\n");
    for (auto it = results().cbegin(); it != results().cend(); ++it)
        std::printf("  %s: %s\n", qPrintable(it.key()), qPrintable(it->summary()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv, registerLoads, printSummary);
}
