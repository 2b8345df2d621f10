// Guards the whole study as a participant goes through it: every window of a
// real run answered with clicks, every arena played with the mouse, and the
// log stored by the real study server exactly as the program showed it.
#include "app/studyrun.h"
#include "app/uninstallerlauncher.h"
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/studyconditions.h"
#include "base/mylogger.h"
#include "base/studylogreader.h"
#include "base/studyrandom.h"
#include "forms/groupmethodtester.h"
#include "participant/scriptedparticipant.h"
#include "participant/viewmouse.h"
#include "support/modalanswerer.h"
#include "support/stdoutcapture.h"
#include "support/studyserver.h"
#include "support/tempdiroverride.h"
#include "tutorial/tutorialdialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

using Clock = ViewMouse::Clock;
using Event = StudyLogReader::Event;

class RecordingLauncher : public UninstallerLauncher
{
public:
    void launch(const QString &commandLine) override { commands << commandLine; }
    QStringList commands;
};

// What one arena of a log amounts to, input aside.
struct ArenaOutline
{
    int robots = 0;
    QList<int> eventsLeft; // of each counted group created, in order
    int achieved = 0;
    bool commanded = false;      // some robot was sent somewhere
    bool groupCommanded = false; // some group went with one command
};

QString describe(const ArenaOutline &arena)
{
    QStringList parts{QStringLiteral("robots %1").arg(arena.robots)};
    if (!arena.eventsLeft.isEmpty()) {
        QStringList left;
        for (int count : arena.eventsLeft)
            left << QString::number(count);
        parts << QStringLiteral("groups left %1").arg(left.join(QLatin1Char(' ')));
    }
    if (arena.achieved)
        parts << QStringLiteral("achieved %1").arg(arena.achieved);
    if (arena.commanded)
        parts << QStringLiteral("commanded");
    return parts.join(QStringLiteral(", "));
}

QStringList describe(const QList<ArenaOutline> &arenas)
{
    QStringList outline;
    for (const ArenaOutline &arena : arenas)
        outline << describe(arena);
    return outline;
}

// The arenas of a stretch of the log, each from its start line on. Fails on
// any line that does not belong to an arena, on a robot out of turn, on an
// achieved group that the arena never created or already reported, and on
// more groups on the map at once than allowed.
QList<ArenaOutline> outlineArenas(const QList<Event> &events, int mostOnMap, QString *problem)
{
    QList<ArenaOutline> arenas;
    QList<QPointF> open; // anchors of the current arena's groups on the map
    for (const Event &event : events) {
        if (event.kind == StudyLogReader::ArenaStarted) {
            arenas << ArenaOutline();
            open.clear();
            continue;
        }
        if (arenas.isEmpty()) {
            *problem =
                QStringLiteral("line %1 before any arena: %2").arg(event.line).arg(event.text);
            return {};
        }
        ArenaOutline &arena = arenas.last();
        switch (event.kind) {
        case StudyLogReader::RobotCreated:
            if (event.robots != QStringList{QString::number(arena.robots)}) {
                *problem =
                    QStringLiteral("line %1 out of turn: %2").arg(event.line).arg(event.text);
                return {};
            }
            ++arena.robots;
            break;
        case StudyLogReader::TargetGroupCreated:
            arena.eventsLeft << event.value;
            open << event.points.first();
            if (open.size() > mostOnMap) {
                *problem = QStringLiteral("line %1: %2 groups on the map")
                               .arg(event.line)
                               .arg(open.size());
                return {};
            }
            break;
        case StudyLogReader::TargetGroupAchieved:
            if (!open.removeOne(event.position)) {
                *problem = QStringLiteral("line %1 achieves a group not on the map: %2")
                               .arg(event.line)
                               .arg(event.text);
                return {};
            }
            ++arena.achieved;
            break;
        case StudyLogReader::RobotMoveCommand:
            arena.commanded = true;
            break;
        case StudyLogReader::GroupMoveCommand:
            arena.commanded = arena.groupCommanded = true;
            break;
        case StudyLogReader::LeftMouseDown:
        case StudyLogReader::RightMouseDown:
        case StudyLogReader::LeftMouseRelease:
        case StudyLogReader::SelectionChanged:
            break;
        default:
            *problem =
                QStringLiteral("line %1 inside an arena: %2").arg(event.line).arg(event.text);
            return {};
        }
    }
    return arenas;
}

