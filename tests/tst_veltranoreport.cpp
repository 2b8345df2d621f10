// Guards veltrano-report as a researcher runs it: its exit status for runs
// that are intact, runs that are not, files it skips or counts once and
// inputs it cannot open, with the problems summed up by reason; --help and
// --version; a reused output folder; the same tables from the study
// server's database as from the folder its logs were exported to; and
// report.html as a real browser shows it, pictures and tables.
#include "support/csvtable.h"
#include "support/postgresserver.h"
#include "support/recordedlogs.h"
#include "support/studyserver.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// These report tables are compared byte for byte between the database run and the exported-folder
// run.
const QStringList tableFiles{"runs.csv",     "test_groups.csv",     "survey.csv",    "groups.csv",
                             "commands.csv", "trajectories.csv.gz", "conditions.csv"};

// status stays at -1 when the program did not finish in time or did not exit normally, so any
// expected status fails to match.
struct Outcome
{
    int status = -1;
    QString output;
    QString errors;
};

Outcome runReport(const QStringList &arguments,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELTRANO_REPORT_PROGRAM), arguments);
    Outcome outcome;
    // Two minutes (120000 ms) are allowed per run. On timeout or a crash, the output and errors
    // stay empty.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.status = process.exitCode();
    outcome.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which differs from any non-empty expected
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Pixels within a small distance of the colour.
int pixelsNear(const QImage &image, const QColor &colour, int tolerance)
{
    // A pixel counts when the absolute differences of its red, green and blue channels add up to
    // at most tolerance; alpha is ignored. With tolerance 6, (0x1d,0x9f,0x79) matches
    // (0x1b,0x9e,0x77), since 2+1+2=5.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        // The scan line is read as QRgb values, which takes a 32-bit image. The caller converts to
        // RGB32 first.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            count += qAbs(qRed(line[x]) - colour.red()) + qAbs(qGreen(line[x]) - colour.green()) +
                         qAbs(qBlue(line[x]) - colour.blue()) <=
                     tolerance;
        }
    }
    return count;
}

} // namespace

class TestVeltranoReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exitStatusSaysWhetherEveryRunIsIntact_data();
    void exitStatusSaysWhetherEveryRunIsIntact();
    void helpNamesTheOutputsAndExitStatuses();
    void versionNamesTheProgramsVersion();
    void reusedFolderKeepsNothingOfTheEarlierReportButItsOwnersFiles();
    void modelIsFittedOnTheRecordedLogsAndShown();
    void databaseAndFolderGiveTheSameTables_data();
    void databaseAndFolderGiveTheSameTables();
    void browserShowsThePagesPicturesAndTables();

private:
    // This folder lasts for the whole test case. It holds the report made in initTestCase and the
    // browser's screenshot.
    QTemporaryDir dir;
    // The report of all recorded logs is made once, in initTestCase. It is shared by the version,
    // database and browser tests.
    QString recordedReport;
};

void TestVeltranoReport::initTestCase()
{
    QVERIFY(dir.isValid());
    recordedReport = dir.filePath(QStringLiteral("recorded"));
    const Outcome outcome =
        runReport({QStringLiteral("--out"), recordedReport, RecordedLogs::folder()});
    // If initTestCase fails, QtTest runs none of the test functions, so nothing later can use a
    // missing report.
    QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
    // The summary line must count twelve runs, all of them intact.
    QVERIFY2(
        outcome.output.startsWith(QStringLiteral("12 runs, 12 intact, 0 replayed groups flagged")),
        qPrintable(outcome.output));
}

