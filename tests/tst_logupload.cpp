// Guards the upload's protocol, with no window: every try carries the log and
// the same withdrawal token; every exchange ends, whatever the server does,
// and says why in plain words; and a decline while the log is held up on its
// way leaves nothing on the real study server, on SQLite and on PostgreSQL,
// whether the late answer comes or the program gives up on it first.
#include "forms/logupload.h"
#include "support/capturingserver.h"
#include "support/holdingfront.h"
#include "support/studyserver.h"
#ifdef VELTRANO_TEST_POSTGRESQL
#include "support/postgresserver.h"
#endif

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Outcome = LogUpload::Outcome;

const QByteArray theLog = "Started at 10:20:30.400\n0 : Chose map type rooms.png\n"
                          "0 : a&b=c; 100% + 50%  \xc3\xbc\n2000 : Survey is concluded.\n";

Outcome outcomeOf(const QSignalSpy &spy, int index = 0)
{
    return spy.at(index).at(0).value<Outcome>();
}

QString reasonOf(const QSignalSpy &spy, int index = 0)
{
    return spy.at(index).at(1).toString();
}

} // namespace

class TestLogUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTryCarriesTheLogAndTheSameToken();
    void exchangesThatFailSayWhyInPlainWords_data();
    void exchangesThatFailSayWhyInPlainWords();
    void withdrawalAfterNothingReachedTheServerNeedsNoConnection();
    void declineWhileTheServerHoldsTheUploadKeepsNothing_data();
    void declineWhileTheServerHoldsTheUploadKeepsNothing();

private:
#ifdef VELTRANO_TEST_POSTGRESQL
    std::unique_ptr<PostgresServer> postgres;
#endif
};

void TestLogUpload::initTestCase()
{
    qRegisterMetaType<LogUpload::Outcome>();
}

void TestLogUpload::everyTryCarriesTheLogAndTheSameToken()
{
    CapturingServer server;
    QVERIFY(server.listen());
    server.answerWith(500, "no\n");
    LogUpload upload(server.url());
    QSignalSpy finished(&upload, &LogUpload::finished);
    upload.send(theLog);
    QVERIFY(upload.isBusy());
    QVERIFY(finished.wait(10000));
    QCOMPARE(outcomeOf(finished), Outcome::Failed);
    QCOMPARE(reasonOf(finished), QStringLiteral("the study server answered with error 500"));

    server.answerWithReceipt();
    upload.send(theLog);
    QVERIFY(finished.wait(10000));
    QCOMPARE(outcomeOf(finished, 1), Outcome::Delivered);
    QCOMPARE(reasonOf(finished, 1), QString());
    QCOMPARE(server.requests().size(), 2);
    const QByteArray first = server.requests().at(0).body;
    QCOMPARE(server.requests().at(1).body, first);
    QCOMPARE(CapturingServer::formField(first, "logdata"), theLog);
    const QByteArray token = CapturingServer::formField(first, "token");
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))
                 .match(QString::fromLatin1(token))
                 .hasMatch(),
             token.constData());
    // Drawn anew for every log: no one can withdraw another's.
    QVERIFY(CapturingServer::formField(LogUpload(server.url()).uploadBody(), "token") != token);
}

void TestLogUpload::exchangesThatFailSayWhyInPlainWords_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("reason");
    // The header of a 200, then a byte now and then, for ever: the deadline
    // counts from sending, not from the last byte.
    QTest::newRow("an answer that drips") << "drip"
                                          << "the study server did not answer in time";
    QTest::newRow("an answer cut short")
        << "short"
        << "the connection broke off before the whole answer arrived";
    QTest::newRow("no room left on the server") << "503"
                                                << "the study server answered with error 503";
}

void TestLogUpload::exchangesThatFailSayWhyInPlainWords()
{
    QFETCH(QString, server);
    QFETCH(QString, reason);
    CapturingServer capturing;
    QVERIFY(capturing.listen());
    if (server == QLatin1String("drip"))
        capturing.setBehaviour(CapturingServer::Behaviour::Drip);
    else if (server == QLatin1String("short"))
        capturing.setBehaviour(CapturingServer::Behaviour::ShortAnswer);
    else
        capturing.answerWith(503, "Not stored\n", "Retry-After: 600\r\n");
    LogUpload upload(capturing.url());
    const int deadline = 1500;
    upload.setDeadline(deadline);
    QSignalSpy finished(&upload, &LogUpload::finished);
    QElapsedTimer clock;
    clock.start();
    upload.send(theLog);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(outcomeOf(finished), Outcome::Failed);
    QCOMPARE(reasonOf(finished), reason);
    QVERIFY(!upload.isBusy());
    if (server == QLatin1String("drip"))
        QVERIFY2(clock.elapsed() >= deadline * 9 / 10 && clock.elapsed() < deadline + 3000,
                 qPrintable(QString::number(clock.elapsed())));
}

