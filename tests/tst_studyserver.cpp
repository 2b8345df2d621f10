// Guards the study's upload endpoint, run for real by PHP: what it stores and
// answers for a log, that a resent log is stored once, the clear statuses with
// nothing stored for anything that is not one study log, that the database
// is never where the web server hands out files, and that many uploads at
// once, also while an export reads, all succeed.
//
// Runs against SQLite, or, with VELTRANO_TEST_DATABASE=postgresql, against a
// PostgreSQL server of its own.
#include "support/httpexchange.h"
#include "support/postgresserver.h"
#include "support/recordedlogs.h"
#include "support/slowexport.h"
#include "support/studyserver.h"
#include "support/uploadload.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

using Reply = HttpExchange::Reply;

const QByteArray formType = "application/x-www-form-urlencoded";
const int limit = 4 * 1024 * 1024;

bool onPostgres()
{
    return qgetenv("VELTRANO_TEST_DATABASE") == "postgresql";
}

QByteArray sha256(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

} // namespace

class TestStudyServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storesTheLogExactlyAndAnswersWithAReceipt();
    void sameLogSentTwiceIsStoredOnce();
    void otherMethodsAreRefusedWith405_data();
    void otherMethodsAreRefusedWith405();
    void missingOrBadFieldIsRefusedWith400_data();
    void missingOrBadFieldIsRefusedWith400();
    void bodyLimitIsFourMebibytes_data();
    void bodyLimitIsFourMebibytes();
    void onlyStudyLogsAreStored_data();
    void onlyStudyLogsAreStored();
    void uploadsAtTheCapAreRefusedWith503();
    void uploadsBelowTheReserveAreRefusedWith503();
    void withdrawalDeletesOnlyWithTheUploadsToken();
    void nothingAboutTheSenderIsStored();
    void unusableDatabaseGivesAPlainServerError_data();
    void unusableDatabaseGivesAPlainServerError();
    void failedWriteNamesItsCauseInTheErrorLog_data();
    void failedWriteNamesItsCauseInTheErrorLog();
    void defaultDatabaseIsNeverServedWhereverTheEndpointIs_data();
    void defaultDatabaseIsNeverServedWhereverTheEndpointIs();
    void databaseInsideTheDocumentRootIsRefused_data();
    void databaseInsideTheDocumentRootIsRefused();
    void manyUploadsAtOnceAreAllStored();
    void sameLogManyTimesAtOnceIsStoredOnce();
    void uploadsSucceedWhileAnExportReads();

private:
    Reply send(const QByteArray &method, const QByteArray &body,
               const QByteArray &contentType = formType, bool chunked = false);
    Reply get(const QByteArray &path);
    void verifyPlainText(const Reply &answer);
    QList<StudyServer::StoredLog> stored();
    // A fresh database of the backend under test: empty for SQLite (the
    // server's own fresh file).
    QString freshDsn();
    StudyServer::Options options(int workers = 1) const;
    bool restart(const StudyServer::Options &options);
    // Every stored byte: the SQLite files, or PostgreSQL's dump.
    QByteArray databaseBytes();
    void verifyStoredOnce(const QList<QByteArray> &logs);

    PostgresServer postgres;
    QString dsn;
    std::unique_ptr<StudyServer> server;
};

void TestStudyServer::initTestCase()
{
    QVERIFY2(!StudyServer::phpProgram().isEmpty(),
             "php is not installed; scripts/setup installs php-cli and php-sqlite3");
    if (onPostgres())
        QVERIFY2(postgres.start(), qPrintable(postgres.output()));
}

void TestStudyServer::init()
{
    dsn = freshDsn();
    QVERIFY2(!onPostgres() || !dsn.isEmpty(), qPrintable(postgres.output()));
    server = std::make_unique<StudyServer>();
    QVERIFY2(server->start(options()), qPrintable(server->output()));
}

void TestStudyServer::cleanup()
{
    if (QTest::currentTestFailed())
        qWarning("server console:\n%s", qPrintable(server->output()));
    server.reset();
}

QString TestStudyServer::freshDsn()
{
    return onPostgres() ? postgres.createDatabase() : QString();
}

StudyServer::Options TestStudyServer::options(int workers) const
{
    StudyServer::Options options;
    options.dsn = dsn;
    options.workers = workers;
    if (onPostgres()) {
        options.user = postgres.user();
        options.password = postgres.password();
    }
    return options;
}

