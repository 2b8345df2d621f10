// Guards the upload window: the log shown as it is and not editable, the one
// form-encoded POST that carries it exactly, a window that closes only on the
// study server's receipt for that log or on refusal and never while a
// transfer runs, and a failed upload that says so, keeps the log and can be
// tried again.
#include "base/mylogger.h"
#include "base/studybuildsettings.h"
#include "base/studysettings.h"
#include "forms/logdatasubmissionform.h"
#include "support/capturingserver.h"
#include "support/fulldisk.h"
#include "support/hostprocess.h"
#include "support/modalanswerer.h"
#include "support/studyserver.h"
#include "support/tempdiroverride.h"
#include "support/testauthority.h"
#include "support/tlsfront.h"

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

namespace {

using Outcome = LogDataSubmissionForm::Outcome;

// Pulls the "logdata" field out of a captured request body through the capturing server's own
// decoder, so tests can compare it with the log's UTF-8 bytes.
QByteArray logField(const QByteArray &body)
{
    return CapturingServer::formField(body, "logdata");
}

// Found by object name; the tests follow its text through "Submit data to study", "Submitting..."
// and "Try again".
QPushButton *submitButton(LogDataSubmissionForm &form)
{
    return form.findChild<QPushButton *>(QStringLiteral("pushButton_2"));
}

// Found by object name; its text turns into "Close" once a withdrawal is confirmed.
QPushButton *declineButton(LogDataSubmissionForm &form)
{
    return form.findChild<QPushButton *>(QStringLiteral("pushButton"));
}

// The explanation's plain text, with non-breaking spaces made ordinary blanks so that startsWith
// and contains work with plain strings; every status message the tests read comes from here.
QString explanation(LogDataSubmissionForm &form)
{
    return form.findChild<QTextEdit *>(QStringLiteral("textEdit_2"))
        ->toPlainText()
        .replace(QChar::Nbsp, ' ');
}

} // namespace

// The temporary folder lasts for the whole run, while each test gets a fresh logger from init and
// loses it again in cleanup.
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
    void logViewCannotBeEditedButCanBeCopied();
    void submitDisablesItselfAtOnceAndLeavesDeclineEnabled();
    void onlyAReceiptForTheSentLogCountsAsDelivered_data();
    void onlyAReceiptForTheSentLogCountsAsDelivered();
    void failedUploadKeepsTheWindowOpenUntilATryAgainSucceeds_data();
    void failedUploadKeepsTheWindowOpenUntilATryAgainSucceeds();
    void declineClosesWithoutAnyConnection();
    void declineWhileSubmittingWithdrawsAndSaysWhetherItIsConfirmed_data();
    void declineWhileSubmittingWithdrawsAndSaysWhetherItIsConfirmed();
    void closingDuringATransferWaitsForItsOutcome_data();
    void closingDuringATransferWaitsForItsOutcome();
    void logKeptOnlyInMemoryIsSentAndItsFailureSaysHowToKeepIt();
    void closingAWindowThatHoldsTheOnlyCopyOffersToSaveIt_data();
    void closingAWindowThatHoldsTheOnlyCopyOffersToSaveIt();
    void uploadToTheStudyServerStoresTheShownLogByteForByte();
    void secureUploadGoesOnlyToAServerWhoseCertificateChecksOut_data();
    void secureUploadGoesOnlyToAServerWhoseCertificateChecksOut();

private:
    void showForm(LogDataSubmissionForm &form);
    bool waitForTryAgain(LogDataSubmissionForm &form, int timeout = 15000);

    // Lives as long as the test object, so every test writes its log to the same path in one
    // folder; cleanup removes the file after each test.
    QTemporaryDir dir;
    QString logPath;
    // Held by pointer so init can build a new logger for each test and cleanup can destroy it
    // before its file is removed.
    std::unique_ptr<MyLogger> log;
};

void TestLogDataSubmissionForm::init()
{
    QVERIFY(dir.isValid());
    logPath = dir.filePath(QStringLiteral("veltrano-log-test.txt"));
    log = std::make_unique<MyLogger>(logPath, QTime(10, 20, 30, 400));
    // Every test starts from a log of three study lines, written by a logger given a fixed time.
    log->logEvent(QStringLiteral("Chose map type rooms.png"));
    log->logEvent(QStringLiteral("Survey: Question 5 answer: 3"));
    log->logEvent(QStringLiteral("Survey is concluded."));
}

void TestLogDataSubmissionForm::cleanup()
{
    // The logger goes first, so its file is closed before it is removed.
    log.reset();
    QFile::remove(logPath);
}

void TestLogDataSubmissionForm::showForm(LogDataSubmissionForm &form)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

// Waits until submit reads "Try again" or the window is hidden, so one wait serves a failed and a
// delivered upload alike; the caller then checks which it was.
bool TestLogDataSubmissionForm::waitForTryAgain(LogDataSubmissionForm &form, int timeout)
{
    return QTest::qWaitFor(
        [&] {
            return submitButton(form)->text() == QLatin1String("Try again") || !form.isVisible();
        },
        timeout);
}