// The point a click on a radio button aims at: its round indicator, the one
// part of a button without a label that takes the click.
QPoint indicatorOf(QRadioButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    return button->style()
        ->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button)
        .center();
}

// One row of the test: a run's time of day, the map and methods it draws,
// and how it runs.
struct Row
{
    QTime timeOfDay;
    QString map;
    int selectionMethod = 0;
    int movementMethod = 0;
    bool realTimers = false;
    bool pictures = false; // of every window, for review
};

QString runName(const Row &row)
{
    return QStringLiteral("%1-selection%2-movement%3")
        .arg(row.map.section('.', 0, 0))
        .arg(row.selectionMethod)
        .arg(row.movementMethod);
}

QString picturesFor(const Row &row)
{
    return QStringLiteral("%1/%2%3").arg(QStringLiteral(VELTRANO_RENDER_DIR), runName(row),
                                         row.realTimers ? QStringLiteral("-real") : QString());
}

// Answers that differ from row to row and question to question.
QList<int> answersFor(const Row &row)
{
    QList<int> answers;
    const int hour = row.timeOfDay.hour();
    for (int question = 1; question <= 5; ++question)
        answers << (hour * 3 + question * 2) % 7 + 1;
    return answers;
}

// A stepped run's log, times included, is the same on every run of the same
// input. The recorded logs guard that changes to how the program is built
// inside leave what it writes alone; VELTRANO_RECORD_LOGS=1 records them anew
// after a change that is meant to alter the log.
void compareWithRecording(const Row &row, const QString &log)
{
    QFile file(
        QStringLiteral("%1/%2.log").arg(QStringLiteral(VELTRANO_RECORDED_DIR), runName(row)));
    if (qEnvironmentVariableIntValue("VELTRANO_RECORD_LOGS")) {
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.fileName()));
        file.write(log.toUtf8());
        qInfo("recorded %s", qPrintable(file.fileName()));
        return;
    }
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QStringList recorded = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QStringList written = log.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < qMin(recorded.size(), written.size()); ++i)
        QVERIFY2(
            written[i] == recorded[i],
            qPrintable(QStringLiteral("line %1 differs from %2:\n  written:  %3\n  recorded: %4")
                           .arg(i + 1)
                           .arg(file.fileName(), written[i], recorded[i])));
    QCOMPARE(written.size(), recorded.size());
}

// A run on real timers writes another log every time; one of them is kept
// as the report's example of such a run (VELTRANO_RECORD_LOGS=1 keeps a new
// one).
void keepRealTimerRun(const Row &row, const QString &log)
{
    if (!qEnvironmentVariableIntValue("VELTRANO_RECORD_LOGS"))
        return;
    QFile file(QStringLiteral("%1/%2-real.log")
                   .arg(QStringLiteral(VELTRANO_REAL_TIMER_DIR), runName(row)));
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.fileName()));
    file.write(log.toUtf8());
    qInfo("recorded %s", qPrintable(file.fileName()));
}

// One participant going through the study from consent to the closing
// message with the mouse alone, keeping what the windows showed. Pictures go
// to the given directory: of every window as it was seen when asked for, and
// always of the window where the participant got stuck.
class Participant
{
public:
    Participant(Clock clock, const QList<int> &answers, const QString &pictureDir, bool everyWindow)
        : clock(clock), answers(answers), pictureDir(pictureDir), everyWindow(everyWindow)
    {
        QDir(pictureDir).removeRecursively();
    }

    void expectAll(ModalAnswerer &answerer, StudyRun &run)
    {
        answerer.expect(QStringLiteral("ConsentForm"), [this](QWidget *w) { consent(w); });
        answerer.expect(QStringLiteral("TutorialDialog"), [this](QWidget *w) { tutorial(w); });
        answerer.expect(QStringLiteral("GroupMethodTester"), [this](QWidget *w) { test(w); });
        answerer.expect(QStringLiteral("SurveyForm"), [this](QWidget *w) { survey(w); });
        answerer.expect(QStringLiteral("LogDataSubmissionForm"),
                        [this, &run](QWidget *w) { upload(w, run); });
        answerer.expect(QStringLiteral("QMessageBox"), [this](QWidget *w) { closing(w); });
    }

