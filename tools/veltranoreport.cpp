// veltrano-report [--out DIR] SOURCE...
//
// Verifies every stored log against its seed, replays it with the arenas
// and writes the tables, the pictures and report.html into DIR. Exit status:
// 0 when every run is intact and every file a run; 1 when a run is altered,
// ends early or is unreadable, or a file was skipped (the report is written
// for all); 2 when an input cannot be opened or the arguments are wrong.
#include "arena/arenascene.h"
#include "report/logsources.h"
#include "report/studyreport.h"
#include "tools/reportversion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
// On Windows the C runtime names these _isatty and _fileno; the two macros let the progress check
// further down use the POSIX names on every platform.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

// Writes the text and a newline to the given C stream, converted by qPrintable into the local
// 8-bit encoding.
void say(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

// Where export-logs lies: beside the program as installed, or as the build
// tree copies it.
QString exportLogs()
{
    // A non-empty VELTRANO_EXPORT_LOGS wins; an empty or unset one falls through to the path
    // beside the program.
    const QString variable = qEnvironmentVariable("VELTRANO_EXPORT_LOGS");
    if (!variable.isEmpty())
        return variable;
    // Resolved against the program's own folder, not the current one, so an installed
    // bin/veltrano-report finds ../share/veltrano/tools/export-logs from wherever it is started.
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../share/veltrano/tools/export-logs"));
}

// The tail of the --help text, shown after the description of the source forms set on the parser
// below; the exit codes it lists are the ones the return statements of main give.
const char outputs[] = R"(Writes into DIR:
  report.html           the page: key figures, tables by condition and run,
                        the figure and every run's picture
  runs.csv              one row per run: integrity, conditions, counts
  test_groups.csv       one row per test group: size, times, completion
  survey.csv            one row per survey question of each run
  conditions.csv        per map, selection and movement: runs, median and
                        mean completion time with a 95% interval over runs
  groups.csv            every target group, as logged and as replayed
  commands.csv          every selection and move command
  trajectories.csv.gz   every robot after every step of the test (gzip;
                        pandas and R read it as it is)
  sources.csv           every file seen: size, SHA-256, taken or why not
  codebook.json         every column of every table: meaning, unit, levels
  provenance.json       this program's version and commit, the command
                        line, each input's SHA-256, the time made
  completion-times.png  the figure (and .svg)
  runs/RUN.png          each run's test: paths, groups, legend
A DIR an earlier report wrote is reused: the files that report wrote are
removed first, nothing else.

Exit status:
  0  every run intact, every file a run (or plainly not a log)
  1  a run altered, ending early or unreadable, or a file skipped; the
     report is written for all
  2  wrong arguments, or an input that cannot be opened)";

// Debian's Python, which has the packages scripts/setup installs, before any
// other on the path.
QString python()
{
    // Order of choice: a non-empty VELTRANO_PYTHON, then /usr/bin/python3 where it exists (not on
    // Windows), then the first python3 on the path; an empty result means none was found.
    const QString variable = qEnvironmentVariable("VELTRANO_PYTHON");
    if (!variable.isEmpty())
        return variable;
#ifndef Q_OS_WIN
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
#endif
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Like the export-logs path, resolved against the program's folder; it is only handed to the
// report when --model is given.
QString modelScript()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../share/veltrano/analysis/completion_model.py"));
}

// A non-empty VELTRANO_PHP, else php from the path, empty when there is none; it goes to
// LogSources together with the export-logs path.
QString php()
{
    const QString variable = qEnvironmentVariable("VELTRANO_PHP");
    return variable.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("php")) : variable;
}

} // namespace