bool TestStudyServer::restart(const StudyServer::Options &options)
{
    const bool started = server->start(options);
    if (!started)
        qWarning("%s", qPrintable(server->output()));
    return started;
}

Reply TestStudyServer::send(const QByteArray &method, const QByteArray &body,
                            const QByteArray &contentType, bool chunked)
{
    HttpExchange::Request request;
    request.method = method;
    request.path = server->uploadPath();
    request.contentType = contentType;
    request.body = body;
    request.chunked = chunked;
    return HttpExchange::send(server->port(), request);
}

Reply TestStudyServer::get(const QByteArray &path)
{
    HttpExchange::Request request;
    request.method = "GET";
    request.path = path;
    request.contentType.clear();
    return HttpExchange::send(server->port(), request);
}

// Every answer, refusals and failures included, is a line or two of text:
// never one of PHP's warning pages, which would also give away paths.
void TestStudyServer::verifyPlainText(const Reply &answer)
{
    const QByteArray contentType = answer.header("Content-Type");
    QVERIFY2(contentType.startsWith("text/plain"), contentType.constData());
    QVERIFY2(!answer.body.contains('<'), answer.body.constData());
    for (const char *word : {"Warning", "Notice", "Fatal", "Deprecated", ".php", "/"})
        QVERIFY2(!answer.body.contains(word), answer.body.constData());
    QVERIFY(answer.body.endsWith('\n'));
}

QList<StudyServer::StoredLog> TestStudyServer::stored()
{
    bool ok = false;
    const QList<StudyServer::StoredLog> logs = server->storedLogs(&ok);
    if (!ok)
        qWarning("the stored logs could not be exported");
    return logs;
}

QByteArray TestStudyServer::databaseBytes()
{
    if (onPostgres())
        return postgres.dump(dsn);
    QByteArray bytes;
    const QString file = server->dsn().mid(QStringLiteral("sqlite:").size());
    for (const QString &name : {file, file + QStringLiteral("-wal")}) {
        QFile part(name);
        if (part.open(QIODevice::ReadOnly))
            bytes += part.readAll();
    }
    return bytes;
}

// Each log stored exactly once, byte for byte, and nothing else.
void TestStudyServer::verifyStoredOnce(const QList<QByteArray> &logs)
{
    QMap<QByteArray, QByteArray> expected;
    for (const QByteArray &log : logs)
        expected.insert(sha256(log), log);
    bool ok = false;
    const QList<StudyServer::StoredLog> storedLogs = server->storedLogs(&ok);
    QVERIFY(ok);
    QCOMPARE(storedLogs.size(), expected.size());
    QSet<QByteArray> seen;
    for (const StudyServer::StoredLog &log : storedLogs) {
        QVERIFY2(expected.contains(log.sha256), log.sha256.constData());
        QVERIFY2(!seen.contains(log.sha256), log.sha256.constData());
        seen.insert(log.sha256);
        QCOMPARE(log.text, expected.value(log.sha256));
    }
}

void TestStudyServer::storesTheLogExactlyAndAnswersWithAReceipt()
{
    const QByteArray log = "Started at 10:00:00.000\n"
                           "0 : Chose map type rooms.png\n"
                           "12 : a&b=c; 100% + 50% \xc3\xbc\xe2\x82\xac \xe6\x9d\xb1  two blanks\n"
                           "13 : Survey is concluded.\n";
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const Reply answer = send("POST", HttpExchange::formBody(log));
    QCOMPARE(answer.status, 200);
    verifyPlainText(answer);
    QVERIFY2(answer.body.startsWith("OK, stored\n"), answer.body.constData());
    QVERIFY(answer.body.contains("bytes: " + QByteArray::number(log.size()) + '\n'));
    QVERIFY(answer.body.contains("sha256: " + sha256(log) + '\n'));

    const QList<StudyServer::StoredLog> logs = stored();
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs[0].text, log);
    QCOMPARE(logs[0].size, log.size());
    QCOMPARE(logs[0].sha256, sha256(log));
    const QDateTime received = QDateTime::fromString(logs[0].receivedAt, Qt::ISODate);
    QVERIFY2(received.isValid() && received.timeSpec() == Qt::UTC, qPrintable(logs[0].receivedAt));
    QVERIFY(received >= before && received <= QDateTime::currentDateTimeUtc().addSecs(1));
    QVERIFY(answer.body.contains("received: " + logs[0].receivedAt.toUtf8()));
}