    // The time of a stepped run: what the participant has stepped its arenas
    // by so far.
    qint64 steppedTime = 0;
    QString failure;
    QString shownLog;
    QString logFile;
    bool logFileWasThere = false;
    QStringList timings;

private:
    bool fail(QWidget *window, const QString &why)
    {
        if (failure.isEmpty()) {
            failure = why;
            save(window, QStringLiteral("stuck"));
        }
        // The rest of the run is only clicked through, so that it ends.
        window->close();
        return false;
    }

    void save(QWidget *window, const QString &name)
    {
        QDir().mkpath(pictureDir);
        window->grab().save(QDir(pictureDir).filePath(name + QStringLiteral(".png")));
    }

    void picture(QWidget *window, const QString &name)
    {
        if (everyWindow)
            save(window, name);
    }

    void lap(const char *window)
    {
        timings << QStringLiteral("%1 %2 ms").arg(QLatin1String(window)).arg(watch.restart());
    }

    ScriptedParticipant playIn(QGraphicsView *view)
    {
        ScriptedParticipant participant(view, clock);
        participant.mouse().setSteppedTime(&steppedTime);
        return participant;
    }

    // Waits as the participant would for something the arena does on its
    // next ticks.
    static bool waitFor(ViewMouse &mouse, const std::function<bool()> &done)
    {
        for (int waited = 0; waited < 3000 && !done(); waited += ArenaScene::TickInterval)
            mouse.wait(ArenaScene::TickInterval);
        return done();
    }