int main(int argc, char **argv)
{
#ifndef Q_OS_WIN
    // Pictures are drawn without a display, on a server as on a desktop.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // Built only after QT_QPA_PLATFORM is set above, since the platform plugin is chosen when the
    // application object is constructed.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veltrano-report"));
    // The version and commit come from macros the build defines; --version prints them and
    // setProvenance below records them.
    QApplication::setApplicationVersion(
        QStringLiteral(VELTRANO_REPORT_VERSION " (" VELTRANO_REPORT_COMMIT ")"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Verifies stored study logs against their seeds, replays them and "
                       "writes tables, pictures and report.html.\n\nSOURCE is a log file, a "
                       "folder of logs, the study server's SQLite database, or a PDO data "
                       "source name (pgsql:...); with no SOURCE, VELTRANO_DSN names the "
                       "database.\n\n") +
        QLatin1String(outputs));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption out(QStringList{QStringLiteral("o"), QStringLiteral("out")},
                                 QStringLiteral("The folder to write the report into."),
                                 QStringLiteral("DIR"), QStringLiteral("report"));
    parser.addOption(out);
    const QCommandLineOption model(
        QStringLiteral("model"),
        QStringLiteral("Also fit the study's model (analysis/completion_model.py, with Python's "
                       "pandas and statsmodels; VELTRANO_PYTHON names the Python) and show it "
                       "on the page: model-estimates.csv, survey-by-condition.csv, "
                       "model-estimates.png and .svg."));
    parser.addOption(model);
    const QCommandLineOption trajectoryStep(
        QStringLiteral("trajectory-step"),
        QStringLiteral("Keep the robots' positions in trajectories.csv.gz every MS milliseconds "
                       "of the test: a multiple of the robots' 50 ms step (default 50, every "
                       "step; 250 keeps a fifth of the rows)."),
        QStringLiteral("MS"), QStringLiteral("50"));
    parser.addOption(trajectoryStep);
    parser.addPositionalArgument(QStringLiteral("SOURCE"), QStringLiteral("Where the logs are."),
                                 QStringLiteral("SOURCE..."));
    // parse() rather than process(), so that wrong arguments give exit status 2, as the help text
    // states, instead of the parser ending the program itself.
    if (!parser.parse(app.arguments())) {
        say(stderr, QStringLiteral("veltrano-report: ") + parser.errorText());
        say(stderr, parser.helpText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        say(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        say(stdout, QStringLiteral("veltrano-report ") + QApplication::applicationVersion());
        return 0;
    }
    // The step must be a positive multiple of ArenaScene::StepInterval: with the 50 ms the help
    // text names, 250 passes, while 0, 75 (75 % 50 = 25) and "abc" (numeric stays false) return 2.
    bool numeric = false;
    const int trajectoryMs = parser.value(trajectoryStep).toInt(&numeric);
    if (!numeric || trajectoryMs < ArenaScene::StepInterval ||
        trajectoryMs % ArenaScene::StepInterval != 0) {
        say(stderr, QStringLiteral("veltrano-report: --trajectory-step takes a multiple of %1 "
                                   "ms, not \"%2\"")
                        .arg(ArenaScene::StepInterval)
                        .arg(parser.value(trajectoryStep)));
        return 2;
    }
    // VELTRANO_DSN is read only when no SOURCE was given; any SOURCE on the command line takes its
    // place.
    QStringList sources = parser.positionalArguments();
    if (sources.isEmpty() && !qEnvironmentVariableIsEmpty("VELTRANO_DSN"))
        sources << qEnvironmentVariable("VELTRANO_DSN");
    if (sources.isEmpty()) {
        say(stderr, QStringLiteral("veltrano-report: no SOURCE given (and no VELTRANO_DSN)"));
        say(stderr, parser.helpText());
        return 2;
    }

    // The exporter is set before any source is added, and every source is added before the report
    // is built, so a source that cannot be opened ends the program with 2 before begin() is
    // called.
    LogSources logs;
    logs.setExporter(exportLogs(), php());
    for (const QString &source : std::as_const(sources)) {
        QString error;
        if (!logs.add(source, &error)) {
            say(stderr, QStringLiteral("veltrano-report: ") + error);
            return 2;
        }
    }

    // All settings go in before begin(); a failing begin() exits with 2, the same as an input that
    // cannot be opened.
    StudyReport report(parser.value(out));
    report.setSources(logs.sources());
    if (parser.isSet(model))
        report.setModel(python(), modelScript());
    report.setTrajectoryInterval(trajectoryMs);
    report.setProvenance(QStringLiteral(VELTRANO_REPORT_VERSION),
                         QStringLiteral(VELTRANO_REPORT_COMMIT), app.arguments());
    QString error;
    if (!report.begin(&error)) {
        say(stderr, QStringLiteral("veltrano-report: ") + error);
        return 2;
    }
    // The counter appears only when stderr is a terminal and there is more than one log, so
    // redirected output and single runs get no carriage-return lines.
    const bool progress = isatty(fileno(stderr)) && logs.logs().size() > 1;
    QElapsedTimer shown;
    shown.start();
    const qsizetype total = logs.logs().size();
    for (qsizetype i = 0; i < total; ++i) {
        const LogSources::Log &log = logs.logs()[i];
        // A log found unreadable while the sources were gathered keeps that reason; one that fails
        // only now, at opening, gets the open error instead. Either way it stays in total.
        if (!log.unreadable.isEmpty()) {
            report.addUnreadable(log.name, log.unreadable);
        } else {
            QFile file(log.path);
            if (file.open(QIODevice::ReadOnly))
                report.add(log.name, LogSources::text(file.readAll()));
            else
                report.addUnreadable(log.name,
                                     QStringLiteral("cannot be opened: ") + file.errorString());
        }
        // At most one update per 200 ms, but the last log always prints, so the line ends at "N of
        // N"; the leading "\r" overwrites the previous count.
        if (progress && (shown.elapsed() > 200 || i + 1 == total)) {
            std::fprintf(stderr, "\rveltrano-report: %lld of %lld runs", qlonglong(i + 1),
                         qlonglong(total));
            std::fflush(stderr);
            shown.restart();
        }
    }
    // Ends the counter's line so the messages below start on a fresh one.
    if (progress)
        std::fputs("\n", stderr);
    if (!report.finish(&error)) {
        say(stderr, QStringLiteral("veltrano-report: ") + error);
        return 2;
    }

    // The problems by reason, the details in the tables: a study of
    // thousands of logs gets a few lines, not thousands.
    QMap<QString, int> problems;
    // For each reason, the first run or file that showed it, printed as "such as ..." in the
    // summary.
    QMap<QString, QString> example;
    int intact = 0, flagged = 0;
    // Counts one more occurrence of a reason; the example is kept only from the first, because
    // contains() is checked before ++problems inserts the key.
    const auto note = [&](const QString &what, const QString &who) {
        if (!problems.contains(what))
            example.insert(what, who);
        ++problems[what];
    };
    // A reason without its line, quotes and numbers, so that the runs
    // failing alike count together.
    const auto kind = [](QString reason) {
        // Static, so each pattern is compiled once however many runs are classified.
        static const QRegularExpression lineNumber(QStringLiteral("^line \\d+: "));
        static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
        static const QRegularExpression number(QStringLiteral("-?\\d+(\\.\\d+)?"));
        return reason.remove(lineNumber)
            .replace(quoted, QStringLiteral("\"…\""))
            .replace(number, QStringLiteral("N"));
    };
    for (const RunSummary &run : report.runs()) {
        // verified is a bool, so it adds 0 or 1.
        intact += run.verified;
        flagged += int(run.flaggedGroups.size());
        // A run is counted under its integrity word and its normalized reason, while the example
        // keeps the run's name and its full problem text.
        if (!run.verified)
            note(QStringLiteral("run(s) %1: %2")
                     .arg(VerifiedRun::integrityWord(run.integrity), kind(run.problem)),
                 run.name + QStringLiteral(", ") + run.problem);
        // A run with flagged groups counts once here however many groups it has; the group total
        // goes into flagged.
        if (!run.flaggedGroups.isEmpty())
            note(QStringLiteral("run(s) with replayed groups flagged"),
                 run.name + QStringLiteral(", ") + run.flaggedGroups.first());
    }
    int skipped = 0;
    // Skipped files make the exit status 1; duplicates are only reported and leave it unchanged.
    for (const LogSources::Source &source : logs.sources()) {
        if (source.status == LogSources::Status::Skipped) {
            ++skipped;
            note(QStringLiteral("file(s) skipped: %1").arg(source.reason), source.file);
        } else if (source.status == LogSources::Status::Duplicate) {
            note(QStringLiteral("file(s) counted once, the same log as another"),
                 QStringLiteral("%1 = %2").arg(source.file, source.duplicateOf));
        }
    }
    // QMap iterates in key order, so the reasons print alphabetically, each once with its count
    // and example.
    for (auto it = problems.cbegin(); it != problems.cend(); ++it)
        say(stderr, QStringLiteral("veltrano-report: %1 %2 (such as %3)")
                        .arg(it.value())
                        .arg(it.key(), example.value(it.key())));
    if (!problems.isEmpty())
        say(stderr, QStringLiteral("veltrano-report: details in runs.csv and sources.csv"));
    if (!report.modelProblem().isEmpty())
        say(stderr,
            QStringLiteral("veltrano-report: the model was not fitted: ") + report.modelProblem());
    // The one-line summary goes to stdout while the problems went to stderr, so a script can take
    // them apart.
    say(stdout, QStringLiteral("%1 runs, %2 intact, %3 replayed groups flagged; report in %4")
                    .arg(total)
                    .arg(intact)
                    .arg(flagged)
                    .arg(QDir::toNativeSeparators(report.pagePath())));
    // With 10 logs, all verified and no file skipped, the status is 0; one unverified run or one
    // skipped file gives 1.
    return intact == total && skipped == 0 ? 0 : 1;
}