void TestVeltranoReport::exitStatusSaysWhetherEveryRunIsIntact_data()
{
    QTest::addColumn<QStringList>("arguments"); // "%in" is the inputs' folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    // runs is the number of rows expected in runs.csv. It is only checked when the expected status
    // is below 2.
    QTest::addColumn<int>("runs");
    const QString one = RecordedLogs::path(QStringLiteral("rooms-selection1-movement2.log"));
    QTest::newRow("one log that verifies")
        << QStringList{one} << 0 << QStringLiteral("1 runs") << 1;
    // edited.log is written by the test function with one coordinate changed. Both runs still
    // appear in runs.csv, and the status is 1.
    QTest::newRow("logs, one edited") << QStringList{one, QStringLiteral("%in/edited.log")} << 1
                                      << QStringLiteral("1 run(s) altered: the seed") << 2;
    // The same path given twice must yield a single run.
    QTest::newRow("the same file twice")
        << QStringList{one, one} << 0 << QStringLiteral("1 file(s) counted once") << 1;
    // run.txt is reached both through its folder and directly, yet it is counted once.
    QTest::newRow("a folder and a file in it")
        << QStringList{QStringLiteral("%in/noted"), QStringLiteral("%in/noted/run.txt")} << 0
        << QStringLiteral("counted once") << 1;
    QTest::newRow("a folder of damaged and duplicate files")
        << QStringList{RecordedLogs::damagedFolder()} << 1
        << QStringLiteral("1 file(s) skipped: empty file") << 7;
    // binary.log still gets a row in runs.csv, as an unreadable run.
    QTest::newRow("a binary file named as a log")
        << QStringList{QStringLiteral("%in/binary.log")} << 1
        << QStringLiteral("1 run(s) unreadable") << 1;
    // The rows with status 2 produce no report, so their runs value of 0 is never read.
    QTest::newRow("no such file") << QStringList{QStringLiteral("%in/missing.log")} << 2
                                  << QStringLiteral("no such file or folder") << 0;
    // notes.txt beside the log must not count as a run: one run only.
    QTest::newRow("a folder with a note beside its log")
        << QStringList{QStringLiteral("%in/noted")} << 0 << QStringLiteral("1 runs") << 1;
    QTest::newRow("a folder without logs") << QStringList{QStringLiteral("%in/empty")} << 2
                                           << QStringLiteral("no logs in this folder") << 0;
    QTest::newRow("--out naming a file")
        << QStringList{QStringLiteral("--out"), QStringLiteral("%in/noted/notes.txt"), one} << 2
        << QStringLiteral("notes.txt is a file; the report needs a folder of its own") << 0;
    // 75 is not a multiple of 50, so the option is rejected as wrong arguments.
    QTest::newRow("a trajectory step that is no multiple of the robots' step")
        << QStringList{QStringLiteral("--trajectory-step"), QStringLiteral("75"), one} << 2
        << QStringLiteral("--trajectory-step takes a multiple of 50 ms") << 0;
    QTest::newRow("an unknown option")
        << QStringList{QStringLiteral("--colour"), one} << 2 << QStringLiteral("colour") << 0;
    // With no source, only --out and its folder reach the program.
    QTest::newRow("no source") << QStringList{} << 2 << QStringLiteral("no SOURCE") << 0;
}

