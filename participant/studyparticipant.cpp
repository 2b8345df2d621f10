/*
 * Answers each window of a study run as it opens, driven by a 20 ms poll of the active modal
 * widget. The poll hands each expected window, in the order of Windows, to one handler. Handlers
 * click buttons with synthetic mouse events and play arenas through ScriptedParticipant. Every
 * arena, and the run's log through attach(), shares the one stepped counter steppedMs, so play
 * advances only when the participant waits. The first failure is kept, and later windows are
 * closed or declined so the run still ends. A step observer records each group that disappears
 * from an arena as an achievement.
 */
#include "studyparticipant.h"

#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/goaltarget.h"
#include "base/mylogger.h"
#include "forms/groupmethodtester.h"
#include "forms/logdatasubmissionform.h"
#include "forms/logupload.h"
#include "participant/playstyle.h"
#include "participant/scriptedparticipant.h"
#include "tutorial/tutorialdialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QThread>

#include <iterator>

namespace {

// The windows of a run in the order they open.
const char *const Windows[] = {"ConsentForm", "TutorialDialog",        "GroupMethodTester",
                               "SurveyForm",  "LogDataSubmissionForm", "QMessageBox"};

// A left click on the widget as the window system delivers it.
void clickWidget(QWidget *widget, const QPoint &at)
{
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    // The press carries LeftButton in its button state and the release carries NoButton, matching
    // what a real click reports once the button is up.
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void clickWidget(QWidget *widget)
{
    clickWidget(widget, widget->rect().center());
}

// The point a click on a radio button aims at: its round indicator, the one
// part of a button without a label that takes the click.
QPoint indicatorOf(QRadioButton *button)
{
    // The option is filled from the button itself, so the style returns the indicator rectangle
    // for this button's size, font and state.
    QStyleOptionButton option;
    option.initFrom(button);
    return button->style()
        ->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button)
        .center();
}

// Real time with the event loop running, until the condition holds.
bool waitInEventLoop(const std::function<bool()> &done, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    // Events are served for at most 20 ms per pass. DeferredDelete is sent separately because
    // processEvents alone leaves deleteLater() deletions pending, and closed windows would then
    // linger.
    while (!done() && waited.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    // Checks once more after the loop, so a condition met during the last slice still counts as
    // success.
    return done();
}

} // namespace

StudyParticipant::StudyParticipant(PlayStyle *style, const QList<int> &answers, Delivery delivery)
    : playStyle(style), surveyAnswers(answers), chosenDelivery(delivery)
{
    pollTimer.setInterval(20);
    connect(&pollTimer, &QTimer::timeout, this, &StudyParticipant::poll);
}

StudyParticipant::~StudyParticipant() = default;

void StudyParticipant::attach(StudyRun::Settings &settings)
{
    // The run's log reads the participant's stepped counter, so this object must outlive any use
    // of the settings' time source.
    settings.logTimeSource = [this] { return steppedMs; };
    pollTimer.start();
}

void StudyParticipant::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // busy blocks re-entry, because handlers spin the event loop and the timer can fire inside
    // them. A window already answered, one not yet visible, or one of an unexpected class is left
    // for a later poll.
    if (busy || !modal || modal == lastAnswered || !modal->isVisible() ||
        windowsAnswered == int(std::size(Windows)) || !modal->inherits(Windows[windowsAnswered]))
        return;
    busy = true;
    lastAnswered = modal;
    // The post-increment advances the count before the handler runs, so a failing handler still
    // moves the run on. Index 5, the closing message box, is the last and stops the poll.
    switch (windowsAnswered++) {
    case 0:
        consent(modal);
        break;
    case 1:
        tutorial(modal);
        break;
    case 2:
        test(modal);
        break;
    case 3:
        survey(modal);
        break;
    case 4:
        upload(modal);
        break;
    default:
        closing(modal);
        pollTimer.stop();
        break;
    }
    busy = false;
}

