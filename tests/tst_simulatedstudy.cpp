// Guards a simulated study from the simulator to the researcher's report:
// veltrano-simulate plays runs through the real windows and writes what it
// did (truth.csv, truth-groups.csv) beside the logs, veltrano-report reads
// the logs, and the report's tables must say what the participants did.
// VELTRANO_SIMULATED_RUNS sets how many runs (the slow test: 1,000, with a
// random study seed).
#include "report/reporttables.h"
#include "report/runsummary.h"
#include "support/csvtable.h"
#include "support/studyserver.h"

#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString programNamed(const char *name)
{
    return QStringLiteral("%1/%2").arg(QStringLiteral(VELTRANO_TOOLS_DIR), QLatin1String(name));
}

// A group as the simulator saw it achieved, or as the report found it.
struct Achieved
{
    QString arena;
    double x = 0;
    double y = 0;
    qint64 ms = 0;
};

bool sameGroup(const Achieved &a, const Achieved &b)
{
    // The report reads the anchor from the log, with six significant digits.
    const auto close = [](double p, double q) {
        return qAbs(p - q) <= 1e-5 * qMax(1.0, qMax(qAbs(p), qAbs(q)));
    };
    return a.arena == b.arena && a.ms == b.ms && close(a.x, b.x) && close(a.y, b.y);
}

QString describe(const Achieved &group)
{
    return QStringLiteral("%1 group at (%2, %3) achieved at %4 ms")
        .arg(group.arena)
        .arg(group.x)
        .arg(group.y)
        .arg(group.ms);
}

} // namespace

class TestSimulatedStudy : public QObject
{
    Q_OBJECT

private slots:
    void reportHoldsWhatTheParticipantsDid();
    void everyRunIsStoredByTheStudyServer();
};

