// Guards that every text of every window fits its widget at the platform's
// default font, in every state the participant meets it in: labels, buttons
// and radio buttons, from the consent form to the upload's failure.
#include "arena/controlmethods.h"
#include "base/mylogger.h"
#include "forms/consentform.h"
#include "forms/groupmethodtester.h"
#include "forms/logdatasubmissionform.h"
#include "forms/surveyform.h"
#include "support/capturingserver.h"
#include "support/tempdiroverride.h"
#include "support/textfit.h"
#include "tutorial/tutorialdialog.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Builds a window and brings it into the state to check.
using Setup = std::function<QDialog *(MyLogger *)>;

// Finds a push button by object name anywhere beneath the window.
QPushButton *button(QWidget *window, const char *name)
{
    return window->findChild<QPushButton *>(QLatin1String(name));
}

QDialog *tutorialAtStep(MyLogger *log, SelectionMethod selection, MovementMethod movement, int step)
{
    auto *dialog = new TutorialDialog(log, selection, movement);
    // The tutorial starts at step 1; each advance is preceded by enableNext because the task pages
    // hold their button until their tasks are done.
    while (dialog->step() < step) {
        dialog->enableNext();
        dialog->nextTutorialStep();
    }
    return dialog;
}

QDialog *surveyAtQuestion(MyLogger *log, int question)
{
    auto *survey = new SurveyForm(log);
    // Question 0 is the introduction with no press; each click turns one page, up to the fifth
    // question.
    for (int i = 0; i < question; ++i)
        button(survey, "pushButton")->click();
    return survey;
}

// The upload window after a failed try, with the log on disk or in memory only.
QDialog *failedUpload(MyLogger *log)
{
    // Listening and then closing yields a port with nothing behind it, so the upload's connection
    // is refused.
    CapturingServer closed;
    closed.listen();
    const QUrl nowhere = closed.url();
    closed.close();
    auto *upload = new LogDataSubmissionForm(log, nullptr, nowhere);
    upload->submitData();
    // Waits up to 10 s for the send to end; on a timeout it only warns, and the window is still
    // checked in whatever state it reached.
    if (!QTest::qWaitFor([upload] { return !upload->isSending(); }, 10000))
        qWarning("the upload to a closed port did not fail in time");
    return upload;
}

} // namespace

// Registers the std::function type so it can be carried in a data column.
Q_DECLARE_METATYPE(Setup)

class TestTextFit : public QObject
{
    Q_OBJECT

private slots:
    void everyTextFitsItsWidget_data();
    void everyTextFitsItsWidget();
};

void TestTextFit::everyTextFitsItsWidget_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("memoryOnly"); // the log's file could not be made

    QTest::newRow("consent form") << Setup([](MyLogger *) { return new ConsentForm; }) << false;
    // Every pairing of the two selection and two movement methods gets the six tutorial steps and
    // the test window, 28 rows in all.
    const SelectionMethod selections[] = {SelectionMethod::Click, SelectionMethod::Box};
    const MovementMethod movements[] = {MovementMethod::Formation, MovementMethod::Translation};
    for (SelectionMethod selection : selections) {
        for (MovementMethod movement : movements) {
            for (int step = 1; step <= 6; ++step)
                QTest::addRow("tutorial step %d, selection %d, movement %d", step, int(selection),
                              int(movement))
                    << Setup([=](MyLogger *log) {
                           return tutorialAtStep(log, selection, movement, step);
                       })
                    << false;
            QTest::addRow("test window, selection %d, movement %d", int(selection), int(movement))
                << Setup([=](MyLogger *log) {
                       return new GroupMethodTester(log, QStringLiteral("cavesq.png"), selection,
                                                    movement);
                   })
                << false;
        }
    }
    // Six rows: the introduction and the five question pages.
    for (int question = 0; question <= 5; ++question)
        QTest::addRow("survey, question %d", question)
            << Setup([question](MyLogger *log) { return surveyAtQuestion(log, question); })
            << false;
    QTest::newRow("upload window")
        << Setup([](MyLogger *log) { return new LogDataSubmissionForm(log); }) << false;
    QTest::newRow("upload window, submitting") << Setup([](MyLogger *log) {
        // The server never answers, so the form is still sending when its texts are measured.
        CapturingServer *silent = new CapturingServer;
        silent->listen();
        silent->setBehaviour(CapturingServer::Behaviour::NeverAnswer);
        auto *upload = new LogDataSubmissionForm(log, nullptr, silent->url());
        // Made a child of the window, the server is destroyed with it when the test's unique_ptr
        // deletes the window.
        silent->setParent(upload);
        upload->submitData();
        return upload;
    }) << false;
    QTest::newRow("upload window, failed") << Setup(failedUpload) << false;
    // Same window as the row above; only the memoryOnly flag differs, so the failure text is
    // checked for both ways the log can be kept.
    QTest::newRow("upload window, failed, log in memory only") << Setup(failedUpload) << true;
}

void TestTextFit::everyTextFitsItsWidget()
{
    QFETCH(Setup, setup);
    QFETCH(bool, memoryOnly);
    QTemporaryDir dir;
    // The override covers only the logger's construction: the real directory, or a path that can't
    // be made when memoryOnly is set.
    auto temp = std::make_unique<TempDirOverride>(
        memoryOnly ? QStringLiteral("/nonexistent/veltrano-test-dir") : dir.path());
    MyLogger log{QString()};
    // Resetting restores the temporary directory before the window is built, so only the logger
    // sees the override.
    temp.reset();
    std::unique_ptr<QDialog> window(setup(&log));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Each check returns a description of every offending widget, empty when none, and VERIFY2
    // prints it on failure.
    const QString clipped = TextFit::clippedText(window.get());
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
    const QString overlap = TextFit::overlappingWidgets(window.get());
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));
    // Called explicitly to remove the logger's file before the temporary directory goes away.
    log.removeFile();
}

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