// The text column holds a label's or button's text; for a QTextEdit it is "read-only" when the
// edit must be read-only, and anything else demands an editable one, as for the explanation.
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
                              << "QTextEdit" << QRect(11, 96, 529, 331) << "read-only";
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
    // The form's object name, title and size are checked in every row.
    QCOMPARE(form.objectName(), QStringLiteral("LogDataSubmissionFormClass"));
    QCOMPARE(form.windowTitle(), QStringLiteral("LogDataSubmissionForm"));
    QCOMPARE(form.size(), QSize(551, 471));

    QWidget *widget = form.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->metaObject()->className(), className);
    // Only rows with a geometry are direct children of the form placed by coordinates; the two
    // buttons are left to the row's layout.
    if (!geometry.isNull()) {
        QCOMPARE(widget->parentWidget(), &form);
        QCOMPARE(widget->geometry(), geometry);
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), text);
        // The heading must be bold, and each button must start enabled.
        QVERIFY(label->font().bold());
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QCOMPARE(button->text(), text);
        QVERIFY(button->isEnabled());
    } else if (auto *edit = qobject_cast<QTextEdit *>(widget)) {
        QCOMPARE(edit->isReadOnly(), text == QLatin1String("read-only"));
    }

    // Checked in every row: the button row's layout has spacing 6, no margins, and decline to the
    // left of submit.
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
    // The exact wording, including the two blanks after the first sentence.
    QCOMPARE(explanation(form),
             QStringLiteral("The data below will be submitted to the study webserver "
                            "anonymously if you select the \"Submit data to study\" button "
                            "below.  If you wish to avoid participating in the study, you can "
                            "click the \"Do NOT submit data to study\" button."));
    const QTextDocument *doc =
        form.findChild<QTextEdit *>(QStringLiteral("textEdit_2"))->document();
    // The first character of the explanation carries an 8-point size.
    QCOMPARE(doc->begin().begin().fragment().charFormat().fontPointSize(), 8.0);
}

// Markup in a log line must not be rendered away: the participant sees the
// characters that are sent.
void TestLogDataSubmissionForm::logIsShownAsPlainTextAsItWasWhenTheWindowOpened()
{
    // Markup and an entity that a rich-text view would render away.
    log->logEvent(QStringLiteral("<b>not bold</b> &amp; <br> kept"));
    const QString atOpening = log->contents();
    LogDataSubmissionForm form(log.get());
    // Written after the form was built, so it must not show: the view holds the log as it was at
    // construction.
    log->logEvent(QStringLiteral("written after the window opened"));
    auto *view = form.findChild<QTextEdit *>(QStringLiteral("textEdit"));
    QCOMPARE(view->toPlainText(), atOpening);
    // The line must appear with its markup characters exactly as written.
    QVERIFY(view->toPlainText().endsWith(QLatin1String(" : <b>not bold</b> &amp; <br> kept\n")));
}

void TestLogDataSubmissionForm::defaultServerIsTheOneConfiguredAtBuildTime()
{
    // The default upload address comes from the build's server settings.
    const QUrl url = StudySettings::uploadUrl();
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral(VELTRANO_SERVER_SCHEME));
    QCOMPARE(url.host(), QStringLiteral(VELTRANO_SERVER_HOST));
    // The port is compared after filling in the scheme's default when the address names none.
    QCOMPARE(url.port(StudySettings::defaultPort(url.scheme())), VELTRANO_SERVER_PORT);
    // The scheme's own port goes unnamed, as in the "Host" field.
    QCOMPARE(url.port() == -1, VELTRANO_SERVER_PORT == StudySettings::defaultPort(url.scheme()));
    QCOMPARE(url.path(), QStringLiteral(VELTRANO_SERVER_PATH));
    // The address carries no query string.
    QVERIFY(!url.hasQuery());
}

// Each row adds one line: characters that split or end a form field, percent and plus signs that a
// form decoder reads as escapes and blanks, runs of blanks and a tab, and non-ASCII text up to a
// four-byte character.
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
    // The line is logged, and then the whole log becomes the expected field, checked first to hold
    // the line verbatim.
    log->logEvent(line);
    const QByteArray expected = log->contents().toUtf8();
    QVERIFY(expected.contains(line.toUtf8()));

    CapturingServer server;
    QVERIFY(server.listen());
    // The null parent leaves the form a window of its own, and the server's address replaces the
    // default upload address.
    LogDataSubmissionForm form(log.get(), nullptr, server.url());
    showForm(form);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    // A delivered log hides the window, so its hiding is the sign of success.
    QVERIFY(QTest::qWaitFor([&] { return !form.isVisible(); }, 10000));
    QCOMPARE(form.outcome(), Outcome::Uploaded);

    // Exactly one request: no retry and no second copy.
    QCOMPARE(server.requests().size(), 1);
    const CapturingServer::Request request = server.requests().first();
    QCOMPARE(request.requestLine, QByteArray("POST /veltrano/upload.php HTTP/1.1"));
    // The Host header carries the loopback address with the server's port.
    QCOMPARE(request.header("Host"),
             QList<QByteArray>{"127.0.0.1:" + QByteArray::number(server.port())});
    QCOMPARE(request.header("Content-Type"),
             QList<QByteArray>{"application/x-www-form-urlencoded"});
    QCOMPARE(request.header("User-Agent"), QList<QByteArray>{"Veltrano"});
    // Content-Length matches the bytes actually sent.
    QCOMPARE(request.header("Content-Length"),
             QList<QByteArray>{QByteArray::number(request.body.size())});

    // The log's field and the withdrawal token's, nothing a decoder could
    // split or turn into a blank.
    const QByteArray &body = request.body;
    // The two fields must come in this order and alone: every &, =, + and blank in the log must
    // therefore arrive percent-escaped, and the token must be 64 lowercase hex digits.
    QVERIFY2(QRegularExpression(QStringLiteral("^logdata=[^&=+ ]+&token=[0-9a-f]{64}$"))
                 .match(QString::fromLatin1(body))
                 .hasMatch(),
             body.constData());
    // Decoded, the field equals the log's UTF-8 bytes.
    QCOMPARE(logField(body), expected);
}