// A participant who presses "Try again" after a lost answer sends the same
// log again; it must count once.
void TestStudyServer::sameLogSentTwiceIsStoredOnce()
{
    const QByteArray first = "Started at 09:00:00.000\n5 : one\n";
    const QByteArray second = "Started at 09:00:00.000\n5 : two\n";
    QCOMPARE(send("POST", HttpExchange::formBody(first)).status, 200);
    const Reply again = send("POST", HttpExchange::formBody(first));
    QCOMPARE(again.status, 200);
    verifyPlainText(again);
    QVERIFY2(again.body.startsWith("OK, already stored\n"), again.body.constData());
    QCOMPARE(send("POST", HttpExchange::formBody(second)).status, 200);

    const QList<StudyServer::StoredLog> logs = stored();
    QCOMPARE(logs.size(), 2);
    QCOMPARE(logs[0].text, first);
    QCOMPARE(logs[1].text, second);
    QVERIFY(again.body.contains("received: " + logs[0].receivedAt.toUtf8()));
}

void TestStudyServer::otherMethodsAreRefusedWith405_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::newRow("GET") << QByteArray("GET");
    QTest::newRow("PUT") << QByteArray("PUT");
    QTest::newRow("DELETE") << QByteArray("DELETE");
    QTest::newRow("PATCH") << QByteArray("PATCH");
}

void TestStudyServer::otherMethodsAreRefusedWith405()
{
    QFETCH(QByteArray, method);
    const Reply answer =
        send(method, method == "GET" ? QByteArray() : HttpExchange::formBody("a log"));
    QCOMPARE(answer.status, 405);
    QCOMPARE(answer.header("Allow"), QByteArray("POST"));
    verifyPlainText(answer);
    QVERIFY(stored().isEmpty());
}

void TestStudyServer::missingOrBadFieldIsRefusedWith400_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::newRow("no body") << QByteArray() << formType;
    QTest::newRow("another field only") << QByteArray("log=Started") << formType;
    QTest::newRow("empty field") << QByteArray("logdata=") << formType;
    QTest::newRow("field as a list") << QByteArray("logdata[]=Started") << formType;
    QTest::newRow("not form-encoded")
        << QByteArray("logdata=Started") << QByteArray("application/octet-stream");
    QTest::newRow("not UTF-8") << QByteArray("logdata=Started%FF%FE") << formType;
    QTest::newRow("zero byte") << QByteArray("logdata=Started%00at") << formType;
}

void TestStudyServer::missingOrBadFieldIsRefusedWith400()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    const Reply answer = send("POST", body, contentType);
    QCOMPARE(answer.status, 400);
    verifyPlainText(answer);
    QVERIFY(stored().isEmpty());
}

// A body in chunks announces no length: the endpoint must count it itself.
// The limit is well above the longest log of the input storm test, 1.7 MB
// as a body.
void TestStudyServer::bodyLimitIsFourMebibytes_data()
{
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<int>("status");
    for (const bool chunked : {false, true}) {
        const char *how = chunked ? "chunked" : "with its length";
        QTest::addRow("at the limit, %s", how) << limit << chunked << 200;
        QTest::addRow("one byte above, %s", how) << limit + 1 << chunked << 413;
        // Above PHP's own post_max_size, PHP drops the field before the
        // script runs.
        QTest::addRow("above PHP's own limit, %s", how) << 9 * 1024 * 1024 << chunked << 413;
    }
}

void TestStudyServer::bodyLimitIsFourMebibytes()
{
    QFETCH(int, bodySize);
    QFETCH(bool, chunked);
    QFETCH(int, status);
    // A log of one long line, whose letters need no encoding.
    QByteArray body = HttpExchange::formBody("Started at 10:00:00.000\n1 : ");
    const int letters = bodySize - int(body.size());
    body += QByteArray(letters, 'a');
    const Reply answer = send("POST", body, formType, chunked);
    QCOMPARE(answer.status, status);
    verifyPlainText(answer);
    const QList<StudyServer::StoredLog> logs = stored();
    if (status == 200) {
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs[0].size, qint64(28 + letters));
    } else {
        QVERIFY(logs.isEmpty());
    }
}

