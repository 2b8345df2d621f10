// Guards veltrano-report as a researcher runs it: its exit status for runs
// that verify, runs that do not and inputs it cannot read; the same tables
// from the study server's database as from the folder its logs were exported
// to; and report.html as a real browser shows it, pictures and tables.
#include "support/csvtable.h"
#include "support/postgresserver.h"
#include "support/recordedlogs.h"
#include "support/studyserver.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList tableFiles{"runs.csv", "groups.csv", "commands.csv", "trajectories.csv"};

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
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Pixels within a small distance of the colour.
int pixelsNear(const QImage &image, const QColor &colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            count += qAbs(qRed(line[x]) - colour.red()) + qAbs(qGreen(line[x]) - colour.green()) +
                         qAbs(qBlue(line[x]) - colour.blue()) <=
                     tolerance;
        }
    }
    return count;
}

// A colour as the page shows it over white at the given opacity.
QColor overWhite(const QColor &colour, int alpha)
{
    const auto blend = [alpha](int c) { return c + (255 - c) * (255 - alpha) / 255; };
    return QColor(blend(colour.red()), blend(colour.green()), blend(colour.blue()));
}

} // namespace

class TestVeltranoReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exitStatusSaysWhetherEveryRunVerified_data();
    void exitStatusSaysWhetherEveryRunVerified();
    void databaseAndFolderGiveTheSameTables_data();
    void databaseAndFolderGiveTheSameTables();
    void browserShowsThePagesPicturesAndTables();

private:
    QTemporaryDir dir;
    QString recordedReport;
};

void TestVeltranoReport::initTestCase()
{
    QVERIFY(dir.isValid());
    recordedReport = dir.filePath(QStringLiteral("recorded"));
    const Outcome outcome =
        runReport({QStringLiteral("--out"), recordedReport, RecordedLogs::folder()});
    QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
    QVERIFY2(
        outcome.output.startsWith(QStringLiteral("12 runs, 12 intact, 0 replayed groups flagged")),
        qPrintable(outcome.output));
}

void TestVeltranoReport::exitStatusSaysWhetherEveryRunVerified_data()
{
    QTest::addColumn<QStringList>("arguments"); // "%in" is the inputs' folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    const QString one = RecordedLogs::path(QStringLiteral("rooms-selection1-movement2.log"));
    QTest::newRow("one log that verifies") << QStringList{one} << 0 << QStringLiteral("1 runs");
    QTest::newRow("logs, one edited") << QStringList{one, QStringLiteral("%in/edited.log")} << 1
                                      << QStringLiteral("edited.log: altered: line 22");
    QTest::newRow("no such file") << QStringList{QStringLiteral("%in/missing.log")} << 2
                                  << QStringLiteral("no such file or folder");
    QTest::newRow("a folder with a note beside its log")
        << QStringList{QStringLiteral("%in/noted")} << 0 << QStringLiteral("1 runs");
    QTest::newRow("a folder without logs") << QStringList{QStringLiteral("%in/empty")} << 2
                                           << QStringLiteral("no logs in this folder");
    QTest::newRow("an unknown option")
        << QStringList{QStringLiteral("--colour"), one} << 2 << QStringLiteral("colour");
    QTest::newRow("no source") << QStringList{} << 2 << QStringLiteral("no SOURCE");
}

void TestVeltranoReport::exitStatusSaysWhetherEveryRunVerified()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);
    QTemporaryDir inputs;
    QVERIFY(QDir(inputs.path()).mkdir(QStringLiteral("empty")));
    QVERIFY(QDir(inputs.path()).mkdir(QStringLiteral("noted")));
    QVERIFY(writeFile(inputs.filePath(QStringLiteral("noted/notes.txt")), "Run 3 was late.\n"));
    QVERIFY(QFile::copy(RecordedLogs::path(QStringLiteral("rooms-selection2-movement1.log")),
                        inputs.filePath(QStringLiteral("noted/run.txt"))));
    // The first group's place changed by one digit, on line 22.
    QByteArray edited =
        RecordedLogs::text(QStringLiteral("simple-selection2-movement1.log")).toUtf8();
    QVERIFY(edited.contains("\n900 : New Target Group of order 1: (-1047.2, 1283.65)"));
    edited.replace("(-1047.2, 1283.65)", "(-1047.2, 1283.66)");
    QVERIFY(writeFile(inputs.filePath(QStringLiteral("edited.log")), edited));
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("%in"), inputs.path());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VELTRANO_DSN"));
    const Outcome outcome = runReport(
        QStringList{QStringLiteral("--out"), inputs.filePath(QStringLiteral("report"))} + arguments,
        environment);
    QCOMPARE(outcome.status, status);
    QVERIFY2((outcome.output + outcome.errors).contains(says),
             qPrintable(outcome.output + outcome.errors));
    // The report is written for every run, verified or not.
    if (status < 2) {
        const CsvTable runs = CsvTable::read(inputs.filePath(QStringLiteral("report/runs.csv")));
        QCOMPARE(runs.rows.size(), arguments.size());
        QVERIFY(QFile::exists(inputs.filePath(QStringLiteral("report/report.html"))));
    }
}