// What is shown is what is sent: typing into the log view changes nothing,
// and the log can still be selected and copied.
void TestLogDataSubmissionForm::logViewCannotBeEditedButCanBeCopied()
{
    // Taken before the form opens, as the baseline for both the view and the sent field.
    const QString shown = log->contents();
    CapturingServer server;
    QVERIFY(server.listen());
    LogDataSubmissionForm form(log.get(), nullptr, server.url());
    showForm(form);
    auto *view = form.findChild<QTextEdit *>(QStringLiteral("textEdit"));
    view->setFocus();
    // Typed text, Backspace and Delete must all leave the view unchanged.
    QTest::keyClicks(view, QStringLiteral("typed by the participant"));
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(view->toPlainText(), shown);
    QTest::keySequence(view, QKeySequence::SelectAll);
    // A selection joins lines with paragraph separators, turned back into line feeds to compare
    // with the log.
    QCOMPARE(view->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n'), shown);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QVERIFY(server.waitForRequests(1));
    // After the attempted edits the sent field still holds the log as shown.
    QCOMPARE(logField(server.requests().first().body), shown.toUtf8());
}

void TestLogDataSubmissionForm::submitDisablesItselfAtOnceAndLeavesDeclineEnabled()
{
    CapturingServer server;
    QVERIFY(server.listen());
    // The server holds the request open, so the in-flight state lasts as long as the test needs
    // it.
    server.setBehaviour(CapturingServer::Behaviour::NeverAnswer);
    LogDataSubmissionForm form(log.get(), nullptr, server.url());
    showForm(form);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    // Checked right after the click with no wait, so the button must change within the click's
    // handling, before any answer could arrive.
    QVERIFY(!submitButton(form)->isEnabled());
    QCOMPARE(submitButton(form)->text(), QStringLiteral("Submitting..."));
    QVERIFY(declineButton(form)->isEnabled());
    QVERIFY(server.waitForRequests(1));
    // The request arrived but nothing answered, so the form is still open and nothing counts as
    // sent.
    QVERIFY(form.isVisible());
    QCOMPARE(form.outcome(), Outcome::NotSent);
}

void TestLogDataSubmissionForm::onlyAReceiptForTheSentLogCountsAsDelivered_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer"); // "RECEIPT": the receipt for the sent log
    QTest::addColumn<bool>("delivered");
    // A well-formed receipt, but for a one-line log rather than the test's log, so a receipt for
    // the wrong content must be refused.
    const QByteArray other = CapturingServer::receiptFor("Started at 10:20:30.400\n");
    // 200 and 201 with the right receipt count as delivered; 204 with no body does not.
    QTest::newRow("200 and the receipt") << 200 << QByteArray("RECEIPT") << true;
    QTest::newRow("201 and the receipt") << 201 << QByteArray("RECEIPT") << true;
    QTest::newRow("a network's login page")
        << 200 << QByteArray("<html><body>Please sign in to use the Wi-Fi</body></html>") << false;
    QTest::newRow("a parked domain's page")
        << 200 << QByteArray("<html><title>study.example.org is for sale</title></html>") << false;
    QTest::newRow("OK without a receipt") << 200 << QByteArray("OK\n") << false;
    QTest::newRow("the receipt for other bytes") << 200 << other << false;
    QTest::newRow("204 No Content") << 204 << QByteArray() << false;
}

void TestLogDataSubmissionForm::onlyAReceiptForTheSentLogCountsAsDelivered()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(bool, delivered);
    CapturingServer server;
    QVERIFY(server.listen());
    // The receipt depends on the exact bytes, so it is made here from the log this test's form
    // will send.
    if (answer == "RECEIPT")
        answer = CapturingServer::receiptFor(log->contents().toUtf8());
    server.answerWith(status, answer);
    LogDataSubmissionForm form(log.get(), nullptr, server.url());
    showForm(form);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    // The wait ends either when the window closes or when submit offers to try again.
    QVERIFY(waitForTryAgain(form));
    QCOMPARE(form.isVisible(), !delivered);
    QCOMPARE(form.outcome(), delivered ? Outcome::Uploaded : Outcome::NotSent);
    // The log file stays in both cases.
    QVERIFY(QFile::exists(logPath));
    if (!delivered) {
        const QString message = explanation(form);
        QVERIFY2(message.startsWith("The upload did not go through: the answer did not confirm "
                                    "that the study server stored the log."),
                 qPrintable(message));
        QVERIFY2(message.contains(QDir::toNativeSeparators(logPath)), qPrintable(message));
        QCOMPARE(submitButton(form)->text(), QStringLiteral("Try again"));
    }
}