void TestVeltranoReport::exitStatusSaysWhetherEveryRunIsIntact()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);
    QFETCH(int, runs);
    // A fresh inputs folder is made for each row and removed when the row ends, so no row sees
    // another row's report.
    QTemporaryDir inputs;
    QVERIFY(QDir(inputs.path()).mkdir(QStringLiteral("empty")));
    QVERIFY(QDir(inputs.path()).mkdir(QStringLiteral("noted")));
    QVERIFY(writeFile(inputs.filePath(QStringLiteral("noted/notes.txt")), "Run 3 was late.\n"));
    QVERIFY(QFile::copy(RecordedLogs::path(QStringLiteral("rooms-selection2-movement1.log")),
                        inputs.filePath(QStringLiteral("noted/run.txt"))));
    // The explicit length of 16 keeps the embedded NUL bytes, which the literal alone would cut
    // off at the first NUL: 12 characters of text, three NULs and one 0xff byte.
    QVERIFY(writeFile(inputs.filePath(QStringLiteral("binary.log")),
                      QByteArray("Started at 1\0\0\0\xff", 16)));
    // The first group's place changed by one digit, on line 22.
    QByteArray edited =
        RecordedLogs::text(QStringLiteral("simple-selection2-movement1.log")).toUtf8();
    // The line is checked before the replace, so a changed recording fails here instead of
    // silently leaving edited.log unedited.
    QVERIFY(edited.contains("\n900 : New Target Group of order 1: (-1047.2, 1283.65)"));
    edited.replace("(-1047.2, 1283.65)", "(-1047.2, 1283.66)");
    QVERIFY(writeFile(inputs.filePath(QStringLiteral("edited.log")), edited));
    // The placeholders are substituted only after every input file exists under inputs.
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("%in"), inputs.path());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // VELTRANO_DSN is cleared so that a value set where the tests run does not enter these runs.
    environment.remove(QStringLiteral("VELTRANO_DSN"));
    // --out always comes first and points into inputs. This is why the --out row names a second
    // --out.
    const Outcome outcome = runReport(
        QStringList{QStringLiteral("--out"), inputs.filePath(QStringLiteral("report"))} + arguments,
        environment);
    QCOMPARE(outcome.status, status);
    // The expected text may appear on either standard output or standard error.
    QVERIFY2((outcome.output + outcome.errors).contains(says),
             qPrintable(outcome.output + outcome.errors));
    // The report is written for every run, intact or not, each once; the
    // problems are summed up in a few lines, the details left to the tables.
    if (status < 2) {
        const CsvTable table = CsvTable::read(inputs.filePath(QStringLiteral("report/runs.csv")));
        QCOMPARE(table.rows.size(), runs);
        QVERIFY(QFile::exists(inputs.filePath(QStringLiteral("report/report.html"))));
        // Duplicate files are summed up on at most one "counted once" line.
        QVERIFY2(outcome.errors.count(QStringLiteral("counted once")) <= 1,
                 qPrintable(outcome.errors));
    } else {
        // When --out names a file, nothing may be created beneath it. For the other status-2 rows
        // this path does not exist anyway.
        QVERIFY(!QFile::exists(inputs.filePath(QStringLiteral("noted/notes.txt/runs"))));
    }
}

void TestVeltranoReport::helpNamesTheOutputsAndExitStatuses()
{
    const Outcome outcome = runReport({QStringLiteral("--help")});
    QCOMPARE(outcome.status, 0);
    // Each named output file, exit-status line and option must appear in the --help text; on
    // failure, the missing text is printed.
    for (const char *named :
         {"report.html", "runs.csv", "test_groups.csv", "survey.csv", "conditions.csv",
          "trajectories.csv.gz", "sources.csv", "codebook.json", "provenance.json",
          "completion-times.png", "Exit status:", "  0  every run intact", "  1  a run altered",
          "  2  wrong arguments", "--version"})
        QVERIFY2(outcome.output.contains(QLatin1String(named)), named);
}

void TestVeltranoReport::versionNamesTheProgramsVersion()
{
    const Outcome outcome = runReport({QStringLiteral("--version")});
    QCOMPARE(outcome.status, 0);
    // The first part fixes the program name and version; the parenthesis that follows holds the
    // commit.
    QVERIFY2(outcome.output.startsWith(QStringLiteral("veltrano-report 1.0.0 (")),
             qPrintable(outcome.output));
    // The same as the report's provenance names.
    QFile file(QDir(recordedReport).filePath(QStringLiteral("provenance.json")));
    // provenance.json comes from the report made in initTestCase.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject provenance = QJsonDocument::fromJson(file.readAll()).object();
    // The whole output must match, trailing newline included, so the version and commit are
    // exactly those written into provenance.json.
    QCOMPARE(QStringLiteral("veltrano-report %1 (%2)\n")
                 .arg(provenance[QStringLiteral("version")].toString(),
                      provenance[QStringLiteral("commit")].toString()),
             outcome.output);
}

