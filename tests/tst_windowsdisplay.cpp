// Every window of the study as Windows shows it, at the display scales that
// Windows offers (run under Wine by windows/display_test.sh, once per screen
// size and dots per inch): the program has shrunk its windows where it must,
// so that each window with its title bar lies inside the screen's room above
// the taskbar, its buttons too; every text fits; the forms draw with
// Windows' own face for them, Tahoma; and a real click on a robot in the
// test arena selects it. Pictures of the screen are kept when
// VELTRANO_DISPLAY_PICTURES names a folder.
#include "app/displayfit.h"
#include "app/windowsfontsubstitutes.h"
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/controlmethods.h"
#include "base/mylogger.h"
#include "forms/consentform.h"
#include "forms/groupmethodtester.h"
#include "forms/logdatasubmissionform.h"
#include "forms/surveyform.h"
#include "support/textfit.h"
#include "tutorial/tutorialdialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <functional>
#include <memory>
#include <windows.h>

namespace {

using Setup = std::function<QWidget *(MyLogger *)>;

// A picture of the whole screen, as a participant sees it.
void keepPicture(const QString &what)
{
    const QString folder = qEnvironmentVariable("VELTRANO_DISPLAY_PICTURES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString name = qEnvironmentVariable("VELTRANO_DISPLAY_NAME", QStringLiteral("display"));
    QScreen *screen = QGuiApplication::primaryScreen();
    screen->grabWindow(0).save(QStringLiteral("%1/%2-%3.png").arg(folder, name, what));
}

// Presses and releases the left button at a point of the screen, in the
// display's own pixels, through Windows' input as a mouse would.
void clickOnScreen(const QPoint &pixel)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3] = {};
    for (INPUT &input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = LONG(pixel.x() * 65535.0 / (width - 1) + 0.5);
        input.mi.dy = LONG(pixel.y() * 65535.0 / (height - 1) + 0.5);
        input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    inputs[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SendInput(3, inputs, sizeof(INPUT));
}

} // namespace

Q_DECLARE_METATYPE(Setup)

class TestWindowsDisplay : public QObject
{
    Q_OBJECT

private slots:
    void formsDrawWithTahoma();
    void everyWindowFitsTheScreen_data();
    void everyWindowFitsTheScreen();
    void clickOnARobotSelectsIt();
};

void TestWindowsDisplay::formsDrawWithTahoma()
{
    qInfo("scale %.2f on a screen of %dx%d logical pixels, %.0f dpi",
          QGuiApplication::primaryScreen()->devicePixelRatio(),
          QGuiApplication::primaryScreen()->geometry().width(),
          QGuiApplication::primaryScreen()->geometry().height(),
          QGuiApplication::primaryScreen()->logicalDotsPerInch());
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Tahoma"));
    // The rich texts' face.
    QCOMPARE(QFontInfo(QFont(QStringLiteral("MS Shell Dlg 2"))).family(), QStringLiteral("Tahoma"));
    for (const QString &family : QFontDatabase::families())
        QVERIFY2(!family.contains(QLatin1String("DejaVu")), qPrintable(family));
}

void TestWindowsDisplay::everyWindowFitsTheScreen_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::newRow("consent") << Setup([](MyLogger *) { return new ConsentForm; });
    for (int step = 0; step < 6; ++step) {
        QTest::addRow("tutorial-%d", step) << Setup([step](MyLogger *log) {
            auto *tutorial =
                new TutorialDialog(log, SelectionMethod::Box, MovementMethod::Formation);
            while (tutorial->step() < step && tutorial->currentPage()) {
                tutorial->enableNext();
                tutorial->nextTutorialStep();
            }
            return tutorial;
        });
    }
    QTest::newRow("test") << Setup([](MyLogger *log) {
        return new GroupMethodTester(log, QStringLiteral("rooms.png"), SelectionMethod::Click,
                                     MovementMethod::Translation);
    });
    QTest::newRow("survey") << Setup([](MyLogger *log) { return new SurveyForm(log); });
    QTest::newRow("upload") << Setup([](MyLogger *log) { return new LogDataSubmissionForm(log); });
}

void TestWindowsDisplay::everyWindowFitsTheScreen()
{
    QFETCH(Setup, setup);
    MyLogger log{QString()};
    std::unique_ptr<QWidget> window(setup(&log));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTest::qWait(200);
    const QRect room = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    QVERIFY2(room.contains(frame),
             qPrintable(QStringLiteral("the window %1,%2 %3x%4 is not inside the room %5,%6 %7x%8")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(room.x())
                            .arg(room.y())
                            .arg(room.width())
                            .arg(room.height())));
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (!button->isVisible())
            continue;
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY2(room.contains(onScreen), qPrintable(button->objectName()));
    }
    const QString clipped = TextFit::clippedText(window.get());
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget) ||
            qobject_cast<QTextEdit *>(widget))
            QVERIFY2(QFontInfo(widget->font()).family() == QLatin1String("Tahoma"),
                     qPrintable(widget->objectName() + QLatin1String(" is drawn in ") +
                                QFontInfo(widget->font()).family()));
    }
    keepPicture(QString::fromLatin1(QTest::currentDataTag()));
    window->close();
    log.removeFile();
}

void TestWindowsDisplay::clickOnARobotSelectsIt()
{
    MyLogger log{QString()};
    GroupMethodTester tester(&log, QStringLiteral("simple.png"), SelectionMethod::Click,
                             MovementMethod::Formation);
    tester.show();
    tester.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&tester));
    QTRY_VERIFY(!tester.arena()->robots().isEmpty());
    ArenaRobot *robot = tester.arena()->robots().first();
    auto *view = tester.findChild<QGraphicsView *>(QStringLiteral("arenaView"));
    QVERIFY(view);
    const QPoint logical = view->viewport()->mapToGlobal(view->mapFromScene(robot->scenePos()));
    // Qt's logical pixels to the display's: the screen's origin stays, the
    // distance from it scales.
    QScreen *screen = tester.screen();
    const qreal ratio = tester.windowHandle()->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    const QPoint pixel = origin + (logical - origin) * ratio;
    clickOnScreen(pixel);
    QTRY_VERIFY2(tester.arena()->selectedRobots().contains(robot),
                 qPrintable(QStringLiteral("clicked at %1,%2 (logical %3,%4, ratio %5)")
                                .arg(pixel.x())
                                .arg(pixel.y())
                                .arg(logical.x())
                                .arg(logical.y())
                                .arg(ratio)));
    keepPicture(QStringLiteral("robot-selected"));
    tester.close();
    log.removeFile();
}

// As the program's main() does: the windows fitted to the display before the
// application starts, Windows' font substitutes known once it has.
int main(int argc, char *argv[])
{
    DisplayFit::fitBeforeApplication();
    QApplication application(argc, argv);
    WindowsFontSubstitutes::install();
    TestWindowsDisplay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowsdisplay.moc"