void TestLogDataSubmissionForm::failedUploadKeepsTheWindowOpenUntilATryAgainSucceeds_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QByteArray>("location"); // of a redirect; "ELSEWHERE": another server
    QTest::addColumn<QString>("reason");
    // The reason given when the plain address is sent on to https on the same host and path,
    // whether or not port 443 is named; https on another host or path is an ordinary error code.
    const QString secure = QStringLiteral("the study server asked for a secure connection, which "
                                          "this copy of the program is not set up to make");
    QTest::newRow("connection refused")
        << "refused" << QByteArray() << "the study server could not be reached";
    QTest::newRow("server error") << "500" << QByteArray()
                                  << "the study server answered with error 500";
    QTest::newRow("no such page") << "404" << QByteArray()
                                  << "the study server answered with error 404";
    // A followed redirect would turn the POST into a GET that stores nothing.
    QTest::newRow("redirect") << "302" << QByteArray("ELSEWHERE")
                              << "the study server answered with error 302";
    // A host that takes only https sends the plain address on to it.
    QTest::newRow("redirect to the same address over https")
        << "301" << QByteArray("https://127.0.0.1/veltrano/upload.php") << secure;
    QTest::newRow("permanent redirect to it on port 443")
        << "308" << QByteArray("https://127.0.0.1:443/veltrano/upload.php") << secure;
    QTest::newRow("redirect to https on another host")
        << "301" << QByteArray("https://study.example.org/veltrano/upload.php")
        << "the study server answered with error 301";
    QTest::newRow("redirect to another path over https")
        << "302" << QByteArray("https://127.0.0.1/other/upload.php")
        << "the study server answered with error 302";
    QTest::newRow("accepts and never answers")
        << "silent" << QByteArray() << "the study server did not answer in time";
    QTest::newRow("closes mid-request")
        << "drop" << QByteArray() << "the connection to the study server broke off";
}

void TestLogDataSubmissionForm::failedUploadKeepsTheWindowOpenUntilATryAgainSucceeds()
{
    QFETCH(QString, failure);
    QFETCH(QByteArray, location);
    QFETCH(QString, reason);
    const QByteArray expected = log->contents().toUtf8();

    // The second server only has to stay unvisited: no redirect may be followed to it.
    CapturingServer server, elsewhere;
    QVERIFY(server.listen());
    QVERIFY(elsewhere.listen());
    // Port and address are taken before the refused row closes the server, so the form gets an
    // address where nothing listens, and the same port can be reopened later.
    const quint16 port = server.port();
    const QUrl url = server.url();
    // Failure kinds are "refused", "silent", "drop" or a status code; a code with a location
    // answers with that Location header, "ELSEWHERE" standing for the second server's address.
    if (failure == QLatin1String("refused"))
        server.close();
    else if (failure == QLatin1String("silent"))
        server.setBehaviour(CapturingServer::Behaviour::NeverAnswer);
    else if (failure == QLatin1String("drop"))
        server.setBehaviour(CapturingServer::Behaviour::CloseMidRequest);
    else if (location == "ELSEWHERE")
        server.answerWith(failure.toInt(), "moved\n",
                          "Location: " + elsewhere.url().toEncoded() + "\r\n");
    else if (!location.isEmpty())
        server.answerWith(failure.toInt(), "moved\n", "Location: " + location + "\r\n");
    else
        server.answerWith(failure.toInt(), "no\n");

    LogDataSubmissionForm form(log.get(), nullptr, url);
    // A short silence timeout makes the silent row give up well within the wait.
    form.upload()->setSilenceTimeout(500);
    showForm(form);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QVERIFY(waitForTryAgain(form));

    // After any failure: the window open, nothing sent, both buttons usable.
    QVERIFY(form.isVisible());
    QCOMPARE(form.outcome(), Outcome::NotSent);
    QVERIFY(submitButton(form)->isEnabled());
    QVERIFY(declineButton(form)->isEnabled());
    const QString message = explanation(form);
    // The message opens with the row's reason, then names the log's path in native form and the
    // contact address, and says nothing is lost.
    QVERIFY2(message.startsWith("The upload did not go through: " + reason + '.'),
             qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(logPath)), qPrintable(message));
    QVERIFY2(message.contains(StudySettings::contactAddress()), qPrintable(message));
    QVERIFY(message.contains(QLatin1String("Nothing is lost")));
    QVERIFY(QFile::exists(logPath));
    // No redirect led to the other server.
    QCOMPARE(elsewhere.connectionCount(), 0);

    // The server recovers; the participant tries again.
    if (failure == QLatin1String("refused"))
        QVERIFY(server.listen(port));
    // From now on the server answers whatever it receives with a receipt for it.
    server.answerWithReceipt();
    // The refused row has no requests yet and the others one, so the count is taken rather than
    // assumed.
    const int before = server.requests().size();
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    // The text switches to "Submitting..." within the click, as on the first try.
    QCOMPARE(submitButton(form)->text(), QStringLiteral("Submitting..."));
    QVERIFY(QTest::qWaitFor([&] { return !form.isVisible(); }, 10000));
    QCOMPARE(form.outcome(), Outcome::Uploaded);
    QCOMPARE(server.requests().size(), before + 1);
    // The retry sends the same bytes as the first attempt.
    QCOMPARE(logField(server.requests().last().body), expected);
    // A delivered log still keeps its file.
    QVERIFY(QFile::exists(logPath));
}

void TestLogDataSubmissionForm::declineClosesWithoutAnyConnection()
{
    CapturingServer server;
    QVERIFY(server.listen());
    LogDataSubmissionForm form(log.get(), nullptr, server.url());
    showForm(form);
    QTest::mouseClick(declineButton(form), Qt::LeftButton);
    // Declining hides the window at once, within the click.
    QVERIFY(!form.isVisible());
    QCOMPARE(form.outcome(), Outcome::Declined);
    // Give a connection that should not be made the time to arrive.
    QTest::qWait(300);
    QCOMPARE(server.connectionCount(), 0);
}

void TestLogDataSubmissionForm::declineWhileSubmittingWithdrawsAndSaysWhetherItIsConfirmed_data()
{
    QTest::addColumn<QString>("withdrawal"); // how the server answers the withdrawal
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("confirmed") << "receipt" << true << QString();
    QTest::newRow("refused") << "403" << false << "the study server answered with error 403";
    QTest::newRow("a page that is no receipt")
        << "page" << false << "the answer did not confirm that the study server deleted the log";
    QTest::newRow("never answered")
        << "silent" << false << "the study server did not answer in time";
}