bool StudyParticipant::fail(QWidget *window, const QString &why)
{
    // Only the first reason is kept, because later failures are usually consequences of it.
    if (failureReason.isEmpty())
        failureReason = why;
    // The rest of the run is only clicked through, so that it ends.
    window->close();
    return false;
}

std::unique_ptr<ScriptedParticipant> StudyParticipant::playIn(QGraphicsView *view,
                                                              const QString &arena)
{
    // Pointing the mouse at steppedMs makes every wait in this arena add to the same clock the log
    // and the achievements use.
    auto player = std::make_unique<ScriptedParticipant>(view);
    player->setPlayStyle(playStyle);
    ViewMouse &mouse = player->mouse();
    mouse.setSteppedTime(&steppedMs);
    // Groups on the map as last seen, each by its anchor and the anchor's
    // place (an achieved group's anchor is deleted, and a new one may be
    // made at the same address).
    struct Seen
    {
        // The anchor's position is stored with its pointer, so an anchor created at a reused
        // address but another place does not count as the old group still standing.
        QList<std::pair<const GoalTarget *, QPointF>> groups;
        int achieved = 0;
    };
    // Shared, because the observer lambda keeps the record alive after this function returns, for
    // as long as the mouse holds the observer.
    auto seen = std::make_shared<Seen>();
    ArenaScene *scene = player->arena();
    const auto look = [scene] {
        QList<std::pair<const GoalTarget *, QPointF>> groups;
        for (const GoalTarget *anchor : scene->targets())
            groups.append({anchor, anchor->scenePos()});
        return groups;
    };
    seen->groups = look();
    // After each step, each group seen before but missing now is counted as achieved. For example,
    // if the groups were (A,p1),(B,p2) and only (B,p2) remains, one entry for p1 is added with the
    // next index and the current stepped time.
    mouse.setStepObserver([this, seen, look, arena] {
        const auto now = look();
        for (const auto &group : std::as_const(seen->groups)) {
            if (!now.contains(group))
                achievementsSeen.append({arena, seen->achieved++, group.second, steppedMs});
        }
        seen->groups = now;
    });
    return player;
}

void StudyParticipant::pause(int milliseconds)
{
    // Only the counter moves; no arena is stepped.
    steppedMs += milliseconds;
}

bool StudyParticipant::waitForArena(ScriptedParticipant &player, const std::function<bool()> &done)
{
    // Gives the arena up to 3000 ms of stepped time in tick-sized waits, then reports whether the
    // condition holds.
    for (int waited = 0; waited < 3000 && !done(); waited += ArenaScene::TickInterval)
        player.mouse().wait(ArenaScene::TickInterval);
    return done();
}

void StudyParticipant::consent(QWidget *window)
{
    clickWidget(window->findChild<QPushButton *>(QStringLiteral("YesIncludeButton")));
}

bool StudyParticipant::next(TutorialDialog *dialog, int expectedStep)
{
    auto *button = dialog->findChild<QPushButton *>(QStringLiteral("pushButton"));
    // A disabled button means the page's tasks were not accepted; clicking it would do nothing.
    if (!button->isEnabled())
        return fail(dialog,
                    QStringLiteral("tutorial step %1: the button is disabled").arg(dialog->step()));
    clickWidget(button);
    // Steps past 6 mean the click should have finished the tutorial, so the dialog must now be
    // hidden.
    if (expectedStep > 6)
        return dialog->isHidden() ||
               fail(dialog, QStringLiteral("the last click left the tutorial open"));
    if (dialog->step() != expectedStep)
        return fail(dialog, QStringLiteral("the click went to step %1, not %2")
                                .arg(dialog->step())
                                .arg(expectedStep));
    return true;
}

static QGraphicsView *pageView(TutorialDialog *dialog, const char *name)
{
    return dialog->currentPage()->findChild<QGraphicsView *>(QLatin1String(name));
}