void TestVeltranoReport::reusedFolderKeepsNothingOfTheEarlierReportButItsOwnersFiles()
{
    QTemporaryDir work;
    const QString out = work.filePath(QStringLiteral("report"));
    const QString first = RecordedLogs::path(QStringLiteral("rooms-selection1-movement2.log"));
    const QString second = RecordedLogs::path(QStringLiteral("simple-selection2-movement2.log"));
    // Two logs go into a fresh folder. Each run gets a picture under runs/, named after its log
    // file with .png added.
    QCOMPARE(runReport({QStringLiteral("--out"), out, first, second}).status, 0);
    QVERIFY(QFile::exists(
        QDir(out).filePath(QStringLiteral("runs/simple-selection2-movement2.log.png"))));
    // The researcher's own files in the folder.
    QVERIFY(writeFile(QDir(out).filePath(QStringLiteral("notes.txt")), "mine\n"));
    // These two files were not written by the report, so the second run must leave them as they
    // are.
    QVERIFY(writeFile(QDir(out).filePath(QStringLiteral("runs/kept.png")), "mine\n"));

    // The second run, into the same folder, uses only the first log. The other run's picture must
    // go, the researcher's files must keep their bytes, and runs.csv must hold one row.
    QCOMPARE(runReport({QStringLiteral("--out"), out, first}).status, 0);
    QVERIFY(!QFile::exists(
        QDir(out).filePath(QStringLiteral("runs/simple-selection2-movement2.log.png"))));
    QVERIFY(QFile::exists(
        QDir(out).filePath(QStringLiteral("runs/rooms-selection1-movement2.log.png"))));
    QCOMPARE(fileBytes(QDir(out).filePath(QStringLiteral("notes.txt"))), QByteArray("mine\n"));
    QCOMPARE(fileBytes(QDir(out).filePath(QStringLiteral("runs/kept.png"))), QByteArray("mine\n"));
    QCOMPARE(CsvTable::read(QDir(out).filePath(QStringLiteral("runs.csv"))).rows.size(), 1);
}

void TestVeltranoReport::modelIsFittedOnTheRecordedLogsAndShown()
{
    QTemporaryDir work;
    const QString out = work.filePath(QStringLiteral("report"));
    // --model asks for the model fit over every recorded log.
    const Outcome outcome = runReport(
        {QStringLiteral("--model"), QStringLiteral("--out"), out, RecordedLogs::folder()});
    QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
    // The failure message adds a hint about installing the Python packages that the fit needs.
    QVERIFY2(
        !outcome.errors.contains(QLatin1String("not fitted")),
        qPrintable(outcome.errors + QStringLiteral("\nscripts/setup installs python3-pandas and "
                                                   "python3-statsmodels")));
    const CsvTable estimates =
        CsvTable::read(QDir(out).filePath(QStringLiteral("model-estimates.csv")));
    QVERIFY2(estimates.error.isEmpty(), qPrintable(estimates.error));
    QStringList terms;
    // Each row holds one model term. Every row must report 120 groups and 12 runs, the same twelve
    // runs as in initTestCase's summary.
    for (int row = 0; row < estimates.rows.size(); ++row) {
        terms << estimates.value(row, QStringLiteral("term"));
        // Every intact run's achieved groups, each run once.
        QCOMPARE(estimates.value(row, QStringLiteral("groups")), QStringLiteral("120"));
        QCOMPARE(estimates.value(row, QStringLiteral("runs")), QStringLiteral("12"));
        const double low = estimates.value(row, QStringLiteral("ratio_ci95_low")).toDouble();
        const double ratio = estimates.value(row, QStringLiteral("ratio")).toDouble();
        const double high = estimates.value(row, QStringLiteral("ratio_ci95_high")).toDouble();
        // The ratio must be positive and lie inside its 95% interval.
        QVERIFY(0 < low && low <= ratio && ratio <= high);
    }
    // The list comparison also checks the order of the terms.
    QCOMPARE(terms, (QStringList{"Intercept", "C(movement)[T.translation]", "C(selection)[T.box]",
                                 "C(map)[T.cavesq]", "C(map)[T.rooms]", "C(group_size)[T.2]",
                                 "C(group_size)[T.3]", "C(group_size)[T.4]",
                                 "C(movement)[T.translation]:C(selection)[T.box]"}));
    // The survey's answers by condition: five items, four conditions.
    const CsvTable survey =
        CsvTable::read(QDir(out).filePath(QStringLiteral("survey-by-condition.csv")));
    // 20 rows is five survey items times four conditions.
    QCOMPARE(survey.rows.size(), 20);
    // The page shows the estimates and their figure.
    const QString page =
        QString::fromUtf8(fileBytes(QDir(out).filePath(QStringLiteral("report.html"))));
    QVERIFY(page.contains(QLatin1String("The study's model")));
    QVERIFY(page.contains(QLatin1String("map: rooms (vs simple)")));
    // The QImage is null if the figure is missing or cannot be read.
    QVERIFY(!QImage(QDir(out).filePath(QStringLiteral("model-estimates.png"))).isNull());
}