// Pressing "Do NOT submit" while the log is on its way must not let a late
// answer store it: the window waits for the upload to end, has the server
// delete the log, and says whether the server confirmed that it keeps
// nothing. Without that word the participant keeps the file, and is told
// where it is and whom to ask.
void TestLogDataSubmissionForm::declineWhileSubmittingWithdrawsAndSaysWhetherItIsConfirmed()
{
    QFETCH(QString, withdrawal);
    QFETCH(bool, confirmed);
    QFETCH(QString, reason);
    CapturingServer server;
    QVERIFY(server.listen());
    server.setBehaviour(CapturingServer::Behaviour::NeverAnswer);
    LogDataSubmissionForm form(log.get(), nullptr, server.url());
    // The upload's deadline is set so that a silent server cannot hold the form past the waits
    // below.
    form.upload()->setDeadline(3000);
    showForm(form);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    // Decline is pressed only once the upload is really in flight.
    QVERIFY(server.waitForRequests(1));
    QTest::mouseClick(declineButton(form), Qt::LeftButton);
    // While the withdrawal is pending both buttons are off and the explanation asks the
    // participant to wait.
    QVERIFY(form.isVisible());
    QVERIFY(!submitButton(form)->isEnabled());
    QVERIFY(!declineButton(form)->isEnabled());
    QVERIFY2(explanation(form).startsWith(QLatin1String("Please wait:")),
             qPrintable(explanation(form)));
    // Closing now waits as well.
    form.close();
    QVERIFY(form.isVisible());

    // The late answer: the log was stored after all.
    server.answerWithReceipt();
    server.answerWaiting();
    if (withdrawal == QLatin1String("403"))
        server.answerWith(403, "no\n");
    else if (withdrawal == QLatin1String("page"))
        server.answerWith(200, "<html>Welcome</html>\n");
    else if (withdrawal == QLatin1String("silent"))
        server.setBehaviour(CapturingServer::Behaviour::NeverAnswer);
    // The second request is the withdrawal; the form stops sending once it is answered or has
    // given up.
    QVERIFY(server.waitForRequests(2));
    QVERIFY(QTest::qWaitFor([&] { return !form.isSending(); }, 10000));
    const CapturingServer::Request withdraw = server.requests().at(1);
    // The withdrawal names the log by the hex SHA-256 of its UTF-8 bytes and repeats the upload's
    // token, tying it to that upload.
    const QByteArray sha =
        QCryptographicHash::hash(log->contents().toUtf8(), QCryptographicHash::Sha256).toHex();
    QCOMPARE(CapturingServer::formField(withdraw.body, "withdraw"), sha);
    QCOMPARE(CapturingServer::formField(withdraw.body, "token"),
             CapturingServer::formField(server.requests().at(0).body, "token"));

    const QString message = explanation(form);
    QVERIFY(form.isVisible());
    // Submit stays off after a withdrawal, whatever its answer; decline stays usable.
    QVERIFY(!submitButton(form)->isEnabled());
    QVERIFY(declineButton(form)->isEnabled());
    if (confirmed) {
        QCOMPARE(form.outcome(), Outcome::Declined);
        QVERIFY2(message.startsWith("Withdrawn: the study server has confirmed that it deleted"),
                 qPrintable(message));
        // A confirmed withdrawal turns decline into a Close button, and pressing it hides the
        // window with the outcome unchanged.
        QCOMPARE(declineButton(form)->text(), QStringLiteral("Close"));
        QTest::mouseClick(declineButton(form), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.outcome(), Outcome::Declined);
        return;
    }
    // Unconfirmed: its own outcome, the row's reason, the path and the contact address, with
    // decline back to its first text so it can be pressed again; the file is kept.
    QCOMPARE(form.outcome(), Outcome::WithdrawalUnconfirmed);
    QVERIFY2(message.startsWith("The withdrawal could not be confirmed: " + reason + '.'),
             qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(logPath)), qPrintable(message));
    QVERIFY2(message.contains(StudySettings::contactAddress()), qPrintable(message));
    QCOMPARE(declineButton(form)->text(), QStringLiteral("Do NOT submit data to study"));
    QVERIFY(QFile::exists(logPath));

    // Asked again, the server confirms.
    server.answerWithReceipt();
    QTest::mouseClick(declineButton(form), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return form.outcome() == Outcome::Declined; }, 10000));
    // Here the window stays open after the confirmation; only the Close button hides it.
    QVERIFY(form.isVisible());
    // Upload, first withdrawal and retry make three requests, the retry's body identical to the
    // first withdrawal's.
    QCOMPARE(server.requests().size(), 3);
    QCOMPARE(server.requests().at(2).body, withdraw.body);
}

void TestLogDataSubmissionForm::closingDuringATransferWaitsForItsOutcome_data()
{
    QTest::addColumn<QString>("how");    // of closing: "title bar" or "Escape"
    QTest::addColumn<QString>("answer"); // "receipt", "500" or "none"
    QTest::addColumn<bool>("closes");
    // Each way of closing meets each answer; only the receipt lets the window close.
    for (const char *how : {"title bar", "Escape"}) {
        QTest::addRow("%s, then the receipt", how) << how << "receipt" << true;
        QTest::addRow("%s, then error 500", how) << how << "500" << false;
        QTest::addRow("%s, then no answer", how) << how << "none" << false;
    }
}

