// Guards the upload window: the log shown as it is, the one form-encoded POST
// that carries it exactly, a window that closes only on success or refusal,
// and a failed upload that says so, keeps the log and can be tried again.
#include "base/mylogger.h"
#include "base/studysettings.h"
#include "forms/logdatasubmissionform.h"
#include "studybuildsettings.h"
#include "support/capturingserver.h"
#include "support/studyserver.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

namespace {

using Outcome = LogDataSubmissionForm::Outcome;

// What any HTML form decoder does with a form-encoded value.
QByteArray formDecoded(QByteArray value)
{
    return QByteArray::fromPercentEncoding(value.replace('+', ' '));
}

QPushButton *submitButton(LogDataSubmissionForm &form)
{
    return form.findChild<QPushButton *>(QStringLiteral("pushButton_2"));
}

QPushButton *declineButton(LogDataSubmissionForm &form)
{
    return form.findChild<QPushButton *>(QStringLiteral("pushButton"));
}

QString explanation(LogDataSubmissionForm &form)
{
    return form.findChild<QTextEdit *>(QStringLiteral("textEdit_2"))
        ->toPlainText()
        .replace(QChar::Nbsp, ' ');
}

} // namespace

class TestLogDataSubmissionForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void widgetsHaveTheirNamesClassesAndPlaces_data();
    void widgetsHaveTheirNamesClassesAndPlaces();
    void explanationNamesBothButtons();
    void logIsShownAsPlainTextAsItWasWhenTheWindowOpened();
    void defaultServerIsTheOneConfiguredAtBuildTime();
    void submitSendsOneFormEncodedPostThatDecodesToTheLog_data();
    void submitSendsOneFormEncodedPostThatDecodesToTheLog();
    void submitSendsTheFileNotTheEditedView();
    void submitDisablesItselfAtOnceAndLeavesDeclineEnabled();
    void anySuccessStatusClosesTheWindow_data();
    void anySuccessStatusClosesTheWindow();
    void failedUploadKeepsTheWindowOpenUntilATryAgainSucceeds_data();
    void failedUploadKeepsTheWindowOpenUntilATryAgainSucceeds();
    void declineClosesWithoutAnyConnection();
    void declineWhileSubmittingClosesAndStaysDeclined();
    void titleBarCloseLetsARunningTransferFinish();
    void uploadToTheStudyServerStoresTheShownLogByteForByte();

private:
    void showForm(LogDataSubmissionForm &form);
    bool waitForTryAgain(LogDataSubmissionForm &form, int timeout = 15000);

    QTemporaryDir dir;
    QString logPath;
    std::unique_ptr<MyLogger> log;
};

void TestLogDataSubmissionForm::init()
{
    QVERIFY(dir.isValid());
    logPath = dir.filePath(QStringLiteral("veltrano-log-test.txt"));
    log = std::make_unique<MyLogger>(logPath, QTime(10, 20, 30, 400));
    log->logEvent(QStringLiteral("Chose map type rooms.png"));
    log->logEvent(QStringLiteral("Survey: Question 5 answer: 3"));
    log->logEvent(QStringLiteral("Survey is concluded."));
}

void TestLogDataSubmissionForm::cleanup()
{
    log.reset();
    QFile::remove(logPath);
}

void TestLogDataSubmissionForm::showForm(LogDataSubmissionForm &form)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

bool TestLogDataSubmissionForm::waitForTryAgain(LogDataSubmissionForm &form, int timeout)
{
    return QTest::qWaitFor(
        [&] {
            return submitButton(form)->text() == QLatin1String("Try again") || !form.isVisible();
        },
        timeout);
}

void TestLogDataSubmissionForm::widgetsHaveTheirNamesClassesAndPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry"); // null: placed by the button row's layout
    QTest::addColumn<QString>("text");
    QTest::newRow("heading") << "label"
                             << "QLabel" << QRect(11, 11, 529, 16)
                             << "Submission of study and survey data";
    QTest::newRow("log view") << "textEdit"
                              << "QTextEdit" << QRect(11, 96, 529, 331) << QString();
    QTest::newRow("explanation") << "textEdit_2"
                                 << "QTextEdit" << QRect(11, 31, 529, 62) << QString();
    QTest::newRow("button row") << "widget"
                                << "QWidget" << QRect(11, 433, 529, 27) << QString();
    QTest::newRow("decline") << "pushButton"
                             << "QPushButton" << QRect() << "Do NOT submit data to study";
    QTest::newRow("submit") << "pushButton_2"
                            << "QPushButton" << QRect() << "Submit data to study";
}