    void consent(QWidget *window)
    {
        watch.start();
        picture(window, QStringLiteral("consent"));
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("YesIncludeButton")),
                          Qt::LeftButton);
        lap("consent");
    }

    bool next(TutorialDialog *dialog, int expectedStep)
    {
        auto *button = dialog->findChild<QPushButton *>(QStringLiteral("pushButton"));
        if (!button->isEnabled())
            return fail(
                dialog,
                QStringLiteral("tutorial step %1: the button is disabled").arg(dialog->step()));
        QTest::mouseClick(button, Qt::LeftButton);
        if (expectedStep > 6)
            return dialog->isHidden() ||
                   fail(dialog, QStringLiteral("the last click left the tutorial open"));
        if (dialog->step() != expectedStep)
            return fail(dialog, QStringLiteral("the click went to step %1, not %2")
                                    .arg(dialog->step())
                                    .arg(expectedStep));
        return true;
    }

    QGraphicsView *pageView(TutorialDialog *dialog, const char *name)
    {
        return dialog->currentPage()->findChild<QGraphicsView *>(QLatin1String(name));
    }

    bool completeTasks(TutorialDialog *dialog, const QString &name)
    {
        auto *button = dialog->findChild<QPushButton *>(QStringLiteral("pushButton"));
        ScriptedParticipant participant = playIn(pageView(dialog, "agentView"));
        picture(dialog, name);
        if (button->isEnabled())
            return fail(dialog, name + QStringLiteral(": the button is enabled before the tasks"));
        if (!participant.achieveAll())
            return fail(dialog, name + QStringLiteral(": ") + participant.failure());
        if (!waitFor(participant.mouse(), [button] { return button->isEnabled(); }))
            return fail(dialog, name + QStringLiteral(": the tasks are done, the button is not"));
        picture(dialog, name + QStringLiteral("-done"));
        return true;
    }

    void tutorial(QWidget *window)
    {
        auto *dialog = qobject_cast<TutorialDialog *>(window);
        picture(dialog, QStringLiteral("tutorial-1-introduction"));
        if (!next(dialog, 2))
            return;

        {
            ScriptedParticipant participant = playIn(pageView(dialog, "oneAgentView"));
            ArenaRobot *agent = participant.arena()->robots().first();
            const QPointF there = participant.mouse().landingPoint(QPointF(700, -500));
            if (!participant.send(agent, there) || !participant.mouse().waitUntilStopped())
                return void(
                    fail(dialog, QStringLiteral("moving agents: ") + participant.failure()));
            if (agent->pos() != there)
                return void(
                    fail(dialog, QStringLiteral("moving agents: the agent did not arrive")));
            picture(dialog, QStringLiteral("tutorial-2-moving-agents"));
        }
        if (!next(dialog, 3) ||
            !completeTasks(dialog, QStringLiteral("tutorial-3-completing-tasks")) ||
            !next(dialog, 4))
            return;

        {
            ScriptedParticipant participant = playIn(pageView(dialog, "agentView"));
            const QList<ArenaRobot *> agents = participant.arena()->robots();
            if (!participant.selectOnly(agents))
                return void(
                    fail(dialog, QStringLiteral("multiple agents: ") + participant.failure()));
            participant.command(participant.mouse().landingPoint(QPointF(-600, 700)));
            if (!participant.mouse().waitUntilStopped() || !participant.deselect())
                return void(
                    fail(dialog, QStringLiteral("multiple agents: ") + participant.failure()));
            picture(dialog, QStringLiteral("tutorial-4-moving-multiple-agents"));
        }
        if (!next(dialog, 5) ||
            !completeTasks(dialog, QStringLiteral("tutorial-5-completing-complex-tasks")) ||
            !next(dialog, 6))
            return;

        {
            ScriptedParticipant participant = playIn(pageView(dialog, "agentView"));
            picture(dialog, QStringLiteral("tutorial-6-practice"));
            if (!participant.achieve(participant.arena()->targets().first()))
                return void(fail(dialog, QStringLiteral("practice: ") + participant.failure()));
            // The replacement appears on the tick that removes the group.
            picture(dialog, QStringLiteral("tutorial-6-practice-one-done"));
        }
        auto *button = dialog->findChild<QPushButton *>(QStringLiteral("pushButton"));
        if (button->text() != QLatin1String("Start the Test >"))
            return void(
                fail(dialog, QStringLiteral("practice: the button reads ") + button->text()));
        next(dialog, 7);
        lap("tutorial");
    }

    void test(QWidget *window)
    {
        auto *tester = qobject_cast<GroupMethodTester *>(window);
        if (!failure.isEmpty())
            return void(tester->close());
        auto *counter = tester->findChild<QLabel *>(QStringLiteral("eventsLeftNumber"));
        picture(tester, QStringLiteral("test-start"));
        if (counter->text() != QLatin1String("8"))
            return void(
                fail(tester, QStringLiteral("the test starts with %1 left").arg(counter->text())));
        ScriptedParticipant participant =
            playIn(tester->findChild<QGraphicsView *>(QStringLiteral("arenaView")));
        // All but the last group, for a picture of the test nearly done.
        if (!participant.achieveAll(9))
            return void(fail(tester, QStringLiteral("test: ") + participant.failure()));
        picture(tester, QStringLiteral("test-last-group"));
        if (!participant.achieveAll())
            return void(fail(tester, QStringLiteral("test: ") + participant.failure()));
        if (!waitFor(participant.mouse(), [tester] { return tester->isHidden(); }))
            return void(fail(tester, QStringLiteral("test: all done, the window stays")));
        lap("test");
    }

    void survey(QWidget *window)
    {
        auto *button = window->findChild<QPushButton *>(QStringLiteral("pushButton"));
        picture(window, QStringLiteral("survey-0-introduction"));
        QTest::mouseClick(button, Qt::LeftButton);
        for (int question = 1; question <= answers.size(); ++question) {
            if (window->isHidden())
                return void(fail(
                    window, QStringLiteral("the survey closed before question %1").arg(question)));
            auto *choice = window->findChild<QRadioButton *>(
                QStringLiteral("Choice%1").arg(answers[question - 1]));
            QTest::mouseClick(choice, Qt::LeftButton, Qt::NoModifier, indicatorOf(choice));
            if (!choice->isChecked())
                return void(fail(window, QStringLiteral("question %1: the click on %2 missed")
                                             .arg(question)
                                             .arg(choice->objectName())));
            picture(window, QStringLiteral("survey-%1").arg(question));
            QTest::mouseClick(button, Qt::LeftButton);
        }
        if (!window->isHidden())
            fail(window, QStringLiteral("the survey stays open after its last answer"));
        lap("survey");
    }

    void upload(QWidget *window, StudyRun &run)
    {
        shownLog = window->findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText();
        logFile = run.log()->fileName();
        logFileWasThere = QFile::exists(logFile);
        picture(window, QStringLiteral("upload"));
        if (!failure.isEmpty()) {
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pushButton")),
                              Qt::LeftButton);
            return;
        }
        auto *submit = window->findChild<QPushButton *>(QStringLiteral("pushButton_2"));
        QTest::mouseClick(submit, Qt::LeftButton);
        if (!QTest::qWaitFor([window] { return window->isHidden(); }, 20000))
            return void(
                fail(window, QStringLiteral("the upload did not finish: ") + submit->text()));
        lap("upload");
    }

    void closing(QWidget *window)
    {
        picture(window, QStringLiteral("closing"));
        ModalAnswerer::clickMessageBoxButton(QMessageBox::No)(window);
    }

    Clock clock;
    QList<int> answers;
    QString pictureDir;
    bool everyWindow;
    QElapsedTimer watch;
};