void TestVeltranoReport::databaseAndFolderGiveTheSameTables_data()
{
    // How the database is named to the report.
    QTest::addColumn<QString>("source");
    QTest::newRow("SQLite file") << QStringLiteral("file");
    QTest::newRow("SQLite data source name") << QStringLiteral("dsn");
    QTest::newRow("PostgreSQL through VELTRANO_DSN") << QStringLiteral("postgresql");
}

void TestVeltranoReport::databaseAndFolderGiveTheSameTables()
{
    QFETCH(QString, source);
    QVERIFY2(!StudyServer::phpProgram().isEmpty(),
             "php is not installed; scripts/setup installs php-cli and php-sqlite3");
    PostgresServer postgres;
    StudyServer::Options options;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VELTRANO_DSN"));
    if (source == QLatin1String("postgresql")) {
        QVERIFY2(postgres.start(), qPrintable(postgres.output()));
        options.dsn = postgres.createDatabase();
        QVERIFY2(!options.dsn.isEmpty(), qPrintable(postgres.output()));
        options.user = postgres.user();
        options.password = postgres.password();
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
        QNetworkReply *reply = network.post(request, "logdata=" + QUrl::toPercentEncoding(log));
        QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 20000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100, 2);
        reply->deleteLater();
    }

    QTemporaryDir work;
    const QString exported = work.filePath(QStringLiteral("exported"));
    QProcess exporter;
    QProcessEnvironment exporting = environment;
    exporting.insert(QStringLiteral("VELTRANO_DSN"), server.dsn());
    exporter.setProcessEnvironment(exporting);
    exporter.start(
        StudyServer::phpProgram(),
        {StudyServer::sourceDirectory() + QStringLiteral("/tools/export-logs"), exported});
    QVERIFY(exporter.waitForFinished(30000));
    QCOMPARE(exporter.exitCode(), 0);

    const QString fromDatabase = work.filePath(QStringLiteral("database"));
    const QString fromFolder = work.filePath(QStringLiteral("folder"));
    QStringList arguments{QStringLiteral("--out"), fromDatabase};
    if (source == QLatin1String("file"))
        arguments << server.dsn().mid(QStringLiteral("sqlite:").size());
    else if (source == QLatin1String("dsn"))
        arguments << server.dsn();
    else
        environment.insert(QStringLiteral("VELTRANO_DSN"), server.dsn());
    Outcome outcome = runReport(arguments, environment);
    QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
    outcome = runReport({QStringLiteral("--out"), fromFolder, exported});
    QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));

    for (const QString &file : tableFiles) {
        const QByteArray tables = fileBytes(QDir(fromDatabase).filePath(file));
        QVERIFY(!tables.isEmpty());
        QVERIFY2(tables == fileBytes(QDir(fromFolder).filePath(file)), qPrintable(file));
        // Runs named by their upload ids; the same rows as for the logs'
        // own files.
        CsvTable byId = CsvTable::read(QDir(fromDatabase).filePath(file));
        const CsvTable byName = CsvTable::read(QDir(recordedReport).filePath(file));
        for (QStringList &row : byId.rows)
            row[0] = names.value(row[0].toInt() - 1);
        QVERIFY2(byId.rows == byName.rows, qPrintable(file));
    }
}

void TestVeltranoReport::browserShowsThePagesPicturesAndTables()
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    QVERIFY2(!chromium.isEmpty(), "chromium is not installed; scripts/setup installs it");
    QTemporaryDir profile;
    const QString screenshot = dir.filePath(QStringLiteral("report.png"));
    QProcess browser;
    browser.setProcessChannelMode(QProcess::MergedChannels);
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
    const QImage shown = QImage(screenshot).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!shown.isNull(), browser.readAll().constData());
    QCOMPARE(shown.size(), QSize(1400, 3000));

    // The plot: each map's boxes, their colour laid thinly over white.
    for (const QColor &map :
         {QColor(0x1b, 0x9e, 0x77), QColor(0xd9, 0x5f, 0x02), QColor(0x75, 0x70, 0xb3)})
        QVERIFY2(pixelsNear(shown, overWhite(map, 60), 6) > 5000, qPrintable(map.name()));
    // The runs' pictures: robots' paths and discs. Blue is left out, the
    // colour of the page's links.
    for (const char *robot : {"green", "yellow", "red"})
        QVERIFY2(pixelsNear(shown, QColor(robot), 60) > 300, robot);
    // The tables' header cells.
    QVERIFY(pixelsNear(shown, QColor(0xf0, 0xf0, 0xf0), 0) > 10000);
}

QTEST_MAIN(TestVeltranoReport)
#include "tst_veltranoreport.moc"
