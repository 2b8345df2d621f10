// veltrano-report [--out DIR] SOURCE...
//
// Verifies every stored log against its seed, replays it with the arenas
// and writes the tables, the pictures and report.html into DIR. Exit status:
// 0 when every run verified, 1 when one did not (the report is written for
// all), 2 when an input cannot be read or the arguments are wrong.
#include "report/logsources.h"
#include "report/studyreport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

void say(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

// Where export-logs lies: beside the program as installed, or as the build
// tree copies it.
QString exportLogs()
{
    const QString variable = qEnvironmentVariable("VELTRANO_EXPORT_LOGS");
    if (!variable.isEmpty())
        return variable;
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../share/veltrano/tools/export-logs"));
}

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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veltrano-report"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Verifies stored study logs against their seeds, replays them and "
                       "writes tables, pictures and report.html.\n\nSOURCE is a log file, a "
                       "folder of logs, the study server's SQLite database, or a PDO data "
                       "source name (pgsql:...); with no SOURCE, VELTRANO_DSN names the "
                       "database."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringList{QStringLiteral("o"), QStringLiteral("out")},
                                 QStringLiteral("The folder to write the report into."),
                                 QStringLiteral("DIR"), QStringLiteral("report"));
    parser.addOption(out);
    parser.addPositionalArgument(QStringLiteral("SOURCE"), QStringLiteral("Where the logs are."),
                                 QStringLiteral("SOURCE..."));
    if (!parser.parse(app.arguments())) {
        say(stderr, QStringLiteral("veltrano-report: ") + parser.errorText());
        say(stderr, parser.helpText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        say(stdout, parser.helpText());
        return 0;
    }
    QStringList sources = parser.positionalArguments();
    if (sources.isEmpty() && !qEnvironmentVariableIsEmpty("VELTRANO_DSN"))
        sources << qEnvironmentVariable("VELTRANO_DSN");
    if (sources.isEmpty()) {
        say(stderr, QStringLiteral("veltrano-report: no SOURCE given (and no VELTRANO_DSN)"));
        say(stderr, parser.helpText());
        return 2;
    }

    LogSources logs;
    logs.setExporter(exportLogs(), php());
    for (const QString &source : std::as_const(sources)) {
        QString error;
        if (!logs.add(source, &error)) {
            say(stderr, QStringLiteral("veltrano-report: ") + error);
            return 2;
        }
    }

    StudyReport report(parser.value(out));
    QString error;
    if (!report.begin(&error)) {
        say(stderr, QStringLiteral("veltrano-report: ") + error);
        return 2;
    }
    const bool progress = isatty(fileno(stderr)) && logs.logs().size() > 1;
    QElapsedTimer shown;
    shown.start();
    const qsizetype total = logs.logs().size();
    for (qsizetype i = 0; i < total; ++i) {
        const LogSources::Log &log = logs.logs()[i];
        QFile file(log.path);
        if (!file.open(QIODevice::ReadOnly)) {
            say(stderr, QStringLiteral("\nveltrano-report: cannot read %1: %2")
                            .arg(QDir::toNativeSeparators(log.path), file.errorString()));
            return 2;
        }
        report.add(log.name, QString::fromUtf8(file.readAll()));
        if (progress && (shown.elapsed() > 200 || i + 1 == total)) {
            std::fprintf(stderr, "\rveltrano-report: %lld of %lld runs", qlonglong(i + 1),
                         qlonglong(total));
            std::fflush(stderr);
            shown.restart();
        }
    }
    if (progress)
        std::fputs("\n", stderr);
    if (!report.finish(&error)) {
        say(stderr, QStringLiteral("veltrano-report: ") + error);
        return 2;
    }

    int verified = 0, flagged = 0;
    for (const RunSummary &run : report.runs()) {
        verified += run.verified;
        flagged += int(run.flaggedGroups.size());
        if (!run.verified)
            say(stderr, QStringLiteral("%1: %2: %3")
                            .arg(run.name, VerifiedRun::integrityWord(run.integrity), run.problem));
        if (!run.replayFollows)
            say(stderr, QStringLiteral("%1: %2 replayed groups flagged, first %3")
                            .arg(run.name)
                            .arg(run.flaggedGroups.size())
                            .arg(run.flaggedGroups.value(0)));
    }
    say(stdout, QStringLiteral("%1 runs, %2 intact, %3 replayed groups flagged; report in %4")
                    .arg(total)
                    .arg(verified)
                    .arg(flagged)
                    .arg(QDir::toNativeSeparators(report.pagePath())));
    return verified == total ? 0 : 1;
}