QStringList textsOf(const QList<Event> &events)
{
    QStringList texts;
    for (const Event &event : events)
        texts << event.text;
    return texts;
}

// The log as the participant saw it: clean, started at the run's time of
// day, and in order of time. A stepped run's log is the recorded one.
void readShownLog(const Row &row, const QString &log, qint64 runTime, QList<Event> *events)
{
    const StudyLogReader reader = StudyLogReader::read(log);
    for (const StudyLogReader::Problem &problem : reader.problems())
        qWarning("line %d: %s (%s)", problem.line, qPrintable(problem.text),
                 qPrintable(problem.reason));
    QVERIFY(reader.isClean());
    QCOMPARE(reader.startTime(), row.timeOfDay);
    *events = reader.events();
    const QList<Event> &read = *events;
    // Times count from the log's start, within the run.
    if (row.realTimers) {
        QVERIFY(read.last().milliseconds <= runTime);
        keepRealTimerRun(row, log);
    } else {
        compareWithRecording(row, log);
    }
    for (qsizetype i = 1; i < read.size(); ++i)
        QVERIFY2(read[i].milliseconds >= read[i - 1].milliseconds,
                 qPrintable(QStringLiteral("line %1 goes back in time").arg(read[i].line)));
}

const char TesterClosing[] = "Arena complete, Group Method Tester window closing.";

// A run's log after its conditions: the tutorial and the test, each without
// the line that concludes it, and all that follows the test.
struct RunParts
{
    QList<Event> tutorial;
    QList<Event> test;
    QList<Event> survey;
};

// The run in its order: conditions, tutorial, test, survey, each part
// concluded once.
void checkRunOrder(const QList<Event> &events, const Row &row, RunParts *parts)
{
    const QStringList texts = textsOf(events);
    QCOMPARE(texts.mid(0, 3),
             (QStringList{"Chose map type " + row.map,
                          QString("Chose movement method %1").arg(row.movementMethod),
                          QString("Chose selection method %1").arg(row.selectionMethod)}));
    const qsizetype tutorialEnd = texts.indexOf(QStringLiteral("Tutorial is concluded."));
    const qsizetype testEnd = texts.indexOf(QStringLiteral("Test is concluded."));
    QVERIFY(tutorialEnd > 3 && testEnd > tutorialEnd);
    QCOMPARE(texts.count(QStringLiteral("Tutorial is concluded.")), 1);
    QCOMPARE(texts.count(QStringLiteral("Test is concluded.")), 1);
    QCOMPARE(texts.count(QLatin1String(TesterClosing)), 1);
    parts->tutorial = events.mid(3, tutorialEnd - 3);
    parts->test = events.mid(tutorialEnd + 1, testEnd - tutorialEnd - 1);
    parts->survey = events.mid(testEnd + 1);
}