void TestLogDataSubmissionForm::widgetsHaveTheirNamesClassesAndPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    LogDataSubmissionForm form(log.get());
    QCOMPARE(form.objectName(), QStringLiteral("LogDataSubmissionFormClass"));
    QCOMPARE(form.windowTitle(), QStringLiteral("LogDataSubmissionForm"));
    QCOMPARE(form.size(), QSize(551, 471));

    QWidget *widget = form.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->metaObject()->className(), className);
    if (!geometry.isNull()) {
        QCOMPARE(widget->parentWidget(), &form);
        QCOMPARE(widget->geometry(), geometry);
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), text);
        QVERIFY(label->font().bold());
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QCOMPARE(button->text(), text);
        QVERIFY(button->isEnabled());
    } else if (auto *edit = qobject_cast<QTextEdit *>(widget)) {
        QVERIFY(!edit->isReadOnly());
    }

    QLayout *row = form.findChild<QWidget *>(QStringLiteral("widget"))->layout();
    QCOMPARE(row->objectName(), QStringLiteral("hboxLayout"));
    QCOMPARE(row->spacing(), 6);
    QCOMPARE(row->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(row->itemAt(0)->widget(), declineButton(form));
    QCOMPARE(row->itemAt(1)->widget(), submitButton(form));
}

void TestLogDataSubmissionForm::explanationNamesBothButtons()
{
    LogDataSubmissionForm form(log.get());
    QCOMPARE(explanation(form),
             QStringLiteral("The data below will be submitted to the study webserver "
                            "anonymously if you select the \"Submit data to study\" button "
                            "below.  If you wish to avoid participating in the study, you can "
                            "click the \"Do NOT submit data to study\" button."));
    const QTextDocument *doc =
        form.findChild<QTextEdit *>(QStringLiteral("textEdit_2"))->document();
    QCOMPARE(doc->begin().begin().fragment().charFormat().fontPointSize(), 8.0);
}

// Markup in a log line must not be rendered away: the participant sees the
// characters that are sent.
void TestLogDataSubmissionForm::logIsShownAsPlainTextAsItWasWhenTheWindowOpened()
{
    log->logEvent(QStringLiteral("<b>not bold</b> &amp; <br> kept"));
    const QString atOpening = log->contents();
    LogDataSubmissionForm form(log.get());
    log->logEvent(QStringLiteral("written after the window opened"));
    auto *view = form.findChild<QTextEdit *>(QStringLiteral("textEdit"));
    QCOMPARE(view->toPlainText(), atOpening);
    QVERIFY(view->toPlainText().endsWith(QLatin1String(" : <b>not bold</b> &amp; <br> kept\n")));
}

void TestLogDataSubmissionForm::defaultServerIsTheOneConfiguredAtBuildTime()
{
    const QUrl url = StudySettings::uploadUrl();
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    QCOMPARE(url.host(), QStringLiteral(VELTRANO_SERVER_HOST));
    QCOMPARE(url.port(80), VELTRANO_SERVER_PORT);
    QCOMPARE(url.path(), QStringLiteral(VELTRANO_SERVER_PATH));
    QVERIFY(!url.hasQuery());
}

void TestLogDataSubmissionForm::submitSendsOneFormEncodedPostThatDecodesToTheLog_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("plain study log line") << "Robot 1 moved to (12.5, -3)";
    QTest::newRow("form delimiters") << "a&b=c&logdata=evil&x=";
    QTest::newRow("percent and plus") << "100% + 5%2B %41 ++";
    QTest::newRow("blanks, tabs and two blanks") << "  two  blanks\tand a tab ";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Zürich – 東京 ü€ 😀");
}

void TestLogDataSubmissionForm::submitSendsOneFormEncodedPostThatDecodesToTheLog()
{
    QFETCH(QString, line);
    log->logEvent(line);
    const QByteArray expected = log->contents().toUtf8();
    QVERIFY(expected.contains(line.toUtf8()));

    CapturingServer server;
    QVERIFY(server.listen());
    LogDataSubmissionForm form(log.get(), nullptr, server.url());
    showForm(form);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !form.isVisible(); }, 10000));
    QCOMPARE(form.outcome(), Outcome::Uploaded);

    QCOMPARE(server.requests().size(), 1);
    const CapturingServer::Request request = server.requests().first();
    QCOMPARE(request.requestLine, QByteArray("POST /veltrano/upload.php HTTP/1.1"));
    QCOMPARE(request.header("Host"),
             QList<QByteArray>{"127.0.0.1:" + QByteArray::number(server.port())});
    QCOMPARE(request.header("Content-Type"),
             QList<QByteArray>{"application/x-www-form-urlencoded"});
    QCOMPARE(request.header("User-Agent"), QList<QByteArray>{"Veltrano"});
    QCOMPARE(request.header("Content-Length"),
             QList<QByteArray>{QByteArray::number(request.body.size())});

    // One field, nothing a decoder could split or turn into a blank.
    const QByteArray &body = request.body;
    QVERIFY(body.startsWith("logdata="));
    QCOMPARE(body.count('='), 1);
    QCOMPARE(body.count('&'), 0);
    QCOMPARE(body.count('+'), 0);
    QCOMPARE(body.count(' '), 0);
    QCOMPARE(formDecoded(body.mid(8)), expected);
}