bool StudyParticipant::completeTasks(TutorialDialog *dialog, const QString &arena)
{
    auto *button = dialog->findChild<QPushButton *>(QStringLiteral("pushButton"));
    const auto player = playIn(pageView(dialog, "agentView"), arena);
    if (!player->achieveAll())
        return fail(dialog, arena + QStringLiteral(": ") + player->failure());
    // The button can enable a step or more after the last group is achieved, so the arena keeps
    // running until it does.
    if (!waitForArena(*player, [button] { return button->isEnabled(); }))
        return fail(dialog, arena + QStringLiteral(": the tasks are done, the button is not"));
    return true;
}

void StudyParticipant::tutorial(QWidget *window)
{
    auto *dialog = qobject_cast<TutorialDialog *>(window);
    // Walks the pages in order: move one agent, tasks, select and move several agents, tasks,
    // practice, then the final click. Each player lives in its own block and is destroyed,
    // observer included, before the next page.
    if (!next(dialog, 2))
        return;
    {
        const auto player = playIn(pageView(dialog, "oneAgentView"), QStringLiteral("tutorial-2"));
        ArenaRobot *agent = player->arena()->robots().first();
        const QPointF from = agent->pos();
        // Aiming at the landing point keeps the target to where a click can actually land, after
        // any scrolling.
        const QPointF there = player->mouse().landingPoint(QPointF(700, -500));
        if (!player->send(agent, there) || !player->mouse().waitUntilStopped())
            return void(fail(dialog, QStringLiteral("moving agents: ") + player->failure()));
        // An exact comparison: any movement at all counts as success.
        if (agent->pos() == from)
            return void(fail(dialog, QStringLiteral("moving agents: the agent did not move")));
    }
    if (!next(dialog, 3) || !completeTasks(dialog, QStringLiteral("tutorial-3")) ||
        !next(dialog, 4))
        return;
    {
        const auto player = playIn(pageView(dialog, "agentView"), QStringLiteral("tutorial-4"));
        const QList<ArenaRobot *> agents = player->arena()->robots();
        if (!player->selectOnly(agents))
            return void(fail(dialog, QStringLiteral("multiple agents: ") + player->failure()));
        // Where the command landed does not matter here; only that the agents stop and the
        // deselect succeeds.
        player->command(player->mouse().landingPoint(QPointF(-600, 700)));
        if (!player->mouse().waitUntilStopped() || !player->deselect())
            return void(fail(dialog, QStringLiteral("multiple agents: ") + player->failure()));
    }
    if (!next(dialog, 5) || !completeTasks(dialog, QStringLiteral("tutorial-5")) ||
        !next(dialog, 6))
        return;
    {
        const auto player = playIn(pageView(dialog, "agentView"), QStringLiteral("tutorial-6"));
        if (!player->achieve(player->arena()->targets().first()))
            return void(fail(dialog, QStringLiteral("practice: ") + player->failure()));
    }
    next(dialog, 7);
}

void StudyParticipant::test(QWidget *window)
{
    auto *tester = qobject_cast<GroupMethodTester *>(window);
    // After an earlier failure the test is not played, only closed.
    if (!failureReason.isEmpty())
        return void(tester->close());
    const auto player = playIn(tester->findChild<QGraphicsView *>(QStringLiteral("arenaView")),
                               QStringLiteral("test"));
    // Read before play, so the methods are recorded even when play fails.
    testSelection = int(player->arena()->selectionMethod());
    testMovement = int(player->arena()->movementMethod());
    if (!player->achieveAll())
        return void(fail(tester, QStringLiteral("test: ") + player->failure()));
    if (!waitForArena(*player, [tester] { return tester->isHidden(); }))
        return void(fail(tester, QStringLiteral("test: all done, the window stays")));
}