void checkTutorialOutline(const QList<Event> &events)
{
    QString problem;
    const QList<ArenaOutline> tutorial = outlineArenas(events, 4, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Intro pictures, moving, simple tasks, multiple agents, four task
    // pictures, complex tasks, practice.
    QCOMPARE(describe(tutorial),
             (QStringList{
                 "robots 1",
                 "robots 4",
                 "robots 0",
                 "robots 1, commanded",
                 "robots 1, groups left 2 1 0, achieved 3, commanded",
                 "robots 4, commanded",
                 "robots 0",
                 "robots 0",
                 "robots 0",
                 "robots 0",
                 "robots 4, groups left 3 2 1 0, achieved 4, commanded",
                 "robots 4, groups left 99999 99998 99997 99996 99995, achieved 1, commanded",
             }));
    QVERIFY(tutorial[5].groupCommanded);
}

// The test: its arena set up before the window shows, then ten groups,
// three at a time, and the window closing on the last.
void checkTestOutline(const QList<Event> &events)
{
    const QStringList texts = textsOf(events);
    QVERIFY(texts.size() > 9);
    QCOMPARE(texts.mid(0, 5),
             (QStringList{"ArenaScene Started", "Created Robot Name 0", "Created Robot Name 1",
                          "Created Robot Name 2", "Created Robot Name 3"}));
    for (int i = 0; i < 3; ++i)
        QVERIFY2(texts[5 + i].endsWith(QString(" %1 events left").arg(9 - i)),
                 qPrintable(texts[5 + i]));
    QCOMPARE(texts[8], QStringLiteral("ArenaScene Setup, execing sim.."));
    QCOMPARE(texts.last(), QLatin1String(TesterClosing));
    QList<Event> arena = events.first(events.size() - 1);
    arena.removeAt(8);
    QString problem;
    const QList<ArenaOutline> test = outlineArenas(arena, 3, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(describe(test),
             QStringList{"robots 4, groups left 9 8 7 6 5 4 3 2 1 0, achieved 10, commanded"});
    QCOMPARE(arena.last().kind, StudyLogReader::TargetGroupAchieved);
}

// The survey's six answers as clicked, and nothing after the survey.
void checkSurveyLines(const QList<Event> &events, const QList<int> &answers)
{
    QStringList survey{"Survey: Question 0 answer: 0"};
    for (int question = 1; question <= 5; ++question)
        survey
            << QString("Survey: Question %1 answer: %2").arg(question).arg(answers[question - 1]);
    survey << "Survey is concluded.";
    QCOMPARE(textsOf(events), survey);
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void participantGoesThroughTheWholeStudy_data();
    void participantGoesThroughTheWholeStudy();

private:
    void runStudy(const Row &row, Participant &participant);
    void checkStoredLog(const Participant &participant, qsizetype storedBefore);

    QTemporaryDir tempDir;
    std::unique_ptr<TempDirOverride> tempOverride;
    StudyServer server;
    // Keeps the selection's diagnostic lines out of the test's output.
    std::unique_ptr<StdoutCapture> quiet;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(tempDir.isValid());
    // The run's log file goes here, so its removal can be seen.
    tempOverride = std::make_unique<TempDirOverride>(tempDir.path());
    QVERIFY2(server.start(), qPrintable(server.output()));
}

void TestEndToEnd::init()
{
    quiet = std::make_unique<StdoutCapture>(StdoutCapture::selectionDiagnostics());
}

void TestEndToEnd::cleanup()
{
    quiet.reset();
}

void TestEndToEnd::participantGoesThroughTheWholeStudy_data()
{
    QTest::addColumn<QTime>("timeOfDay");
    QTest::addColumn<QString>("map");
    QTest::addColumn<int>("selectionMethod");
    QTest::addColumn<int>("movementMethod");
    QTest::addColumn<bool>("realTimers");
    QTest::addColumn<bool>("pictures"); // of every window, for review

    // Times of day whose seeds draw each map and pair of methods.
    const Row rows[] = {
        {QTime(8, 12, 31, 415), "simple.png", 1, 1, true, true},
        {QTime(8, 12, 31, 415), "simple.png", 1, 1, false, false},
        {QTime(9, 26, 56, 472), "simple.png", 1, 2, false, false},
        {QTime(10, 41, 21, 762), "simple.png", 2, 1, false, false},
        {QTime(11, 3, 38, 463), "simple.png", 2, 2, false, false},
        {QTime(12, 33, 8, 327), "cavesq.png", 1, 1, false, false},
        {QTime(13, 50, 33, 974), "cavesq.png", 1, 2, false, false},
        {QTime(14, 19, 11, 697), "cavesq.png", 2, 1, false, false},
        {QTime(15, 46, 39, 938), "cavesq.png", 2, 2, false, false},
        {QTime(16, 7, 55, 527), "rooms.png", 1, 1, false, false},
        {QTime(17, 20, 10, 374), "rooms.png", 1, 2, false, false},
        {QTime(18, 44, 59, 235), "rooms.png", 2, 1, false, false},
        {QTime(19, 8, 22, 601), "rooms.png", 2, 2, false, true},
    };
    for (const Row &row : rows)
        QTest::addRow("%s, selection %d, movement %d%s", qPrintable(row.map), row.selectionMethod,
                      row.movementMethod, row.realTimers ? ", real timers" : "")
            << row.timeOfDay << row.map << row.selectionMethod << row.movementMethod
            << row.realTimers << row.pictures;
}

void TestEndToEnd::participantGoesThroughTheWholeStudy()
{
    QFETCH(QTime, timeOfDay);
    QFETCH(QString, map);
    QFETCH(int, selectionMethod);
    QFETCH(int, movementMethod);
    QFETCH(bool, realTimers);
    QFETCH(bool, pictures);
    const Row row{timeOfDay, map, selectionMethod, movementMethod, realTimers, pictures};

    // The row's time of day draws the row's conditions.
    StudyRandom::seed(quint32(QTime(0, 0).msecsTo(timeOfDay)));
    const StudyConditions drawn = StudyConditions::draw();
    QCOMPARE(drawn.mapName, map);
    QCOMPARE(int(drawn.selectionMethod), selectionMethod);
    QCOMPARE(int(drawn.movementMethod), movementMethod);

    bool ok = false;
    const qsizetype storedBefore = server.storedLogs(&ok).size();
    QVERIFY(ok);
    const QList<int> answers = answersFor(row);
    Participant participant(realTimers ? Clock::Real : Clock::Stepped, answers, picturesFor(row),
                            pictures);
    QElapsedTimer runTime;
    runTime.start();
    runStudy(row, participant);
    if (QTest::currentTestFailed())
        return;
    checkStoredLog(participant, storedBefore);
    if (QTest::currentTestFailed())
        return;

    QList<Event> events;
    readShownLog(row, participant.shownLog, runTime.elapsed(), &events);
    if (QTest::currentTestFailed())
        return;
    RunParts parts;
    checkRunOrder(events, row, &parts);
    if (QTest::currentTestFailed())
        return;
    checkTutorialOutline(parts.tutorial);
    checkTestOutline(parts.test);
    checkSurveyLines(parts.survey, answers);
}

// The whole study with the participant answering every window, as far as
// the participant got.
void TestEndToEnd::runStudy(const Row &row, Participant &participant)
{
    RecordingLauncher launcher;
    StudyRun::Settings settings;
    settings.launcher = &launcher;
    settings.clock = [timeOfDay = row.timeOfDay] { return timeOfDay; };
    settings.uploadUrl = server.uploadUrl();
    if (!row.realTimers)
        settings.logTimeSource = [&participant] { return participant.steppedTime; };
    StudyRun run(settings);
    ModalAnswerer answerer;
    participant.expectAll(answerer, run);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(run.exec(), 0);
    qInfo("%lld ms: %s", clock.elapsed(),
          qPrintable(participant.timings.join(QStringLiteral(", "))));
    if (!participant.failure.isEmpty()) {
        // Where the participant got stuck, for whoever reads the failure.
        const QStringList lines = participant.shownLog.split(QLatin1Char('\n'));
        qWarning("%s", qPrintable(lines.mid(qMax(0, int(lines.size()) - 60)).join('\n')));
    }
    QVERIFY2(participant.failure.isEmpty(), qPrintable(participant.failure));
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(launcher.commands.isEmpty());
}

// The server holds what the participant saw, byte for byte.
void TestEndToEnd::checkStoredLog(const Participant &participant, qsizetype storedBefore)
{
    bool ok = false;
    const QList<StudyServer::StoredLog> stored = server.storedLogs(&ok);
    QVERIFY(ok);
    QCOMPARE(stored.size(), storedBefore + 1);
    QCOMPARE(stored.last().text, participant.shownLog.toUtf8());
    // Safe on the server, the log leaves the participant's computer.
    QVERIFY(participant.logFileWasThere);
    QVERIFY(!QFile::exists(participant.logFile));
    QVERIFY(
        QDir(tempDir.path()).entryList({QStringLiteral("veltrano-log-*")}, QDir::Files).isEmpty());
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