// A participant who closes the window while the log is on its way never
// leaves without knowing whether it arrived: the window stays, says why, and
// then closes on the receipt or shows the failure and where the log is.
void TestLogDataSubmissionForm::closingDuringATransferWaitsForItsOutcome()
{
    QFETCH(QString, how);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    CapturingServer server;
    QVERIFY(server.listen());
    server.setBehaviour(CapturingServer::Behaviour::NeverAnswer);
    LogDataSubmissionForm form(log.get(), nullptr, server.url());
    // The silence timeout lets the "none" row's upload give up on its own.
    form.upload()->setSilenceTimeout(1000);
    showForm(form);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QVERIFY(server.waitForRequests(1));
    // Escape goes to the form as a key press; the other way calls close(), as the title bar does.
    if (how == QLatin1String("Escape"))
        QTest::keyClick(&form, Qt::Key_Escape);
    else
        form.close();
    // Either way the window stays open and the upload runs on.
    QVERIFY(form.isVisible());
    QVERIFY(form.isSending());
    // Escape is a stray key here as elsewhere; a deliberate close is answered.
    if (how != QLatin1String("Escape"))
        QVERIFY2(explanation(form).startsWith(QLatin1String("Please wait:")),
                 qPrintable(explanation(form)));

    // For the "none" row the 500 answer is set but the held request is never released, so the
    // upload ends only by its silence timeout; "500" releases it with the error and "receipt" with
    // the receipt.
    if (answer == QLatin1String("receipt"))
        server.answerWithReceipt();
    else
        server.answerWith(500, "no\n");
    if (answer != QLatin1String("none"))
        server.answerWaiting();
    QVERIFY(waitForTryAgain(form));
    QCOMPARE(form.isVisible(), !closes);
    QCOMPARE(form.outcome(), closes ? Outcome::Uploaded : Outcome::NotSent);
    // A failed outcome names the log's path; once it is shown, closing goes through.
    if (!closes) {
        QVERIFY2(explanation(form).contains(QDir::toNativeSeparators(logPath)),
                 qPrintable(explanation(form)));
        // Seen the outcome, the participant may leave.
        form.close();
        QVERIFY(!form.isVisible());
    }
}

// The log could not be kept on disk: the upload still sends all of it, and a
// failure says it is only in the window and how to keep it.
void TestLogDataSubmissionForm::logKeptOnlyInMemoryIsSentAndItsFailureSaysHowToKeepIt()
{
    // The logger is built while the temporary folder points nowhere, so it ends up with no file,
    // as checked below; the override is lifted before any line is written.
    auto missing =
        std::make_unique<TempDirOverride>(QStringLiteral("/nonexistent/veltrano-test-dir"));
    MyLogger memoryOnly{QString()};
    missing.reset();
    memoryOnly.logEvent(QStringLiteral("Chose map type cavesq.png"));
    memoryOnly.logEvent(QStringLiteral("Survey is concluded."));
    QCOMPARE(memoryOnly.fileName(), QString());

    CapturingServer server;
    QVERIFY(server.listen());
    // The first upload fails with 500, so the failure message for a memory-only log can be read.
    server.answerWith(500, "no\n");
    LogDataSubmissionForm form(&memoryOnly, nullptr, server.url());
    showForm(form);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QVERIFY(waitForTryAgain(form));
    // Even without a file, the whole log in memory is sent.
    QCOMPARE(logField(server.requests().first().body), memoryOnly.contents().toUtf8());
    const QString message = explanation(form);
    // The message says the log is only in this window and mentions Ctrl+A for copying it, and
    // lacks the wording used for a log kept on disk.
    QVERIFY2(message.contains(QLatin1String("it is only in this window")), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("Ctrl+A")), qPrintable(message));
    QVERIFY2(!message.contains(QLatin1String("saved on this computer as")), qPrintable(message));

    // A successful retry closes the window as usual.
    server.answerWithReceipt();
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !form.isVisible(); }, 10000));
    QCOMPARE(form.outcome(), Outcome::Uploaded);
}

void TestLogDataSubmissionForm::closingAWindowThatHoldsTheOnlyCopyOffersToSaveIt_data()
{
    QTest::addColumn<QString>("folder"); // the temporary folder: "full" or "missing"
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");
    QStringList folders{QStringLiteral("missing")};
    // The "full" rows run only where a full disk can be made, and they come first.
    if (FullDisk::isAvailable())
        folders.prepend(QStringLiteral("full"));
    for (const QString &folder : folders) {
        const QByteArray name = folder.toUtf8();
        // Four answers per folder: save, cancel the file dialog and then discard, discard at once,
        // and cancel, which alone keeps the window open.
        QTest::addRow("%s, saved", name.constData()) << folder << "save" << true;
        QTest::addRow("%s, file dialog cancelled, then closed without saving", name.constData())
            << folder << "cancel save" << true;
        QTest::addRow("%s, closed without saving", name.constData()) << folder << "discard" << true;
        QTest::addRow("%s, stays open", name.constData()) << folder << "cancel" << false;
    }
}

