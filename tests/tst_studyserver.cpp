// Guards the study's upload endpoint, run for real by PHP: what it stores and
// answers for a log, that a resent log is stored once, and the clear statuses
// with nothing stored for anything that is not one study log.
#include "support/studyserver.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

namespace {

struct Answer
{
    int status = 0;
    QByteArray contentType;
    QByteArray allow;
    QByteArray body;
};

const QByteArray formType = "application/x-www-form-urlencoded";

QByteArray formBody(const QByteArray &text)
{
    return "logdata=" + QUrl::toPercentEncoding(QString::fromUtf8(text));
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
    void sizeLimitIsFiveMebibytes_data();
    void sizeLimitIsFiveMebibytes();
    void nothingAboutTheSenderIsStored();
    void unusableDatabaseGivesAPlainServerError();

private:
    Answer send(const QByteArray &method, const QByteArray &body,
                const QByteArray &contentType = formType);
    void verifyPlainText(const Answer &answer);
    QList<StudyServer::StoredLog> stored();

    QNetworkAccessManager network;
    std::unique_ptr<StudyServer> server;
};

void TestStudyServer::initTestCase()
{
    QVERIFY2(!StudyServer::phpProgram().isEmpty(),
             "php is not installed; scripts/setup installs php-cli and php-sqlite3");
}

void TestStudyServer::init()
{
    server = std::make_unique<StudyServer>();
    QVERIFY2(server->start(), qPrintable(server->output()));
}

void TestStudyServer::cleanup()
{
    if (QTest::currentTestFailed())
        qWarning("server console:\n%s", qPrintable(server->output()));
    server.reset();
}

Answer TestStudyServer::send(const QByteArray &method, const QByteArray &body,
                             const QByteArray &contentType)
{
    QNetworkRequest request(server->uploadUrl());
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setRawHeader("User-Agent", "Veltrano-Server-Test");
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    Answer answer;
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 30000)) {
        reply->abort();
        reply->deleteLater();
        return answer;
    }
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.contentType = reply->rawHeader("Content-Type");
    answer.allow = reply->rawHeader("Allow");
    answer.body = reply->readAll();
    reply->deleteLater();
    return answer;
}

// Every answer, refusals and failures included, is a line or two of text:
// never one of PHP's warning pages, which would also give away paths.
void TestStudyServer::verifyPlainText(const Answer &answer)
{
    QVERIFY2(answer.contentType.startsWith("text/plain"), answer.contentType.constData());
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

void TestStudyServer::storesTheLogExactlyAndAnswersWithAReceipt()
{
    const QByteArray log = "Started at 10:00:00.000\n"
                           "0 : Chose map type rooms.png\n"
                           "12 : a&b=c; 100% + 50% \xc3\xbc\xe2\x82\xac \xe6\x9d\xb1  two blanks\n"
                           "13 : Survey is concluded.\n";
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const Answer answer = send("POST", formBody(log));
    QCOMPARE(answer.status, 200);
    verifyPlainText(answer);
    const QByteArray sha256 = QCryptographicHash::hash(log, QCryptographicHash::Sha256).toHex();
    QVERIFY2(answer.body.startsWith("OK, stored\n"), answer.body.constData());
    QVERIFY(answer.body.contains("bytes: " + QByteArray::number(log.size()) + '\n'));
    QVERIFY(answer.body.contains("sha256: " + sha256 + '\n'));

    const QList<StudyServer::StoredLog> logs = stored();
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs[0].text, log);
    QCOMPARE(logs[0].size, log.size());
    QCOMPARE(logs[0].sha256, sha256);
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
    QCOMPARE(send("POST", formBody(first)).status, 200);
    const Answer again = send("POST", formBody(first));
    QCOMPARE(again.status, 200);
    verifyPlainText(again);
    QVERIFY2(again.body.startsWith("OK, already stored\n"), again.body.constData());
    QCOMPARE(send("POST", formBody(second)).status, 200);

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
    const Answer answer = send(method, method == "GET" ? QByteArray() : formBody("a log"));
    QCOMPARE(answer.status, 405);
    QCOMPARE(answer.allow, QByteArray("POST"));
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
    const Answer answer = send("POST", body, contentType);
    QCOMPARE(answer.status, 400);
    verifyPlainText(answer);
    QVERIFY(stored().isEmpty());
}

void TestStudyServer::sizeLimitIsFiveMebibytes_data()
{
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<int>("status");
    const int limit = 5 * 1024 * 1024;
    QTest::newRow("at the limit") << limit << 200;
    QTest::newRow("one byte above") << limit + 1 << 413;
    // Above PHP's own post_max_size, PHP drops the field before the script runs.
    QTest::newRow("above PHP's own limit") << 9 * 1024 * 1024 << 413;
}

void TestStudyServer::sizeLimitIsFiveMebibytes()
{
    QFETCH(int, bodySize);
    QFETCH(int, status);
    const QByteArray body = "logdata=" + QByteArray(bodySize - 8, 'a');
    const Answer answer = send("POST", body);
    QCOMPARE(answer.status, status);
    verifyPlainText(answer);
    const QList<StudyServer::StoredLog> logs = stored();
    if (status == 200) {
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs[0].size, bodySize - 8);
    } else {
        QVERIFY(logs.isEmpty());
    }
}

// The consent form promises anonymity: neither the sender's address nor
// anything else of the request but the log itself may reach the database.
void TestStudyServer::nothingAboutTheSenderIsStored()
{
    QCOMPARE(send("POST", formBody("Started at 08:00:00.000\n")).status, 200);
    server->stop();
    QFile database(server->databaseFile());
    QVERIFY(database.open(QIODevice::ReadOnly));
    const QByteArray bytes = database.readAll();
    QVERIFY(bytes.contains("Started at 08:00:00.000"));
    QVERIFY(!bytes.contains("127.0.0.1"));
    QVERIFY(!bytes.contains("Veltrano-Server-Test"));
}

void TestStudyServer::unusableDatabaseGivesAPlainServerError()
{
    QVERIFY2(server->start(QStringLiteral("sqlite:/proc/no-such-directory/uploads.sqlite")),
             qPrintable(server->output()));
    const Answer answer = send("POST", formBody("Started at 08:00:00.000\n"));
    QCOMPARE(answer.status, 500);
    verifyPlainText(answer);
}

QTEST_GUILESS_MAIN(TestStudyServer)
#include "tst_studyserver.moc"