void TestLogDataSubmissionForm::submitSendsTheFileNotTheEditedView()
{
    const QByteArray expected = log->contents().toUtf8();
    CapturingServer server;
    QVERIFY(server.listen());
    LogDataSubmissionForm form(log.get(), nullptr, server.url());
    showForm(form);
    auto *view = form.findChild<QTextEdit *>(QStringLiteral("textEdit"));
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("typed by the participant"));
    QVERIFY(view->toPlainText().contains(QLatin1String("typed by the participant")));
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QVERIFY(server.waitForRequests(1));
    QCOMPARE(formDecoded(server.requests().first().body.mid(8)), expected);
}

void TestLogDataSubmissionForm::submitDisablesItselfAtOnceAndLeavesDeclineEnabled()
{
    CapturingServer server;
    QVERIFY(server.listen());
    server.setBehaviour(CapturingServer::Behaviour::NeverAnswer);
    LogDataSubmissionForm form(log.get(), nullptr, server.url());
    showForm(form);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QVERIFY(!submitButton(form)->isEnabled());
    QCOMPARE(submitButton(form)->text(), QStringLiteral("Submitting..."));
    QVERIFY(declineButton(form)->isEnabled());
    QVERIFY(server.waitForRequests(1));
    QVERIFY(form.isVisible());
    QCOMPARE(form.outcome(), Outcome::NotSent);
}

void TestLogDataSubmissionForm::anySuccessStatusClosesTheWindow_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("200 OK") << 200;
    QTest::newRow("201 Created") << 201;
    QTest::newRow("204 No Content") << 204;
}

void TestLogDataSubmissionForm::anySuccessStatusClosesTheWindow()
{
    QFETCH(int, status);
    CapturingServer server;
    QVERIFY(server.listen());
    server.answerWith(status, status == 204 ? QByteArray() : QByteArray("OK\n"));
    LogDataSubmissionForm form(log.get(), nullptr, server.url());
    showForm(form);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !form.isVisible(); }, 10000));
    QCOMPARE(form.outcome(), Outcome::Uploaded);
}

void TestLogDataSubmissionForm::failedUploadKeepsTheWindowOpenUntilATryAgainSucceeds_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("connection refused") << "refused"
                                        << "the study server could not be reached";
    QTest::newRow("server error") << "500"
                                  << "the study server answered with error 500";
    QTest::newRow("no such page") << "404"
                                  << "the study server answered with error 404";
    // A followed redirect would turn the POST into a GET that stores nothing.
    QTest::newRow("redirect") << "302"
                              << "the study server answered with error 302";
    QTest::newRow("accepts and never answers") << "silent"
                                               << "the study server did not answer in time";
    QTest::newRow("closes mid-request") << "drop"
                                        << "the connection to the study server broke off";
}