void TestStudyServer::onlyStudyLogsAreStored_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<int>("status");
    const QByteArray recorded =
        RecordedLogs::text(QStringLiteral("rooms-selection1-movement1.log")).toUtf8();
    QTest::newRow("a recorded run") << recorded << 200;
    QTest::newRow("a recorded run cut at 4 KiB") << recorded.left(4096) << 200;
    QTest::newRow("cut in a time stamp") << QByteArray("Started at 10:00:00.000\n0 : a\n12") << 200;
    QTest::newRow("cut before the text")
        << QByteArray("Started at 10:00:00.000\n0 : a\n12 :") << 200;
    QTest::newRow("the header alone") << QByteArray("Started at 23:59:59.999") << 200;
    QTest::newRow("lines ending in CR LF")
        << QByteArray("Started at 10:00:00.000\r\n0 : a\r\n5 : b\r\n") << 200;
    QTest::newRow("plain text") << QByteArray("hello, this is no log") << 400;
    QTest::newRow("a web page") << QByteArray("<html><body>Started at</body></html>") << 400;
    QTest::newRow("header with more after it")
        << QByteArray("Started at 10:00:00.000 and more\n0 : a\n") << 400;
    QTest::newRow("a line without its time stamp")
        << QByteArray("Started at 10:00:00.000\n0 : a\njunk\n5 : b\n") << 400;
    QTest::newRow("a time stamp with a leading zero")
        << QByteArray("Started at 10:00:00.000\n007 : a\n") << 400;
    QTest::newRow("lines without the header") << QByteArray("0 : a\n5 : b\n") << 400;
    QTest::newRow("junk after a cut line")
        << QByteArray("Started at 10:00:00.000\n12 : a\nfree text") << 400;
}

// Strangers' text is not stored: only a study log, or the start of one, a
// real log cut short (a disk that filled up) included.
void TestStudyServer::onlyStudyLogsAreStored()
{
    QFETCH(QByteArray, log);
    QFETCH(int, status);
    QVERIFY(!log.isEmpty());
    const Reply answer = send("POST", HttpExchange::formBody(log));
    QCOMPARE(answer.status, status);
    verifyPlainText(answer);
    const QList<StudyServer::StoredLog> logs = stored();
    QCOMPARE(logs.size(), status == 200 ? 1 : 0);
    if (status == 200)
        QCOMPARE(logs[0].text, log);
}

// The stored logs stop at their cap: a flood fills the cap, not the disk.
// Refused uploads store nothing, and say when to come back.
void TestStudyServer::uploadsAtTheCapAreRefusedWith503()
{
    const int cap = 300 * 1000;
    StudyServer::Options settings = options();
    settings.environment.insert(QStringLiteral("VELTRANO_MAX_DB_BYTES"), QString::number(cap));
    QVERIFY(restart(settings));
    Reply answer;
    int accepted = 0;
    for (int i = 0; i < 300; ++i) {
        answer = send("POST", HttpExchange::formBody(UploadLoad::studyLikeLog(i, 20000 + i)));
        if (answer.status != 200)
            break;
        ++accepted;
    }
    QCOMPARE(answer.status, 503);
    verifyPlainText(answer);
    QCOMPARE(answer.header("Retry-After"), QByteArray("600"));
    QVERIFY2(accepted > 0, "the cap refused the first log already");
    QCOMPARE(send("POST", HttpExchange::formBody(UploadLoad::studyLikeLog(1000))).status, 503);
    const QList<StudyServer::StoredLog> logs = stored();
    QCOMPARE(logs.size(), accepted);
    if (!onPostgres())
        QVERIFY(QFileInfo(server->databaseFile()).size() <= cap);
    QVERIFY2(server->output().contains(QStringLiteral("have reached their cap")),
             qPrintable(server->output()));
}

// Below the reserve of free space nothing is stored: the disk keeps room for
// the database's own work and everything else on it.
void TestStudyServer::uploadsBelowTheReserveAreRefusedWith503()
{
    StudyServer::Options settings = options();
    // More than any disk has.
    settings.environment.insert(QStringLiteral("VELTRANO_MIN_FREE_BYTES"),
                                QStringLiteral("999999999999999999"));
    if (onPostgres())
        settings.environment.insert(QStringLiteral("VELTRANO_FREE_SPACE_PATH"),
                                    HostProcess::hostPath(server->folder()));
    QVERIFY(restart(settings));
    const Reply answer = send("POST", HttpExchange::formBody(UploadLoad::studyLikeLog(1)));
    QCOMPARE(answer.status, 503);
    verifyPlainText(answer);
    QVERIFY(!answer.header("Retry-After").isEmpty());
    QVERIFY(stored().isEmpty());
    QVERIFY2(server->output().contains(QStringLiteral("down to its reserve")),
             qPrintable(server->output()));
}