void TestVeltranoReport::databaseAndFolderGiveTheSameTables_data()
{
    // How the database is named to the report.
    QTest::addColumn<QString>("source");
    // "file" passes the SQLite file's path, "dsn" passes the whole data source name, and
    // "postgresql" names the database only through VELTRANO_DSN.
    QTest::newRow("SQLite file") << QStringLiteral("file");
    QTest::newRow("SQLite data source name") << QStringLiteral("dsn");
    QTest::newRow("PostgreSQL through VELTRANO_DSN") << QStringLiteral("postgresql");
}

void TestVeltranoReport::databaseAndFolderGiveTheSameTables()
{
    QFETCH(QString, source);
    // A missing php fails the test instead of skipping it, with a hint on how to install it.
    QVERIFY2(!StudyServer::phpProgram().isEmpty(),
             "php is not installed; scripts/setup installs php-cli and php-sqlite3");
    // The PostgreSQL server object exists in every row but is started only in the postgresql row.
    PostgresServer postgres;
    StudyServer::Options options;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VELTRANO_DSN"));
    if (source == QLatin1String("postgresql")) {
        QVERIFY2(postgres.start(), qPrintable(postgres.output()));
        // An empty DSN means the database could not be created; the server's output is shown
        // instead.
        options.dsn = postgres.createDatabase();
        QVERIFY2(!options.dsn.isEmpty(), qPrintable(postgres.output()));
        options.user = postgres.user();
        options.password = postgres.password();
        // The PostgreSQL credentials reach the report through these two environment variables.
        environment.insert(QStringLiteral("VELTRANO_DB_USER"), options.user);
        environment.insert(QStringLiteral("VELTRANO_DB_PASSWORD"), options.password);
    }
    StudyServer server;
    QVERIFY2(server.start(options), qPrintable(server.output()));
    // The logs uploaded as the program uploads them, in the order of their
    // names: their upload ids are 1, 2, ...
    QNetworkAccessManager network;
    const QStringList names = RecordedLogs::names();
    for (const QString &name : names) {
        QNetworkRequest request(server.uploadUrl());
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArray("application/x-www-form-urlencoded"));
        const QByteArray log = RecordedLogs::text(name).toUtf8();
        // Each log goes as a form-encoded logdata field, its text percent-encoded.
        QNetworkReply *reply = network.post(request, "logdata=" + QUrl::toPercentEncoding(log));
        // Each upload gets up to 20 seconds. Dividing the status by 100 accepts any 2xx answer:
        // 201/100 is 2.
        QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 20000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100, 2);
        // qWaitFor processes events, so replies released with deleteLater are freed during later
        // waits.
        reply->deleteLater();
    }

    QTemporaryDir work;
    const QString exported = work.filePath(QStringLiteral("exported"));
    QProcess exporter;
    // Only the exporter's environment gets VELTRANO_DSN, pointing at the study server's database.
    QProcessEnvironment exporting = environment;
    exporting.insert(QStringLiteral("VELTRANO_DSN"), server.dsn());
    exporter.setProcessEnvironment(exporting);
    // The export-logs script from the source tree writes the database's logs into exported.
    exporter.start(
        StudyServer::phpProgram(),
        {StudyServer::sourceDirectory() + QStringLiteral("/tools/export-logs"), exported});
    QVERIFY(exporter.waitForFinished(30000));
    QCOMPARE(exporter.exitCode(), 0);

    const QString fromDatabase = work.filePath(QStringLiteral("database"));
    const QString fromFolder = work.filePath(QStringLiteral("folder"));
    QStringList arguments{QStringLiteral("--out"), fromDatabase};
    // For "file", the "sqlite:" prefix is stripped, so a DSN of sqlite:PATH passes PATH. For
    // "dsn", the whole DSN is passed. Otherwise no source is given and VELTRANO_DSN names the
    // database.
    if (source == QLatin1String("file"))
        arguments << server.dsn().mid(QStringLiteral("sqlite:").size());
    else if (source == QLatin1String("dsn"))
        arguments << server.dsn();
    else
        environment.insert(QStringLiteral("VELTRANO_DSN"), server.dsn());
    Outcome outcome = runReport(arguments, environment);
    QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
    // The report of the exported folder is the one that the database report's tables must match.
    outcome = runReport({QStringLiteral("--out"), fromFolder, exported});
    QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));

    // Each table must be non-empty and byte-identical between the two reports.
    for (const QString &file : tableFiles) {
        const QByteArray tables = fileBytes(QDir(fromDatabase).filePath(file));
        QVERIFY(!tables.isEmpty());
        QVERIFY2(tables == fileBytes(QDir(fromFolder).filePath(file)), qPrintable(file));
        // Runs named by their upload ids; the same rows as for the logs'
        // own files.
        CsvTable byId = CsvTable::read(QDir(fromDatabase).filePath(file));
        // The report of the recorded logs names runs by file name, while the database report names
        // them by upload id.
        const CsvTable byName = CsvTable::read(QDir(recordedReport).filePath(file));
        // When the first column is "run", each id is replaced by the matching name: id 1 becomes
        // names[0]. QList::value gives an empty string for an id out of range, which then fails
        // the row comparison.
        if (byId.header.first() == QLatin1String("run")) {
            for (QStringList &row : byId.rows)
                row[0] = names.value(row[0].toInt() - 1);
        }
        // Only the rows are compared with the report of the recorded logs; the headers are not.
        QVERIFY2(byId.rows == byName.rows, qPrintable(file));
    }
}