// With the temporary folder full, the log lives only in the window: closing
// it after a failed upload first offers to save it, in the documents folder,
// and says what is lost otherwise.
void TestLogDataSubmissionForm::closingAWindowThatHoldsTheOnlyCopyOffersToSaveIt()
{
    QFETCH(QString, folder);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    QTemporaryDir temporary;
    std::unique_ptr<MyLogger> log;
    if (folder == QLatin1String("full")) {
        // The disk fills up during the run: what the file holds is cut short.
        TempDirOverride full(temporary.path());
        FullDisk disk(4096);
        log = std::make_unique<MyLogger>(QString());
        // Lines are logged until the file name turns empty, that is until the logger has dropped
        // its file and keeps the log only in memory; the index makes each line differ. The
        // overrides end with the block, the logger outlives them.
        for (int i = 0; !log->fileName().isEmpty(); ++i)
            log->logEvent(QStringLiteral("Left Mouse Down at Position: (%1, 25)").arg(i));
    } else {
        TempDirOverride missing(QStringLiteral("/nonexistent/veltrano-test-dir"));
        log = std::make_unique<MyLogger>(QString());
    }
    // Both branches leave a memory-only logger; one more line is logged and the empty file name
    // checked.
    MyLogger &memoryOnly = *log;
    memoryOnly.logEvent(QStringLiteral("Survey is concluded."));
    QCOMPARE(memoryOnly.fileName(), QString());
#ifdef Q_OS_UNIX
    // The documents folder of a home of the test's own.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", dir.path().toUtf8());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Documents")));
    const QString documents = dir.filePath(QStringLiteral("Documents"));
    // The guard restores HOME on every way out of the test, failing checks included.
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
#else
    // Elsewhere the platform's own documents folder is expected.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#endif

    CapturingServer server;
    QVERIFY(server.listen());
    // A failed upload first, so the form holds the only, unsent copy.
    server.answerWith(500, "no\n");
    LogDataSubmissionForm form(&memoryOnly, nullptr, server.url());
    showForm(form);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QVERIFY(waitForTryAgain(form));

    const QString target = dir.filePath(QStringLiteral("kept-log.txt"));
    // Removed first, so the checks below see only what this row saved.
    QFile::remove(target);
    QString question;
    QString startedIn;
    ModalAnswerer answerer;
    // ask(button) makes a handler that records the message box's text and then clicks the given
    // button; the button is copied into the handler because ask's parameter is gone by the time
    // the handler runs.
    const auto ask = [&](int button) {
        return [&question, button](QWidget *box) {
            question = qobject_cast<QMessageBox *>(box)->text();
            ModalAnswerer::clickMessageBoxButton(button)(box);
        };
    };
    // Dialogs are expected in order: for saving, the question answered Save, then the file dialog,
    // which records the folder it opened in and is then either cancelled or given the target name
    // and its Save button.
    if (answer == QLatin1String("save") || answer == QLatin1String("cancel save")) {
        answerer.expect(QStringLiteral("QMessageBox"), ask(QMessageBox::Save));
        answerer.expect(QStringLiteral("QFileDialog"), [&](QWidget *window) {
            auto *dialog = qobject_cast<QFileDialog *>(window);
            startedIn = dialog->directory().absolutePath();
            if (answer == QLatin1String("cancel save")) {
                dialog->reject();
                return;
            }
            // Put into the name field, where the participant types it.
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(target);
            QTest::mouseClick(
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save),
                Qt::LeftButton);
        });
    }
    // After a cancelled file dialog the question comes back and is answered Discard; the discard
    // row answers it so the first time.
    if (answer == QLatin1String("cancel save") || answer == QLatin1String("discard"))
        answerer.expect(QStringLiteral("QMessageBox"), ask(QMessageBox::Discard));
    if (answer == QLatin1String("cancel"))
        answerer.expect(QStringLiteral("QMessageBox"), ask(QMessageBox::Cancel));
    // close runs the whole chain of modal dialogs before it returns, and no expected dialog may be
    // left over.
    form.close();
    QCOMPARE(answerer.pending(), 0);
    // The last question seen says the log is only in this window and lost otherwise.
    QVERIFY2(question.contains(QLatin1String("only in this window")), qPrintable(question));
    QVERIFY2(question.contains(QLatin1String("it is lost")), qPrintable(question));
    QCOMPARE(form.isVisible(), !closes);
    // Saving a copy does not count as sending it.
    QCOMPARE(form.outcome(), Outcome::NotSent);
    // When a file dialog opened and the documents folder exists, the dialog started there.
    if (!startedIn.isEmpty() && QDir(documents).exists())
        QCOMPARE(startedIn, QDir(documents).absolutePath());
    // What a full disk left behind says that it is not the log.
    if (folder == QLatin1String("full")) {
        // The disk that filled up leaves exactly one file, marked incomplete by its name.
        const QStringList left = QDir(temporary.path()).entryList(QDir::Files);
        QCOMPARE(left.size(), 1);
        QVERIFY2(left[0].endsWith(QLatin1String("-incomplete.txt")), qPrintable(left[0]));
    }
    // Saved: the form reports the target, and the file holds the log's text exactly; otherwise
    // nothing was written there.
    if (answer == QLatin1String("save")) {
        QCOMPARE(form.savedFileName(), target);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly | QIODevice::Text));
        QCOMPARE(QString::fromUtf8(saved.readAll()), memoryOnly.contents());
    } else {
        QCOMPARE(form.savedFileName(), QString());
        QVERIFY(!QFile::exists(target));
    }
}