// An upload that never got through to a server (no one listens) cannot have
// left the log anywhere: the decline needs no word from the server.
void TestLogUpload::withdrawalAfterNothingReachedTheServerNeedsNoConnection()
{
    CapturingServer closed;
    QVERIFY(closed.listen());
    const QUrl nowhere = closed.url();
    closed.close();
    LogUpload upload(nowhere);
    QSignalSpy finished(&upload, &LogUpload::finished);
    upload.send(theLog);
    QVERIFY(finished.wait(10000));
    QCOMPARE(outcomeOf(finished), Outcome::Failed);
    QCOMPARE(reasonOf(finished), QStringLiteral("the study server could not be reached"));
    upload.withdraw();
    QCOMPARE(finished.size(), 2);
    QCOMPARE(outcomeOf(finished, 1), Outcome::Withdrawn);
    QVERIFY(!upload.isBusy());
    // Nothing is sent after a decline.
    upload.send(theLog);
    QVERIFY(!upload.isBusy());
}

void TestLogUpload::declineWhileTheServerHoldsTheUploadKeepsNothing_data()
{
    QTest::addColumn<QString>("database");
    // "late": the held upload is stored and answered before the withdrawal;
    // "overtaken": the program gives up on it at its deadline and withdraws,
    // and only then is the upload passed on to the server.
    QTest::addColumn<QString>("timing");
    QStringList databases{QStringLiteral("SQLite")};
#ifdef VELTRANO_TEST_POSTGRESQL
    if (!PostgresServer::programDirectory().isEmpty())
        databases << QStringLiteral("PostgreSQL");
#endif
    for (const QString &database : databases) {
        QTest::addRow("%s, the answer comes late", qPrintable(database)) << database << "late";
        QTest::addRow("%s, the withdrawal overtakes the upload", qPrintable(database))
            << database << "overtaken";
    }
}

void TestLogUpload::declineWhileTheServerHoldsTheUploadKeepsNothing()
{
    QFETCH(QString, database);
    QFETCH(QString, timing);
    StudyServer::Options options;
#ifdef VELTRANO_TEST_POSTGRESQL
    if (database == QLatin1String("PostgreSQL")) {
        if (!postgres) {
            postgres = std::make_unique<PostgresServer>();
            QVERIFY2(postgres->start(), qPrintable(postgres->output()));
        }
        options.dsn = postgres->createDatabase();
        QVERIFY2(!options.dsn.isEmpty(), qPrintable(postgres->output()));
        options.user = postgres->user();
        options.password = postgres->password();
    }
#endif
    StudyServer server;
    QVERIFY2(server.start(options), qPrintable(server.output()));
    HoldingFront front;
    QVERIFY(front.listen(server.port()));
    front.holdNext(1);

    LogUpload upload(front.url(server.uploadPath()));
    const bool overtaken = timing == QLatin1String("overtaken");
    upload.setDeadline(overtaken ? 1500 : 30000);
    QSignalSpy finished(&upload, &LogUpload::finished);
    QByteArray log = theLog;
    for (int i = 0; i < 500; ++i)
        log += QByteArray::number(3000 + 100 * i) + " : Left Mouse Down at Position: (" +
               QByteArray::number(i) + ", -250.5)\n";
    upload.send(log);
    QVERIFY(QTest::qWaitFor([&] { return front.heldConnections() == 1; }, 10000));
    // The participant declines while the server has not answered.
    upload.withdraw();
    QVERIFY(upload.isBusy());
    QVERIFY(upload.isWithdrawing());

    if (overtaken) {
        QVERIFY(finished.wait(20000));
        QCOMPARE(front.heldConnections(), 1);
        front.release();
    } else {
        QTest::qWait(500);
        QVERIFY(finished.isEmpty());
        front.release();
        QVERIFY(finished.wait(20000));
    }
    QCOMPARE(finished.size(), 1);
    QVERIFY2(outcomeOf(finished) == Outcome::Withdrawn, qPrintable(reasonOf(finished)));
    // Whatever reached the server has been answered: nothing is stored.
    QVERIFY(QTest::qWaitFor([&] { return front.serverDone(); }, 20000));
    bool ok = false;
    QCOMPARE(server.storedLogs(&ok).size(), 0);
    QVERIFY(ok);
}

QTEST_GUILESS_MAIN(TestLogUpload)
#include "tst_logupload.moc"