void TestVeltranoReport::browserShowsThePagesPicturesAndTables()
{
    // findExecutable searches PATH for chromium.
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    QVERIFY2(!chromium.isEmpty(), "chromium is not installed; scripts/setup installs it");
    // A throwaway profile keeps any existing browser profile out of the run and is removed
    // afterwards.
    QTemporaryDir profile;
    const QString screenshot = dir.filePath(QStringLiteral("report.png"));
    QProcess browser;
    // The merged output is printed if no screenshot appears.
    browser.setProcessChannelMode(QProcess::MergedChannels);
    // The flags run a headless browser that writes one screenshot of the page at 1400 by 3000 and
    // then exits.
    browser.start(
        chromium,
        {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
         QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
         QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
         QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
         QStringLiteral("--user-data-dir=") + profile.path(),
         QStringLiteral("--screenshot=") + screenshot, QStringLiteral("--window-size=1400,3000"),
         QUrl::fromLocalFile(QDir(recordedReport).filePath(QStringLiteral("report.html")))
             .toString()});
    QVERIFY(browser.waitForFinished(120000));
    // Converting to RGB32 suits the scan-line reads in pixelsNear. A missing screenshot gives a
    // null image.
    const QImage shown = QImage(screenshot).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!shown.isNull(), browser.readAll().constData());
    // The screenshot must have exactly the window size, so that the pixel counts that follow are
    // measured over the same area on every run.
    QCOMPARE(shown.size(), QSize(1400, 3000));

    // The figure: each map's band under its conditions, and its runs' points.
    for (const QColor &map :
         {QColor(0x1b, 0x9e, 0x77), QColor(0xd9, 0x5f, 0x02), QColor(0x75, 0x70, 0xb3)})
        QVERIFY2(pixelsNear(shown, map, 6) > 1500, qPrintable(map.name()));
    // The runs' pictures: robots' paths and discs. Blue is left out, the
    // colour of the page's links.
    for (const char *robot : {"green", "yellow", "red"})
        QVERIFY2(pixelsNear(shown, QColor(robot), 60) > 300, robot);
    // The tables' header cells.
    QVERIFY(pixelsNear(shown, QColor(0xf0, 0xf0, 0xf0), 0) > 10000);
}

QTEST_MAIN(TestVeltranoReport)
#include "tst_veltranoreport.moc"