// A participant who declines after the upload began has the log deleted, by
// its SHA-256 and the token it came with, and by nothing else; the same upload
// arriving after its withdrawal is not stored; the token itself is never
// kept.
void TestStudyServer::withdrawalDeletesOnlyWithTheUploadsToken()
{
    const QByteArray log = UploadLoad::studyLikeLog(3);
    const QByteArray token = QByteArray(64, 'a');
    const QByteArray other = QByteArray(64, 'b');
    const QByteArray upload = HttpExchange::formBody(log) + "&token=" + token;
    const auto withdrawal = [&](const QByteArray &of, const QByteArray &with) {
        return "withdraw=" + sha256(of) + "&token=" + with;
    };
    QCOMPARE(send("POST", upload).status, 200);
    server->stop();
    QVERIFY(!databaseBytes().contains(token));
    QVERIFY(restart(options()));

    Reply answer = send("POST", withdrawal(log, other));
    QCOMPARE(answer.status, 403);
    verifyPlainText(answer);
    QCOMPARE(stored().size(), 1);
    QCOMPARE(send("POST", withdrawal(log, QByteArray())).status, 400);
    QCOMPARE(send("POST", "withdraw=" + QByteArray(64, 'z') + "&token=" + token).status, 400);

    answer = send("POST", withdrawal(log, token));
    QCOMPARE(answer.status, 200);
    verifyPlainText(answer);
    QVERIFY2(answer.body.contains("\nwithdrawn: " + sha256(log) + '\n'), answer.body.constData());
    QVERIFY(stored().isEmpty());
    // Asked again (a lost answer), the answer is the same.
    QCOMPARE(send("POST", withdrawal(log, token)).status, 200);

    // The upload held up on its way arrives after its withdrawal.
    answer = send("POST", upload);
    QCOMPARE(answer.status, 410);
    verifyPlainText(answer);
    QVERIFY(stored().isEmpty());

    // A withdrawal may overtake an upload that was never stored.
    const QByteArray late = UploadLoad::studyLikeLog(4);
    QCOMPARE(send("POST", withdrawal(late, token)).status, 200);
    QCOMPARE(send("POST", HttpExchange::formBody(late) + "&token=" + token).status, 410);
    QVERIFY(stored().isEmpty());
    QCOMPARE(send("POST", HttpExchange::formBody(log) + "&token=short").status, 400);
}

// The consent form promises anonymity: neither the sender's address nor
// anything else of the request but the log itself may reach the database.
void TestStudyServer::nothingAboutTheSenderIsStored()
{
    QCOMPARE(send("POST", HttpExchange::formBody("Started at 08:00:00.000\n")).status, 200);
    server->stop();
    const QByteArray bytes = databaseBytes();
    QVERIFY(bytes.contains("Started at 08:00:00.000"));
    QVERIFY(!bytes.contains("127.0.0.1"));
    QVERIFY(!bytes.contains("Veltrano-Server-Test"));
}

void TestStudyServer::unusableDatabaseGivesAPlainServerError_data()
{
    QTest::addColumn<QString>("unusable");
    if (onPostgres()) {
        QTest::newRow("wrong password") << QStringLiteral("password");
        QTest::newRow("no server on the port") << QStringLiteral("port");
    } else {
        QTest::newRow("folder cannot be made")
            << QStringLiteral("sqlite:/proc/no-such-directory/uploads.sqlite");
    }
}

void TestStudyServer::unusableDatabaseGivesAPlainServerError()
{
    QFETCH(QString, unusable);
    StudyServer::Options settings = options();
    if (unusable == QLatin1String("password"))
        settings.password = QStringLiteral("not the password");
    else if (unusable == QLatin1String("port"))
        settings.dsn.replace(QStringLiteral("port=%1").arg(postgres.port()),
                             QStringLiteral("port=1"));
    else
        settings.dsn = unusable;
    QVERIFY(restart(settings));
    const Reply answer = send("POST", HttpExchange::formBody("Started at 08:00:00.000\n"));
    QCOMPARE(answer.status, 500);
    verifyPlainText(answer);
}