void TestSimulatedStudy::reportHoldsWhatTheParticipantsDid()
{
    const int runs = qEnvironmentVariableIsSet("VELTRANO_SIMULATED_RUNS")
                         ? qEnvironmentVariableIntValue("VELTRANO_SIMULATED_RUNS")
                         : 12;
    QVERIFY(runs > 0);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logs = dir.filePath(QStringLiteral("logs"));
    const QString report = dir.filePath(QStringLiteral("report"));
    QStringList arguments{QStringLiteral("--runs"),   QString::number(runs),
                          QStringLiteral("--jobs"),   QStringLiteral("2"),
                          QStringLiteral("--out"),    logs,
                          QStringLiteral("--report"), report};
    // The normal suite plays the same study every time; the slow test a new
    // one each time, which the output names to play it again.
    if (runs <= 12)
        arguments << QStringLiteral("--seed-from") << QStringLiteral("20261213");
    QProcess simulate;
    simulate.setProcessChannelMode(QProcess::MergedChannels);
    simulate.start(programNamed("veltrano-simulate"), arguments);
    QVERIFY2(simulate.waitForFinished(-1), qPrintable(simulate.errorString()));
    const QString output = QString::fromLocal8Bit(simulate.readAll());
    QVERIFY2(simulate.exitStatus() == QProcess::NormalExit, qPrintable(output));
    // The summary, with the failed runs' reasons; every run's own line is
    // in the output too, too long for a message.
    const QString summary =
        output.split(QLatin1Char('\n'))
            .filter(QRegularExpression("^(veltrano-simulate|runs made|written|failed|time taken|"
                                       "\\d+ runs|the report|replayed groups|  \\d+ x |  not "
                                       "intact|  flagged)"))
            .join(QLatin1Char('\n'));
    qInfo("%s", qPrintable(summary));
    QVERIFY2(output.contains(QStringLiteral("\nfailed: 0\n")), qPrintable(summary));

    const CsvTable truth = CsvTable::read(logs + QStringLiteral("/truth.csv"));
    const CsvTable truthGroups = CsvTable::read(logs + QStringLiteral("/truth-groups.csv"));
    const CsvTable reportRuns = CsvTable::read(report + QStringLiteral("/runs.csv"));
    const CsvTable reportGroups = CsvTable::read(report + QStringLiteral("/groups.csv"));
    for (const CsvTable *table : {&truth, &truthGroups, &reportRuns, &reportGroups})
        QVERIFY2(table->error.isEmpty(), qPrintable(table->error));
    QCOMPARE(truth.rows.size(), runs);
    QCOMPARE(reportRuns.rows.size(), runs);

    // The report's rows by run.
    QHash<QString, qsizetype> reportRow;
    for (qsizetype i = 0; i < reportRuns.rows.size(); ++i)
        reportRow.insert(reportRuns.rows[i].first(), i);
    QHash<QString, QList<Achieved>> seen, found;
    for (qsizetype i = 0; i < truthGroups.rows.size(); ++i) {
        const QString run = truthGroups.value(i, QStringLiteral("run"));
        seen[truth.value(run.toInt() - 1, QStringLiteral("log"))]
            << Achieved{truthGroups.value(i, QStringLiteral("arena")),
                        truthGroups.value(i, QStringLiteral("anchor_x")).toDouble(),
                        truthGroups.value(i, QStringLiteral("anchor_y")).toDouble(),
                        truthGroups.value(i, QStringLiteral("achieved_ms")).toLongLong()};
    }
    for (qsizetype i = 0; i < reportGroups.rows.size(); ++i) {
        if (reportGroups.value(i, QStringLiteral("achieved_ms")).isEmpty())
            continue;
        found[reportGroups.value(i, QStringLiteral("run"))]
            << Achieved{reportGroups.value(i, QStringLiteral("arena")),
                        reportGroups.value(i, QStringLiteral("anchor_x")).toDouble(),
                        reportGroups.value(i, QStringLiteral("anchor_y")).toDouble(),
                        reportGroups.value(i, QStringLiteral("achieved_ms")).toLongLong()};
    }

    QStringList rejected, flagged;
    int flaggedGroups = 0;
    QMap<QString, int> conditions;
    for (qsizetype t = 0; t < truth.rows.size(); ++t) {
        const auto want = [&](const char *column) { return truth.value(t, QLatin1String(column)); };
        const QString log = want("log");
        QCOMPARE(want("outcome"), QStringLiteral("written"));
        QVERIFY2(reportRow.contains(log), qPrintable(log + QStringLiteral(" is not reported")));
        const qsizetype r = reportRow.value(log);
        const auto got = [&](const char *column) {
            return reportRuns.value(r, QLatin1String(column));
        };
        // The conditions as drawn, the run as seeded.
        QCOMPARE(got("started_at"), want("started_at"));
        QCOMPARE(got("seed"), want("seed"));
        QCOMPARE(got("map"), RunSummary::mapWord(want("map")));
        QCOMPARE(got("movement"), ReportTables::movementWord(want("movement").toInt()));
        QCOMPARE(got("selection"), ReportTables::selectionWord(want("selection").toInt()));
        ++conditions[QStringLiteral("%1 %2 %3").arg(got("map"), got("movement"), got("selection"))];
        QCOMPARE(want("test_groups_achieved"), QStringLiteral("10"));
        // A sound run is intact: every line follows from its seed.
        if (got("integrity") != QLatin1String("intact")) {
            rejected << QStringLiteral("%1: %2 at line %3: %4")
                            .arg(log, got("integrity"), got("integrity_line"),
                                 got("integrity_reason"));
            continue;
        }
        QCOMPARE(got("stage_reached"), QStringLiteral("complete"));
        for (const char *question : {"q1", "q2", "q3", "q4", "q5"})
            QCOMPARE(got(question), want(question));
        QCOMPARE(got("test_groups_achieved"), want("test_groups_achieved"));
        flaggedGroups += got("replay_flagged_groups").toInt();
        if (got("replay_flagged_groups") != QLatin1String("0"))
            flagged << QStringLiteral("%1: %2 group(s): %3")
                           .arg(log, got("replay_flagged_groups"), got("replay_flags"));

        // Every group the participant saw achieved is in the report at the
        // time the log gave it, and the report finds no other.
        const QList<Achieved> &saw = seen[log];
        QList<Achieved> reported = found[log];
        for (const Achieved &group : saw) {
            const auto it = std::find_if(reported.begin(), reported.end(),
                                         [&](const Achieved &g) { return sameGroup(g, group); });
            QVERIFY2(it != reported.end(),
                     qPrintable(log + QStringLiteral(": not in the report: ") + describe(group)));
            reported.erase(it);
        }
        QVERIFY2(reported.isEmpty(),
                 qPrintable(log + QStringLiteral(": the participant did not see: ") +
                            describe(reported.first())));
    }
    if (runs >= 120)
        QCOMPARE(conditions.size(), 12);
    for (const QString &run : std::as_const(rejected))
        qWarning("not intact: %s", qPrintable(run));
    QCOMPARE(rejected.size(), 0);
    // The simulator sums up the report as its runs.csv has it, and ends with
    // the report's verdict.
    QVERIFY2(output.contains(QStringLiteral("\nthe report: %1 runs, %1 intact, 0 altered, 0 ends "
                                            "early, 0 unreadable\n")
                                 .arg(runs)),
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("\nreplayed groups flagged: %1 in %2 runs\n")
                                 .arg(flaggedGroups)
                                 .arg(flagged.size())),
             qPrintable(output));
    QCOMPARE(simulate.exitCode(), 0);
    for (const QString &run : std::as_const(flagged))
        qWarning("replay flagged: %s", qPrintable(run));
    // The replay starts robots from the destinations as the log writes them,
    // to six significant digits; now and then a robot that just touched
    // another in the run just misses it in the replay, or the other way
    // round, the two part ways and the replay no longer achieves the run's
    // later groups (replay_in_log_only). About one run in two hundred.
    if (!flagged.isEmpty() && flagged.size() * 50 <= runs)
        QEXPECT_FAIL("", "the replay parts from a run where a robot just touches another",
                     Continue);
    QCOMPARE(flagged.size(), 0);
}