void TestLogDataSubmissionForm::failedUploadKeepsTheWindowOpenUntilATryAgainSucceeds()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    const QByteArray expected = log->contents().toUtf8();

    CapturingServer server, elsewhere;
    QVERIFY(server.listen());
    QVERIFY(elsewhere.listen());
    const quint16 port = server.port();
    const QUrl url = server.url();
    if (failure == QLatin1String("refused"))
        server.close();
    else if (failure == QLatin1String("silent"))
        server.setBehaviour(CapturingServer::Behaviour::NeverAnswer);
    else if (failure == QLatin1String("drop"))
        server.setBehaviour(CapturingServer::Behaviour::CloseMidRequest);
    else if (failure == QLatin1String("302"))
        server.answerWith(302, "moved\n", "Location: " + elsewhere.url().toEncoded() + "\r\n");
    else
        server.answerWith(failure.toInt(), "no\n");

    LogDataSubmissionForm form(log.get(), nullptr, url);
    form.setTransferTimeout(500);
    showForm(form);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QVERIFY(waitForTryAgain(form));

    QVERIFY(form.isVisible());
    QCOMPARE(form.outcome(), Outcome::NotSent);
    QVERIFY(submitButton(form)->isEnabled());
    QVERIFY(declineButton(form)->isEnabled());
    const QString message = explanation(form);
    QVERIFY2(message.startsWith("The upload did not go through: " + reason + '.'),
             qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(logPath)), qPrintable(message));
    QVERIFY2(message.contains(StudySettings::contactAddress()), qPrintable(message));
    QVERIFY(message.contains(QLatin1String("Nothing is lost")));
    QVERIFY(QFile::exists(logPath));
    QCOMPARE(elsewhere.connectionCount(), 0);

    // The server recovers; the participant tries again.
    if (failure == QLatin1String("refused"))
        QVERIFY(server.listen(port));
    server.answerWith(200);
    const int before = server.requests().size();
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QCOMPARE(submitButton(form)->text(), QStringLiteral("Submitting..."));
    QVERIFY(QTest::qWaitFor([&] { return !form.isVisible(); }, 10000));
    QCOMPARE(form.outcome(), Outcome::Uploaded);
    QCOMPARE(server.requests().size(), before + 1);
    QCOMPARE(formDecoded(server.requests().last().body.mid(8)), expected);
    QVERIFY(QFile::exists(logPath));
}

void TestLogDataSubmissionForm::declineClosesWithoutAnyConnection()
{
    CapturingServer server;
    QVERIFY(server.listen());
    LogDataSubmissionForm form(log.get(), nullptr, server.url());
    showForm(form);
    QTest::mouseClick(declineButton(form), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.outcome(), Outcome::Declined);
    // Give a connection that should not be made the time to arrive.
    QTest::qWait(300);
    QCOMPARE(server.connectionCount(), 0);
}

// Pressing "Do NOT submit" during a transfer withdraws it: a late answer must
// not turn the refusal into an upload.
void TestLogDataSubmissionForm::declineWhileSubmittingClosesAndStaysDeclined()
{
    CapturingServer server;
    QVERIFY(server.listen());
    server.setBehaviour(CapturingServer::Behaviour::NeverAnswer);
    LogDataSubmissionForm form(log.get(), nullptr, server.url());
    showForm(form);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QVERIFY(server.waitForRequests(1));
    QTest::mouseClick(declineButton(form), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.outcome(), Outcome::Declined);
    server.answerWith(200);
    server.answerWaiting();
    QTest::qWait(300);
    QCOMPARE(form.outcome(), Outcome::Declined);
}

// The driver decides after its closing message whether the log file may go;
// an upload that completes meanwhile still counts.
void TestLogDataSubmissionForm::titleBarCloseLetsARunningTransferFinish()
{
    CapturingServer server;
    QVERIFY(server.listen());
    server.setBehaviour(CapturingServer::Behaviour::NeverAnswer);
    LogDataSubmissionForm form(log.get(), nullptr, server.url());
    showForm(form);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QVERIFY(server.waitForRequests(1));
    form.close();
    QVERIFY(!form.isVisible());
    QCOMPARE(form.outcome(), Outcome::NotSent);
    server.answerWith(200);
    server.answerWaiting();
    QVERIFY(QTest::qWaitFor([&] { return form.outcome() == Outcome::Uploaded; }, 10000));
}

void TestLogDataSubmissionForm::uploadToTheStudyServerStoresTheShownLogByteForByte()
{
    StudyServer server;
    QVERIFY2(server.start(), qPrintable(server.output()));
    log->logEvent(QString::fromUtf8("a&b=c; 100% + 50%  Zürich 東京 😀 <b>"));
    LogDataSubmissionForm form(log.get(), nullptr, server.uploadUrl());
    showForm(form);
    const QByteArray shown =
        form.findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText().toUtf8();
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QVERIFY2(QTest::qWaitFor([&] { return !form.isVisible(); }, 15000),
             qPrintable(server.output()));
    QCOMPARE(form.outcome(), Outcome::Uploaded);

    bool ok = false;
    const QList<StudyServer::StoredLog> stored = server.storedLogs(&ok);
    QVERIFY(ok);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].text, shown);
    // On disk the lines end in the system's line end (CR LF on Windows); the
    // server gets the text as read back, with line feeds alone.
    QFile file(logPath);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(stored[0].text, file.readAll());
    QVERIFY(!stored[0].text.contains('\r'));
}

QTEST_MAIN(TestLogDataSubmissionForm)
#include "tst_logdatasubmissionform.moc"