// The server's error log must name what went wrong, not what went wrong
// while giving up (a failed commit leaves no transaction to roll back).
void TestStudyServer::failedWriteNamesItsCauseInTheErrorLog_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("cause");
    if (onPostgres()) {
        QTest::newRow("read-only database")
            << QStringLiteral("read-only") << QStringLiteral("read-only transaction");
    } else {
        QTest::newRow("full disk") << QStringLiteral("full") << QStringLiteral("disk I/O error");
        QTest::newRow("read-only database")
            << QStringLiteral("read-only") << QStringLiteral("readonly database");
    }
}

void TestStudyServer::failedWriteNamesItsCauseInTheErrorLog()
{
    QFETCH(QString, failure);
    QFETCH(QString, cause);
    StudyServer::Options settings = options();
    QCOMPARE(send("POST", HttpExchange::formBody("Started at 07:00:00.000\n")).status, 200);
    if (failure == QLatin1String("full")) {
        // Room for the database as it is and a little more: a few logs
        // later the disk is full.
        settings.fileSizeLimit = 64;
    } else if (onPostgres()) {
        QVERIFY(postgres.execute(
            dsn, QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on")
                     .arg(dsn.section('=', -1))));
    } else {
        const QString file = server->dsn().mid(QStringLiteral("sqlite:").size());
        QVERIFY(
            QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        settings.unprivileged = true;
    }
    QVERIFY(restart(settings));

    Reply answer;
    for (int i = 0; i < 20; ++i) {
        answer = send("POST", HttpExchange::formBody(UploadLoad::studyLikeLog(i, 15000)));
        if (answer.status != 200)
            break;
    }
    QCOMPARE(answer.status, 500);
    verifyPlainText(answer);
    const QString errorLog = server->output();
    QVERIFY2(errorLog.contains(QStringLiteral("veltrano upload: PDOException: ")),
             qPrintable(errorLog));
    QVERIFY2(errorLog.contains(cause), qPrintable(errorLog));
}

// The endpoint's folder may lie anywhere in the document root (the program
// can be built for any path): the default database stays outside it, and no
// file that the server hands out is the database.
void TestStudyServer::defaultDatabaseIsNeverServedWhereverTheEndpointIs_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("top level") << QStringLiteral("/veltrano");
    QTest::newRow("nested") << QStringLiteral("/study/veltrano");
    QTest::newRow("deeply nested") << QStringLiteral("/a/b/study/veltrano");
}

void TestStudyServer::defaultDatabaseIsNeverServedWhereverTheEndpointIs()
{
    if (onPostgres())
        QSKIP("the default database is an SQLite file");
    QFETCH(QString, folder);
    StudyServer::Options settings = options();
    settings.defaultDatabase = true;
    settings.folder = folder;
    QVERIFY(restart(settings));
    const QByteArray log = "Started at 06:00:00.000\n1 : a log that no one may download\n";
    QCOMPARE(send("POST", HttpExchange::formBody(log)).status, 200);
    const QList<StudyServer::StoredLog> logs = stored();
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs[0].text, log);
    const QString database = server->dsn().mid(QStringLiteral("sqlite:").size());
    QVERIFY2(QFile::exists(database), qPrintable(database));
    QVERIFY(!database.startsWith(server->documentRoot() + '/'));

    // Every file under the document root, and where the database would lie
    // if the default were taken from the endpoint's own place.
    QStringList paths;
    QDirIterator files(server->documentRoot(), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        paths << files.next().mid(server->documentRoot().size());
    QVERIFY(paths.contains(folder + QStringLiteral("/upload.php")));
    for (QString above = folder; !above.isEmpty(); above = above.left(above.lastIndexOf('/')))
        paths << above.left(above.lastIndexOf('/')) +
                     QStringLiteral("/veltrano-data/uploads.sqlite");
    for (const QString &path : paths) {
        const Reply answer = get(path.toUtf8());
        QVERIFY2(!answer.body.startsWith("SQLite format 3"), qPrintable(path));
        QVERIFY2(!answer.body.contains("a log that no one may download"), qPrintable(path));
    }
}