void TestLogDataSubmissionForm::uploadToTheStudyServerStoresTheShownLogByteForByte()
{
    // A study server whose output is shown if it fails to start or the upload fails.
    StudyServer server;
    QVERIFY2(server.start(), qPrintable(server.output()));
    // One line mixing form delimiters, percent signs, two blanks, non-ASCII text and markup.
    log->logEvent(QString::fromUtf8("a&b=c; 100% + 50%  Zürich 東京 😀 <b>"));
    LogDataSubmissionForm form(log.get(), nullptr, server.uploadUrl());
    showForm(form);
    // What the view shows, as UTF-8, is what the server must store.
    const QByteArray shown =
        form.findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText().toUtf8();
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    QVERIFY2(QTest::qWaitFor([&] { return !form.isVisible(); }, 15000),
             qPrintable(server.output()));
    QCOMPARE(form.outcome(), Outcome::Uploaded);

    bool ok = false;
    // storedLogs reports through ok whether it could read the store at all.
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

void TestLogDataSubmissionForm::secureUploadGoesOnlyToAServerWhoseCertificateChecksOut_data()
{
    QTest::addColumn<QString>("certificate");
    // Whether the upload window is told to trust the test's authority;
    // otherwise it checks against the system's store, as the program does.
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<bool>("uploaded");
    QTest::newRow("valid") << "valid" << true << true;
    QTest::newRow("expired") << "expired" << true << false;
    QTest::newRow("for another host") << "wrong host" << true << false;
    QTest::newRow("from an authority nobody trusts") << "untrusted" << true << false;
    // The last row's certificate is sound, but its authority is known only to the test, so
    // checking against the system's store alone must refuse it.
    QTest::newRow("valid, checked against the system's store") << "valid" << false << false;
}

// Over https the log goes only to a study server that proves who it is; one
// that does not gets nothing, and the participant keeps the log and is told.
void TestLogDataSubmissionForm::secureUploadGoesOnlyToAServerWhoseCertificateChecksOut()
{
    QFETCH(QString, certificate);
    QFETCH(bool, trusted);
    QFETCH(bool, uploaded);
    QVERIFY2(QSslSocket::supportsSsl(),
             "Qt found no TLS backend: its OpenSSL plugin needs libssl3 (scripts/setup)");

    TestAuthority authority;
    QVERIFY2(authority.isValid(), qPrintable(authority.error()));
    // The names the certificates are issued for: the loopback host both by name and by address.
    const QStringList here{QStringLiteral("DNS:localhost"), QStringLiteral("IP:127.0.0.1")};
    TestAuthority::Issued issued;
    // Built in every row so that its error can join the message of the check below.
    TestAuthority stranger(QStringLiteral("Unknown authority"));
    if (certificate == QLatin1String("expired")) {
        // Each bad certificate fails one check: expired, naming only another host, or signed by an
        // authority the form is never told about.
        issued = authority.issue(here, TestAuthority::Validity::Expired);
    } else if (certificate == QLatin1String("wrong host")) {
        issued = authority.issue({QStringLiteral("DNS:study.example.org")});
    } else if (certificate == QLatin1String("untrusted")) {
        QVERIFY2(stranger.isValid(), qPrintable(stranger.error()));
        issued = stranger.issue(here);
    } else {
        issued = authority.issue(here);
    }
    QVERIFY2(!issued.certificateFile.isEmpty(), qPrintable(authority.error() + stranger.error()));

    StudyServer server;
    QVERIFY2(server.start(), qPrintable(server.output()));
    TlsFront front;
    // The TLS front takes the https connection with the issued certificate and key, in front of
    // the study server's plain port.
    QVERIFY2(front.start(server.port(), issued.certificateFile, issued.keyFile),
             qPrintable(front.output()));
    // The upload address is the server's own, moved to https and the front's port.
    QUrl url = server.uploadUrl();
    url.setScheme(QStringLiteral("https"));
    url.setPort(front.port());

    LogDataSubmissionForm form(log.get(), nullptr, url);
    // Only trusted rows hand the test authority to the upload; the others rely on the system's
    // store.
    if (trusted)
        form.upload()->setCertificateAuthorities({authority.certificate()});
    showForm(form);
    QTest::mouseClick(submitButton(form), Qt::LeftButton);
    // The wait ends on success or on the failure's Try again.
    QVERIFY2(waitForTryAgain(form), qPrintable(server.output() + front.output()));
    // Wine's Schannel, built on GnuTLS, does not build a chain up to an
    // authority that the program adds to its own configuration; Windows'
    // does. The failing rows fail there as they should.
    if (uploaded && HostProcess::underWine())
        QEXPECT_FAIL("", "Wine's Schannel does not take the test's own authority", Abort);
    QVERIFY2(form.outcome() == (uploaded ? Outcome::Uploaded : Outcome::NotSent),
             qPrintable(explanation(form) + '\n' + front.output()));
    QCOMPARE(form.isVisible(), !uploaded);
    // The log file survives every row.
    QVERIFY(QFile::exists(logPath));

    bool ok = false;
    const QList<StudyServer::StoredLog> stored = server.storedLogs(&ok);
    QVERIFY(ok);
    // Delivered: one stored log, equal to the file's bytes.
    if (uploaded) {
        QCOMPARE(stored.size(), 1);
        QFile file(logPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(stored[0].text, file.readAll());
        return;
    }
    // A refused certificate means no log reaches the store.
    QCOMPARE(stored.size(), 0);
    const QString message = explanation(form);
    // The failure is named as the server's identity not being checked, with the path shown and Try
    // again enabled.
    QVERIFY2(message.startsWith("The upload did not go through: the study server's identity "
                                "could not be checked."),
             qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(logPath)), qPrintable(message));
    QCOMPARE(submitButton(form)->text(), QStringLiteral("Try again"));
    QVERIFY(submitButton(form)->isEnabled());
}

QTEST_MAIN(TestLogDataSubmissionForm)
#include "tst_logdatasubmissionform.moc"
