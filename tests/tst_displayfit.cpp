// Guards that every window of the study fits the space above the taskbar at
// any scaling Windows offers: the factor by which the program shrinks its
// windows on a display, and the largest window it reckons with.
#include "app/displayfit.h"
#include "arena/controlmethods.h"
#include "base/mylogger.h"
#include "forms/consentform.h"
#include "forms/groupmethodtester.h"
#include "forms/logdatasubmissionform.h"
#include "forms/surveyform.h"
#include "support/tempdiroverride.h"
#include "tutorial/tutorialdialog.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

Q_DECLARE_METATYPE(DisplayFit::Display)

class TestDisplayFit : public QObject
{
    Q_OBJECT

private slots:
    void fittingFactor_data();
    void fittingFactor();
    void everyWindowIsWithinTheLargest();
};

void TestDisplayFit::fittingFactor_data()
{
    QTest::addColumn<DisplayFit::Display>("display");
    QTest::addColumn<double>("factor");

    // Work areas above a taskbar of 40 to 60 display pixels, frames as
    // Windows 10 draws them at that scale.
    auto display = [](int width, int height, int dpi, int side, int top) {
        return DisplayFit::Display{QRect(0, 0, width, height), dpi,
                                   QMargins(side, top, side, side)};
    };
    QTest::newRow("1920x1080 at 100 %") << display(1920, 1040, 96, 8, 31) << 1.0;
    QTest::newRow("1366x768 at 100 %") << display(1366, 728, 96, 8, 31) << 1.0;
    // 1005 pixels and a title bar do not fit in 1032: shrunk, by little.
    QTest::newRow("1920x1080 at 150 %") << display(1920, 1032, 144, 11, 45) << 0.97;
    QTest::newRow("1920x1080 at 200 %") << display(1920, 1032, 192, 15, 60) << 0.71;
    QTest::newRow("1366x768 at 125 %") << display(1366, 718, 120, 10, 39) << 0.79;
    QTest::newRow("1366x768 at 150 %") << display(1366, 738, 144, 11, 45) << 0.67;
    QTest::newRow("short: 800x600") << display(800, 560, 96, 8, 31) << 0.77;
    QTest::newRow("narrow: portrait 640 wide") << display(640, 1024, 96, 8, 31) << 0.93;
    QTest::newRow("no display known") << DisplayFit::Display{} << 1.0;
}

void TestDisplayFit::fittingFactor()
{
    QFETCH(DisplayFit::Display, display);
    QFETCH(double, factor);
    const double fitted = DisplayFit::fittingFactor(display);
    QCOMPARE(fitted, factor);
    if (display.workArea.isEmpty())
        return;
    // The largest window, scaled, with its frame, is inside the work area.
    const double scale = display.dotsPerInch / 96.0 * fitted;
    const QSize largest = DisplayFit::largestWindow();
    const QSize drawn(int(std::ceil(largest.width() * scale)),
                      int(std::ceil(largest.height() * scale)));
    QVERIFY(drawn.grownBy(display.frame).width() <= display.workArea.width());
    QVERIFY(drawn.grownBy(display.frame).height() <= display.workArea.height());
}

// The factor is worked out for the largest window: no window may be larger,
// in any state, or its buttons would be off the screen.
void TestDisplayFit::everyWindowIsWithinTheLargest()
{
    QTemporaryDir temp;
    TempDirOverride override(temp.path());
    auto log = std::make_unique<MyLogger>(QString());
    const QSize largest = DisplayFit::largestWindow();
    auto check = [&](QWidget *window, const QString &what) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QSize size = window->size().expandedTo(window->minimumSizeHint());
        QVERIFY2(size.width() <= largest.width() && size.height() <= largest.height(),
                 qPrintable(
                     QStringLiteral("%1 is %2x%3").arg(what).arg(size.width()).arg(size.height())));
        window->close();
    };
    {
        ConsentForm consent;
        check(&consent, QStringLiteral("the consent form"));
    }
    for (SelectionMethod selection : {SelectionMethod::Click, SelectionMethod::Box}) {
        for (MovementMethod movement : {MovementMethod::Formation, MovementMethod::Translation}) {
            TutorialDialog tutorial(log.get(), selection, movement);
            while (tutorial.currentPage()) {
                check(&tutorial, QStringLiteral("the tutorial at step %1").arg(tutorial.step()));
                tutorial.enableNext();
                tutorial.nextTutorialStep();
            }
        }
    }
    for (const char *map : {"simple.png", "cavesq.png", "rooms.png"}) {
        GroupMethodTester tester(log.get(), QLatin1String(map), SelectionMethod::Box,
                                 MovementMethod::Formation);
        check(&tester, QStringLiteral("the test window on %1").arg(QLatin1String(map)));
    }
    SurveyForm survey(log.get());
    check(&survey, QStringLiteral("the survey"));
    LogDataSubmissionForm upload(log.get());
    check(&upload, QStringLiteral("the upload window"));
    log->removeFile();
}

QTEST_MAIN(TestDisplayFit)
#include "tst_displayfit.moc"