void StudyParticipant::survey(QWidget *window)
{
    auto *button = window->findChild<QPushButton *>(QStringLiteral("pushButton"));
    // Reading the introduction, then each question.
    const auto think = [this](int times) {
        if (playStyle)
            for (int i = 0; i < times; ++i)
                pause(playStyle->decisionTime());
    };
    think(3);
    clickWidget(button);
    // Each answer names a radio button; an answer of 5 picks the child named "Choice5".
    for (int question = 1; question <= surveyAnswers.size(); ++question) {
        if (window->isHidden())
            return void(
                fail(window, QStringLiteral("the survey closed before question %1").arg(question)));
        auto *choice = window->findChild<QRadioButton *>(
            QStringLiteral("Choice%1").arg(surveyAnswers[question - 1]));
        think(2);
        clickWidget(choice, indicatorOf(choice));
        // A miss shows as the radio button left unchecked.
        if (!choice->isChecked())
            return void(fail(window, QStringLiteral("question %1: the click on %2 missed")
                                         .arg(question)
                                         .arg(choice->objectName())));
        think(1);
        clickWidget(button);
    }
    if (!window->isHidden())
        fail(window, QStringLiteral("the survey stays open after its last answer"));
}

void StudyParticipant::upload(QWidget *window)
{
    auto *form = qobject_cast<LogDataSubmissionForm *>(window);
    // Kept before any click, so the text is available whichever way the form is left.
    logAsShown = form->findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText();
    auto *decline = form->findChild<QPushButton *>(QStringLiteral("pushButton"));
    auto *submit = form->findChild<QPushButton *>(QStringLiteral("pushButton_2"));
    if (chosenDelivery == Delivery::Decline || !failureReason.isEmpty()) {
        clickWidget(decline);
        // A real-time wait, since the form runs on the event loop rather than on the stepped
        // clock.
        if (!waitInEventLoop([form] { return form->isHidden(); }, 70000))
            fail(form, QStringLiteral("the upload window stays open after the decline"));
        return;
    }
    bool answered = false;
    // The lambda captures the local answered by reference, so the connection is dropped at the end
    // of this function, before answered goes out of scope.
    const QMetaObject::Connection watch =
        connect(form->upload(), &LogUpload::finished, this,
                [this, &answered](LogUpload::Outcome outcome, const QString &reason) {
                    answered = true;
                    if (outcome != LogUpload::Outcome::Delivered)
                        lastUploadProblem = reason;
                });
    // As a participant would, a failed upload is tried again twice, a little
    // later each time.
    for (uploadTryCount = 1; uploadTryCount <= 3; ++uploadTryCount) {
        answered = false;
        lastUploadProblem.clear();
        clickWidget(submit);
        // Every exchange ends within a minute whatever the server does.
        waitInEventLoop([&] { return answered || form->isHidden(); }, 75000);
        if (form->isHidden())
            break;
        if (!answered)
            lastUploadProblem = QStringLiteral("no answer within 75 s");
        // Waits 1 s after the first try and 2 s after the second; no wait after the third.
        if (uploadTryCount < 3)
            waitInEventLoop([] { return false; }, 1000 * uploadTryCount);
    }
    disconnect(watch);
    // When all three tries run without the form closing, the loop leaves the count at 4; this
    // brings it back to 3.
    uploadTryCount = qMin(uploadTryCount, 3);
    uploadConfirmed = form->outcome() == LogDataSubmissionForm::Outcome::Uploaded;
    if (!uploadConfirmed) {
        if (lastUploadProblem.isEmpty())
            lastUploadProblem = QStringLiteral("the upload window closed without a receipt");
        // The log stays in its file; the window lets the participant go.
        if (!waitInEventLoop([form] { return !form->isSending(); }, 75000))
            lastUploadProblem += QStringLiteral("; still sending");
        form->reject();
    }
}

void StudyParticipant::closing(QWidget *window)
{
    auto *box = qobject_cast<QMessageBox *>(window);
    // The run ends by choosing No in the closing message.
    clickWidget(box->button(QMessageBox::No));
}