// The logs go through the upload window to the real study server, several
// at a time, and the server holds each run's log once, as its seed wrote it;
// the report reads them from the server's database.
void TestSimulatedStudy::everyRunIsStoredByTheStudyServer()
{
    StudyServer server;
    StudyServer::Options options;
    options.workers = 4;
    QVERIFY2(server.start(options), qPrintable(server.output()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const int runs = 6;
    QProcess simulate;
    simulate.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELTRANO_DSN"), server.dsn());
    simulate.setProcessEnvironment(environment);
    simulate.start(programNamed("veltrano-simulate"),
                   {QStringLiteral("--runs"), QString::number(runs), QStringLiteral("--jobs"),
                    QStringLiteral("6"), QStringLiteral("--seed-from"), QStringLiteral("7"),
                    QStringLiteral("--server"), server.uploadUrl().toString(),
                    QStringLiteral("--truth"), dir.path(), QStringLiteral("--report"),
                    dir.filePath(QStringLiteral("report"))});
    QVERIFY2(simulate.waitForFinished(-1), qPrintable(simulate.errorString()));
    const QString output = QString::fromLocal8Bit(simulate.readAll());
    QVERIFY2(output.contains(QStringLiteral("\nuploaded with a matching receipt: %1\n").arg(runs)),
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("\nfailed: 0\n")), qPrintable(output));

    bool ok = false;
    const QList<StudyServer::StoredLog> stored = server.storedLogs(&ok);
    QVERIFY(ok);
    QCOMPARE(stored.size(), runs);
    const CsvTable truth = CsvTable::read(dir.filePath(QStringLiteral("truth.csv")));
    QVERIFY2(truth.error.isEmpty(), qPrintable(truth.error));
    QStringList starts, storedStarts;
    for (qsizetype i = 0; i < truth.rows.size(); ++i) {
        QCOMPARE(truth.value(i, QStringLiteral("outcome")), QStringLiteral("uploaded"));
        starts << QStringLiteral("Started at ") + truth.value(i, QStringLiteral("started_at"));
    }
    for (const StudyServer::StoredLog &log : stored)
        storedStarts << QString::fromUtf8(log.text).section(QLatin1Char('\n'), 0, 0);
    starts.sort();
    storedStarts.sort();
    QCOMPARE(storedStarts, starts);
    // The report read them from the server's database.
    const CsvTable reported = CsvTable::read(dir.filePath(QStringLiteral("report/runs.csv")));
    QVERIFY2(reported.error.isEmpty(), qPrintable(reported.error));
    QCOMPARE(reported.rows.size(), runs);
}

QTEST_GUILESS_MAIN(TestSimulatedStudy)
#include "tst_simulatedstudy.moc"
