// Guards every window against stray keys: Return and Enter give nothing (no
// consent, no answer, no upload, no next page) wherever the focus is, and
// Escape ends none of the windows whose work would be lost; only the consent
// form takes Escape, as a refusal.
#include "arena/controlmethods.h"
#include "base/mylogger.h"
#include "forms/consentform.h"
#include "forms/groupmethodtester.h"
#include "forms/logdatasubmissionform.h"
#include "forms/surveyform.h"
#include "support/capturingserver.h"
#include "tutorial/tutorialdialog.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using WindowMaker = std::function<QDialog *(MyLogger *, const QUrl &)>;

// Turns a window name from the data table into a factory. Any name not matched above, such as
// "upload window", falls through to the upload form, which is the only window handed the capturing
// server's address.
WindowMaker makerFor(const QString &window)
{
    if (window == QLatin1String("consent form"))
        return [](MyLogger *, const QUrl &) { return new ConsentForm; };
    if (window == QLatin1String("tutorial"))
        return [](MyLogger *log, const QUrl &) {
            return new TutorialDialog(log, SelectionMethod::Box, MovementMethod::Formation);
        };
    if (window == QLatin1String("test window"))
        return [](MyLogger *log, const QUrl &) {
            return new GroupMethodTester(log, QStringLiteral("rooms.png"), SelectionMethod::Click,
                                         MovementMethod::Translation);
        };
    if (window == QLatin1String("survey"))
        return [](MyLogger *log, const QUrl &) { return new SurveyForm(log); };
    return [](MyLogger *log, const QUrl &server) {
        return new LogDataSubmissionForm(log, nullptr, server);
    };
}

// The widgets a participant can put the keyboard focus on.
QList<QWidget *> focusableWidgets(QDialog *window)
{
    // The dialog itself comes first, so each key is also tried with the focus on the window rather
    // than on a child.
    QList<QWidget *> widgets{window};
    for (QWidget *child : window->findChildren<QWidget *>()) {
        // Children hidden within the window, disabled, or unreachable by Tab are skipped, since a
        // participant cannot put the focus on them.
        if (child->isVisibleTo(window) && child->isEnabled() &&
            (child->focusPolicy() & Qt::TabFocus))
            widgets << child;
    }
    return widgets;
}

} // namespace

class TestWindowKeys : public QObject
{
    Q_OBJECT

private slots:
    void strayKeysGiveNothingAndEndNoWork_data();
    void strayKeysGiveNothingAndEndNoWork();
};

void TestWindowKeys::strayKeysGiveNothingAndEndNoWork_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    // Each window gets three rows, fifteen in all, and only "Escape in the consent form" expects
    // the window to close.
    for (const char *window :
         {"consent form", "tutorial", "test window", "survey", "upload window"}) {
        QTest::addRow("Return in the %s", window) << window << int(Qt::Key_Return) << false;
        QTest::addRow("Enter in the %s", window) << window << int(Qt::Key_Enter) << false;
        const bool refuses = QByteArray(window) == "consent form";
        QTest::addRow("Escape in the %s", window) << window << int(Qt::Key_Escape) << refuses;
    }
}

void TestWindowKeys::strayKeysGiveNothingAndEndNoWork()
{
    QFETCH(QString, window);
    QFETCH(int, key);
    QFETCH(bool, closes);
    // A new temporary directory per row keeps each row's log file apart from the others.
    QTemporaryDir dir;
    MyLogger log(dir.filePath(QStringLiteral("log.txt")));
    CapturingServer server;
    // The server must listen so that any upload set off by a key would show up in its connection
    // count.
    QVERIFY(server.listen());
    std::unique_ptr<QDialog> dialog(makerFor(window)(&log, server.url()));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // The log and the tutorial step are read after the window is shown, so later comparisons catch
    // only what the keys caused.
    const QString logged = log.contents();
    const auto *tutorial = qobject_cast<TutorialDialog *>(dialog.get());
    // Non-tutorial windows get 0, which is never compared because the step check runs only for the
    // tutorial.
    const int step = tutorial ? tutorial->step() : 0;

    for (QWidget *widget : focusableWidgets(dialog.get())) {
        const QString name = widget->objectName();
        // The focus moves before the key is sent, so every focusable widget is tried in turn.
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key(key));
        // In a closing row the first key, sent to the dialog itself, must already close it, so the
        // loop returns after one pass. The cast is non-null here because only the consent form has
        // closes set.
        if (closes) {
            QVERIFY2(!dialog->isVisible(), qPrintable(name));
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
            QCOMPARE(qobject_cast<ConsentForm *>(dialog.get())->consentGiven(), false);
            return;
        }
        QVERIFY2(dialog->isVisible(), qPrintable(name));
        QVERIFY2(log.contents() == logged, qPrintable(name));
        if (tutorial)
            QCOMPARE(tutorial->step(), step);
        if (auto *consent = qobject_cast<ConsentForm *>(dialog.get()))
            QVERIFY2(!consent->consentGiven() && consent->result() == 0, qPrintable(name));
    }
    // Nothing was sent, and nothing is on its way.
    QTest::qWait(100);
    QCOMPARE(server.connectionCount(), 0);
    if (auto *upload = qobject_cast<LogDataSubmissionForm *>(dialog.get()))
        QCOMPARE(upload->outcome(), LogDataSubmissionForm::Outcome::NotSent);
}

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