void TestStudyServer::databaseInsideTheDocumentRootIsRefused_data()
{
    QTest::addColumn<QString>("database");
    // Relative to the server's temporary folder; "www" is the document root.
    QTest::newRow("beside the endpoint's folder")
        << QStringLiteral("sqlite:%1/www/study/veltrano-data/uploads.sqlite");
    QTest::newRow("in the document root itself") << QStringLiteral("sqlite:%1/www/uploads.sqlite");
    QTest::newRow("through ..") << QStringLiteral(
        "sqlite:%1/outside/../www/veltrano-data/uploads.sqlite");
    QTest::newRow("through a symbolic link")
        << QStringLiteral("sqlite:%1/link/veltrano-data/uploads.sqlite");
    QTest::newRow("as a file URI") << QStringLiteral("sqlite:file:%1/www/uploads.sqlite?mode=rwc");
}

void TestStudyServer::databaseInsideTheDocumentRootIsRefused()
{
    if (onPostgres())
        QSKIP("only an SQLite database is a file");
    QFETCH(QString, database);
    StudyServer::Options settings = options();
    settings.folder = QStringLiteral("/study/veltrano");
    settings.dsn = database.arg(server->folder());
    QVERIFY(QDir(server->folder()).mkpath(QStringLiteral("outside")));
    QVERIFY(QFile::link(server->documentRoot(), server->folder() + QStringLiteral("/link")));
    QVERIFY(restart(settings));

    const Reply answer = send("POST", HttpExchange::formBody("Started at 05:00:00.000\n"));
    QCOMPARE(answer.status, 500);
    verifyPlainText(answer);
    QVERIFY2(server->output().contains(QStringLiteral("refusing to store: the database ")),
             qPrintable(server->output()));
    QDirIterator files(server->documentRoot(),
                       QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QVERIFY2(!file.contains(QStringLiteral("uploads.sqlite")) &&
                     !file.contains(QStringLiteral("veltrano-data")),
                 qPrintable(file));
    }
}

// Participants who finish at the same moment: every upload is answered 200
// and every log is stored once.
void TestStudyServer::manyUploadsAtOnceAreAllStored()
{
    QVERIFY(restart(options(16)));
    QList<QByteArray> logs;
    for (int i = 0; i < 500; ++i)
        logs << UploadLoad::studyLikeLog(i);
    const UploadLoad::Result result = UploadLoad::run(server->port(), logs, 50);
    qInfo("%s: %s", onPostgres() ? "PostgreSQL" : "SQLite", qPrintable(result.summary()));
    QCOMPARE(result.count(200), logs.size());
    for (const QByteArray &body : result.bodies)
        QVERIFY2(body.startsWith("OK, stored\n"), body.constData());
    verifyStoredOnce(logs);
}

// A log resent by many "Try again" presses that all arrive together.
void TestStudyServer::sameLogManyTimesAtOnceIsStoredOnce()
{
    QVERIFY(restart(options(16)));
    const QByteArray log = UploadLoad::studyLikeLog(7);
    const UploadLoad::Result result =
        UploadLoad::run(server->port(), QList<QByteArray>(200, log), 50);
    qInfo("%s", qPrintable(result.summary()));
    QCOMPARE(result.count(200), 200);
    QCOMPARE(
        int(std::count_if(result.bodies.cbegin(), result.bodies.cend(),
                          [](const QByteArray &body) { return body.startsWith("OK, stored\n"); })),
        1);
    verifyStoredOnce({log});
}

// An export that takes its time must not hold up the uploads that arrive
// meanwhile: a reader keeps a read transaction open while they come in.
void TestStudyServer::uploadsSucceedWhileAnExportReads()
{
    QVERIFY(restart(options(16)));
    QList<QByteArray> logs;
    for (int i = 0; i < 5; ++i)
        logs << UploadLoad::studyLikeLog(i);
    QCOMPARE(UploadLoad::run(server->port(), logs, 5).count(200), 5);

    SlowExport reader;
    QCOMPARE(reader.start(*server), 5);

    for (int i = 5; i < 105; ++i)
        logs << UploadLoad::studyLikeLog(i);
    const UploadLoad::Result result = UploadLoad::run(server->port(), logs.mid(5), 50);
    qInfo("%s", qPrintable(result.summary()));

    QVERIFY2(reader.finish(), reader.errors().constData());
    QCOMPARE(result.count(200), 100);
    verifyStoredOnce(logs);
}

QTEST_GUILESS_MAIN(TestStudyServer)
#include "tst_studyserver.moc"
