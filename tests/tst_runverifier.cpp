// Guards the report's check of a log against its seed: every log the
// end-to-end test records verifies, and a log that was edited, cut short or
// mixed with another fails at the first line that does not follow.
#include "app/studyrun.h"
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/studyconditions.h"
#include "base/mylogger.h"
#include "base/studyrandom.h"
#include "report/runverifier.h"
#include "support/modalanswerer.h"
#include "support/recordedlogs.h"
#include "support/tempdiroverride.h"
#include "tutorial/tutorialdialog.h"

#include <QDir>
#include <QFile>
#include <QGraphicsSceneMouseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Checks that the run verifier accepts every recorded log and every log the program writes, and
// rejects an edited log at the right line with the right kind of problem. Logs are handled as
// lists of lines: linesOf and joined split and rebuild a log, and lineWith finds the line an edit
// touches. Each Edit takes a log, returns a changed copy and sets the 1-based number of the line
// where verification must first fail. Data slots build rows of file, edit and expected reason,
// integrity or stage, and each test slot applies its row's edit to a recorded log and compares
// what RunVerifier::verify returns. commandTexts drives a real arena to get the exact event texts
// it logs for a right click, and withCommand splices those texts into a recorded log.
QStringList linesOf(const QString &log)
{
    // A log whose every line ends in a line end splits into its lines plus one empty string after
    // the last; joined() puts that line end back, so joined(linesOf(log)) gives the log again.
    QStringList lines = log.split(QLatin1Char('\n'));
    lines.removeLast(); // after the last line end
    return lines;
}

// Rebuilds a log from lines, ending each one in a line end, the last included; a log cut off
// inside a line is made by appending text after this.
QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// 1-based number of the first line holding the text, from the given line on.
int lineWith(const QStringList &lines, const QString &text, int from = 1)
{
    // from is 1-based like the result, so the scan starts at index from - 1; with the default of 1
    // it reads from the first line.
    for (int i = from - 1; i < lines.size(); ++i) {
        if (lines[i].contains(text))
            return i + 1;
    }
    // A text missing from the log stops the whole test run at once, so an edit never silently
    // changes nothing and reports no line.
    qFatal("no line holds %s", qPrintable(text));
}

using Edit = std::function<QString(const QString &log, int *line)>;

// The event texts an arena writes for a right click at the point, with its
// robots selected in the order given: the press and the command.
QStringList commandTexts(MovementMethod method, const QList<QPoint> &robots,
                         const QList<int> &selected, const QPointF &click)
{
    // The arena logs into memory with a fixed start time, so its lines can be read back below; the
    // texts are copied out before the log is freed on return.
    const std::unique_ptr<MyLogger> log = MyLogger::inMemory(QTime(10, 0));
    ArenaScene arena(log.get(), 3500, QString(), SelectionMethod::Click, method, 0);
    arena.setManualClock(true);
    for (const QPoint &robot : robots)
        arena.addRobot(QStringLiteral("blue"), robot.x(), robot.y());
    // selected holds indices into robots(), e.g. {0, 1} with the square below selects the first
    // two robots added.
    for (int robot : selected)
        arena.robots()[robot]->setSelected(true);
    // Sending the right-button press straight to the scene makes the arena handle it as a right
    // click at click, with no view or window involved.
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(click);
    press.setButton(Qt::RightButton);
    press.setButtons(Qt::RightButton);
    QCoreApplication::sendEvent(&arena, &press);
    const QStringList lines = linesOf(log->contents());
    // The press is taken to have written exactly two lines, the right mouse down and then the
    // command, as the last lines of the log; withCommand relies on that order.
    QStringList texts = lines.mid(lines.size() - 2);
    for (QString &text : texts)
        text = text.section(QStringLiteral(" : "), 1);
    return texts;
}

// The log with the right click and command at the line holding the text
// replaced by the given event texts, their times kept.
QString withCommand(const QString &log, const QString &command, const QStringList &texts, int *line)
{
    QStringList lines = linesOf(log);
    *line = lineWith(lines, command);
    // Both replacement lines take the time of the recorded command line, not the arena's own
    // clock, so every other time in the log is left as recorded.
    const QString time = lines[*line - 1].section(QStringLiteral(" : "), 0, 0);
    // The command must follow directly on its right mouse down and exactly two texts must be
    // given; otherwise the splice would overwrite an unrelated line, so the run stops.
    if (!lines[*line - 2].contains(QStringLiteral("Right Mouse Down")) || texts.size() != 2)
        qFatal("no right click before line %d", *line);
    lines[*line - 2] = time + QStringLiteral(" : ") + texts[0];
    lines[*line - 1] = time + QStringLiteral(" : ") + texts[1];
    return joined(lines);
}

// A group command's line with its entries, each a robot with its
// destination, listed the other way round.
QString commandReversed(const QString &line)
{
    // One entry is a space, a robot number, " to ", a parenthesised point, a comma and a space,
    // e.g. " 0 to (-755.942, 587.727), "; the next entry's own leading space makes the two spaces
    // seen between entries.
    static const QRegularExpression entry(QStringLiteral(" \\d+ to \\([^)]*\\), "));
    // 26 is the length of "Robot Group move command: ", so at points just past that prefix, at the
    // first entry.
    const qsizetype at = line.indexOf(QStringLiteral("Robot Group move command: ")) + 26;
    QStringList entries;
    // Prepending each match reverses them: " 0 to (a), " then " 1 to (b), " gives " 1 to (b),  0
    // to (a), "; only matched entries follow the prefix in the result.
    for (auto it = entry.globalMatch(line.mid(at)); it.hasNext();)
        entries.prepend(it.next().captured());
    return line.left(at) + entries.join(QString());
}

} // namespace

// QTest::addColumn and QFETCH need these types registered with the meta-type system to carry them
// in data rows.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(VerifiedRun::Integrity)
Q_DECLARE_METATYPE(VerifiedRun::Stage)

class TestRunVerifier : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs each test slot once per row that its _data slot adds, reading the row by column
    // name with QFETCH.
    void recordedRunsVerify_data();
    void recordedRunsVerify();
    void editedLogFailsAtTheFirstLineThatDoesNotFollow_data();
    void editedLogFailsAtTheFirstLineThatDoesNotFollow();
    void headerOfAnotherRunWithTheSameConditionsFailsAtTheFirstGroup();
    void runLeftEarlyVerifies_data();
    void runLeftEarlyVerifies();
    void whatTheProgramWritesVerifies_data();
    void whatTheProgramWritesVerifies();
    void earlierBuildsLogsVerify_data();
    void earlierBuildsLogsVerify();
    void integrityAndStageOfADamagedLog_data();
    void integrityAndStageOfADamagedLog();
};

void TestRunVerifier::recordedRunsVerify_data()
{
    QTest::addColumn<QString>("file");
    // The recorded logs are pinned at twelve, so losing one fails here rather than quietly
    // shrinking the rows; the real-timer and stalled runs are added on top without a count.
    const QStringList files = RecordedLogs::names();
    QCOMPARE(files.size(), 12);
    for (const QString &file :
         files + RecordedLogs::realTimerNames() + RecordedLogs::stalledRunNames())
        QTest::newRow(qPrintable(file)) << file;
}

void TestRunVerifier::recordedRunsVerify()
{
    QFETCH(QString, file);
    const VerifiedRun run = RunVerifier::verify(file, RecordedLogs::text(file));
    // On failure the message shows the verifier's line and problem, where an unverified log was
    // first found not to follow.
    QVERIFY2(run.verified,
             qPrintable(QStringLiteral("line %1: %2").arg(run.problemLine).arg(run.problem)));
    QCOMPARE(run.integrity, VerifiedRun::Integrity::Intact);
    QCOMPARE(run.stageReached, VerifiedRun::Stage::Complete);
    // The file's name says the conditions.
    QCOMPARE(QStringLiteral("%1-selection%2-movement%3")
                 .arg(run.conditions.mapName.section(QLatin1Char('.'), 0, 0))
                 .arg(int(run.conditions.selectionMethod))
                 .arg(int(run.conditions.movementMethod)),
             QRegularExpression(QStringLiteral("[a-z]+-selection\\d-movement\\d"))
                 .match(file.remove(QStringLiteral("stalled-")))
                 .captured());
    // Three intro pictures, moving, simple tasks, multiple agents, four
    // samples and the practice arena, free practice, the test.
    QCOMPARE(run.arenas.size(), 13);
    // The test arena is the thirteenth and last of the arenas counted above, index 12.
    const int test = run.testArena();
    QCOMPARE(test, 12);
    int testGroups = 0, testAchieved = 0;
    for (const VerifiedRun::Group &group : run.groups) {
        if (group.arena == test) {
            ++testGroups;
            // The comparison adds 1 for each test group with an achieved time and 0 for one whose
            // achievedMs is negative, i.e. never achieved.
            testAchieved += group.achievedMs >= 0;
        }
    }
    QCOMPARE(testGroups, 10);
    QCOMPARE(testAchieved, 10);
    // The test ends after it is shown, its arena ends exactly when the test was completed, and the
    // test's own end may follow that moment.
    QVERIFY(run.testCompleteMs > run.testShownMs);
    QVERIFY(run.testEndMs >= run.testCompleteMs);
    QCOMPARE(run.arenas[test].endMs, run.testCompleteMs);
    // answers is indexed from 1 by question; each of the five must hold a value from 1 to 7.
    for (int question = 1; question <= 5; ++question)
        QVERIFY(run.answers[question] >= 1 && run.answers[question] <= 7);
}

void TestRunVerifier::editedLogFailsAtTheFirstLineThatDoesNotFollow_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("reason");

    // Each such Edit changes the first line holding text and sets *line to it, so that line is
    // where verification must first fail.
    const auto replace = [](const QString &text, const QString &by) {
        return Edit([text, by](const QString &log, int *line) {
            QStringList lines = linesOf(log);
            *line = lineWith(lines, text);
            lines[*line - 1].replace(text, by);
            return joined(lines);
        });
    };
    // After the removal *line names the line that moved up into the gap, the first one that no
    // longer follows what precedes it.
    const auto remove = [](const QString &text) {
        return Edit([text](const QString &log, int *line) {
            QStringList lines = linesOf(log);
            *line = lineWith(lines, text);
            lines.removeAt(*line - 1);
            return joined(lines);
        });
    };
    const QString file = QStringLiteral("simple-selection1-movement1.log");

    // Each coordinate edit moves one number by 1 in its last printed digit and expects the reason
    // the verifier gives for that kind of line.
    QTest::newRow("a group's coordinate")
        << file
        << replace(QStringLiteral("(-1086.53, 190.362) 8 events left"),
                   QStringLiteral("(-1086.53, 190.363) 8 events left"))
        << QStringLiteral("places this group otherwise");
    QTest::newRow("an achieved group's coordinate")
        << file
        << replace(QStringLiteral("anchor at (-1271.63, 704.291)"),
                   QStringLiteral("anchor at (-1271.63, 704.292)"))
        << QStringLiteral("no such group");
    QTest::newRow("a command's coordinate")
        << file
        << replace(QStringLiteral("ordered to move to (-1089.02, 190.147)"),
                   QStringLiteral("ordered to move to (-1089.02, 190.148)"))
        << QStringLiteral("not sent to the right click");
    QTest::newRow("a selection naming a robot twice")
        << file
        << replace(QStringLiteral("3300 : New Robot Selection: {0 1 } Size: 2"),
                   QStringLiteral("3300 : New Robot Selection: {1 1 } Size: 2"))
        << QStringLiteral("not distinct robots");
    // Naming robot 4, which this arena lacks, gives the same reason as naming robot 1 twice: the
    // selection is not a set of distinct robots the arena holds.
    QTest::newRow("a selection naming a robot the arena lacks")
        << file
        << replace(QStringLiteral("5300 : New Robot Selection: {3 } Size: 1"),
                   QStringLiteral("5300 : New Robot Selection: {4 } Size: 1"))
        << QStringLiteral("not distinct robots");
    QTest::newRow("a command naming a robot twice")
        << file
        << replace(QStringLiteral("Robot Group move command:  0 to (-755.942, 587.727),  1 to"),
                   QStringLiteral("Robot Group move command:  0 to (-755.942, 587.727),  0 to"))
        << QStringLiteral("not distinct robots");
    QTest::newRow("a formation place beyond the click's rounding")
        << file
        << replace(QStringLiteral("0 to (-755.942, 587.727),  1 to (-505.942, 587.727)"),
                   QStringLiteral("0 to (-755.942, 587.727),  1 to (-505.944, 587.727)"))
        << QStringLiteral("not the formation around the right click");
    // 18500 becomes 17550 and the edited line is expected to fail as going back, so the line
    // before it bears a later time.
    QTest::newRow("a time") << file
                            << replace(QStringLiteral("18500 : Target with anchor"),
                                       QStringLiteral("17550 : Target with anchor"))
                            << QStringLiteral("goes back");
    QTest::newRow("a robot removed")
        << file << remove(QStringLiteral("4300 : Created Robot Name 2"))
        << QStringLiteral("\"Created Robot Name 2\" expected");
    QTest::newRow("a replacement group removed")
        << file << remove(QStringLiteral("(389.035, 547.121) (139.035, 547.121) 5 events left"))
        << QStringLiteral("expected");
    QTest::newRow("an achieved line removed")
        << file << remove(QStringLiteral("anchor at (-1000.78, 1619.24)"))
        << QStringLiteral("expected here");
    QTest::newRow("a tutorial page removed") << file << Edit([](const QString &log, int *line) {
        // The multiple agents' page: its start, robots and input. The
        // next page's start reads as its start; the line after it
        // does not follow.
        QStringList lines = linesOf(log);
        // start and end are the 1-based lines of the two pages' starts; erasing indices start - 1
        // up to end - 1 removes lines start to end - 1 and leaves the next page's start at line
        // start.
        const int start = lineWith(lines, QStringLiteral("3300 : ArenaScene Started"));
        const int end = lineWith(lines, QStringLiteral("4300 : ArenaScene Started"));
        lines.erase(lines.begin() + start - 1, lines.begin() + end - 1);
        *line = start + 1;
        return joined(lines);
    }) << QStringLiteral("expected");
    QTest::newRow("the survey's answers swapped")
        << file << Edit([](const QString &log, int *line) {
               QStringList lines = linesOf(log);
               *line = lineWith(lines, QStringLiteral("Survey: Question 2"));
               // Swapping question 2's line with the line after it puts another answer where
               // question 2's is expected, at the same number.
               lines.swapItemsAt(*line - 1, *line);
               return joined(lines);
           })
        << QStringLiteral("question 2 expected");
    // An empty reason is contained in every problem text, so this row and the next check only that
    // verification fails at the given line.
    QTest::newRow("two runs' lines swapped") << file << Edit([](const QString &log, int *line) {
        // From the test's first group on, the lines of another run.
        QStringList lines = linesOf(log);
        const QStringList other = linesOf(RecordedLogs::text("rooms-selection2-movement2.log"));
        *line = lineWith(lines, QStringLiteral("9 events left"));
        const int from = lineWith(other, QStringLiteral("9 events left"));
        // Forty lines of the other run overwrite this one's from its first "9 events left" line
        // on; the first overwritten line is where verification must fail, and the number of lines
        // stays the same.
        for (int i = 0; i < 40; ++i)
            lines[*line - 1 + i] = other[from - 1 + i];
        return joined(lines);
    }) << QString();
    QTest::newRow("another run appended") << file << Edit([](const QString &log, int *line) {
        *line = int(linesOf(log).size()) + 1;
        return log + RecordedLogs::text("cavesq-selection1-movement2.log");
    }) << QString();
    QTest::newRow("a header from another run") << file << Edit([](const QString &log, int *line) {
        QStringList lines = linesOf(log);
        // The header is replaced by another run's first line; the second log line, the first after
        // it, is the one that no longer follows.
        lines[0] = linesOf(RecordedLogs::text("rooms-selection2-movement2.log")).first();
        *line = 2;
        return joined(lines);
    }) << QStringLiteral("draws another map");
    QTest::newRow("cut off after a line") << file << Edit([](const QString &log, int *line) {
        const QStringList lines = linesOf(log);
        *line = lineWith(lines, QStringLiteral("Target with anchor at (389.035, 547.121)"));
        // Only lines before the target are kept, each with its line end, so the reported line is
        // the missing one, one past the end of what remains.
        return joined(lines.mid(0, *line - 1));
    }) << QStringLiteral("the log ends before \"Test is concluded.\"");
    QTest::newRow("cut off inside a line") << file << Edit([](const QString &log, int *line) {
        const QStringList lines = linesOf(log);
        *line = lineWith(lines, QStringLiteral("Target with anchor at (389.035, 547.121)"));
        // The kept lines are followed by the first 40 characters of the target line with no line
        // end, a partial line that must fail at its own number.
        return joined(lines.mid(0, *line - 1)) + lines[*line - 1].left(40);
    }) << QStringLiteral("not a line the program writes");
    QTest::newRow("cut off before the last line end")
        << file << Edit([](const QString &log, int *line) {
               *line = int(linesOf(log).size());
               // Only the final line end is dropped, so the last line is whole but unterminated
               // and fails at its own number, the count of lines.
               return log.chopped(1);
           })
        << QStringLiteral("no line end");
}

void TestRunVerifier::editedLogFailsAtTheFirstLineThatDoesNotFollow()
{
    QFETCH(QString, file);
    QFETCH(Edit, edit);
    QFETCH(QString, reason);
    int line = 0;
    // The edit gets the recorded text and writes the expected failing line into line before verify
    // is called.
    const QString edited = edit(RecordedLogs::text(file), &line);
    const VerifiedRun run = RunVerifier::verify(file, edited);
    QVERIFY(!run.verified);
    // The message quotes the edited log's line at the expected number; value() gives an empty
    // string when that number lies past the end, as in the cut-off rows.
    QVERIFY2(run.problemLine == line, qPrintable(QStringLiteral("line %1 (%2), not line %3: %4")
                                                     .arg(run.problemLine)
                                                     .arg(run.problem)
                                                     .arg(line)
                                                     .arg(linesOf(edited).value(line - 1))));
    // reason need only appear within the problem text, so rows give a telling part of it.
    QVERIFY2(run.problem.contains(reason), qPrintable(run.problem));
}

// A header whose seed draws the same map and methods: the draws of the
// conditions agree, the tutorial's first group does not.
void TestRunVerifier::headerOfAnotherRunWithTheSameConditionsFailsAtTheFirstGroup()
{
    const QString log = RecordedLogs::text(QStringLiteral("cavesq-selection2-movement1.log"));
    QStringList lines = linesOf(log);
    // The original run's start time is where the search begins, and its conditions are the ones to
    // match.
    const VerifiedRun original = RunVerifier::verify(QString(), log);
    QTime other = original.startTime;
    StudyConditions drawn;
    // Start times are tried one millisecond after another, each seeding the random source before a
    // fresh draw, until one draws the same map, movement and selection methods as the original;
    // the time found always differs from the original's.
    do {
        other = other.addMSecs(1);
        StudyRandom::seed(StudyConditions::seedOf(other));
        drawn = StudyConditions::draw();
    } while (drawn.mapName != original.conditions.mapName ||
             drawn.movementMethod != original.conditions.movementMethod ||
             drawn.selectionMethod != original.conditions.selectionMethod);
    // The header is rewritten in the same "Started at" form, with milliseconds, so only the seed
    // it yields changes.
    lines[0] = QStringLiteral("Started at ") + other.toString(QStringLiteral("hh:mm:ss.zzz"));

    const VerifiedRun run = RunVerifier::verify(QString(), joined(lines));
    QVERIFY(!run.verified);
    // The expected line is searched in the edited lines, whose numbering matches the original's
    // since only the header changed.
    QCOMPARE(run.problemLine, lineWith(lines, QStringLiteral("New Target Group")));
}

void TestRunVerifier::runLeftEarlyVerifies_data()
{
    // Pages shown before the tutorial is closed; none past an unfinished task
    // page, whose button holds the participant there.
    QTest::addColumn<int>("tutorialPages");
    QTest::addColumn<int>("surveyAnswers"); // given before the survey is closed
    // A page count of 1 closes the tutorial on its first page; with 0 survey answers the survey is
    // closed without a click.
    QTest::newRow("every window closed at once") << 1 << 0;
    QTest::newRow("tutorial left on its task page") << 3 << 0;
    QTest::newRow("tutorial left on the moving page, two answers") << 2 << 2;
}

// A participant may close any window by its title bar: the log the program
// writes then is a run's all the same, and verifies.
void TestRunVerifier::runLeftEarlyVerifies()
{
    QFETCH(int, tutorialPages);
    QFETCH(int, surveyAnswers);
    QTemporaryDir temporary;
    // The override is held by pointer so it can end right after the run, before the checks, while
    // the temporary directory still exists.
    auto temp = std::make_unique<TempDirOverride>(temporary.path());
    StudyRun::Settings settings;
    settings.uploadUrl = QUrl(QStringLiteral("http://127.0.0.1:9/"));
    StudyRun run(settings);
    QString log;
    ModalAnswerer answerer;
    // Each expectation answers one window by name as the run opens it: consent is given, the
    // tutorial and survey are left early, the method tester is closed, the upload is attempted and
    // the message box after it is answered No.
    answerer.expect(QStringLiteral("ConsentForm"),
                    ModalAnswerer::clickButton(QStringLiteral("YesIncludeButton")));
    answerer.expect(QStringLiteral("TutorialDialog"), [tutorialPages](QWidget *window) {
        auto *tutorial = qobject_cast<TutorialDialog *>(window);
        // step() is advanced page by page until it reaches tutorialPages, then the dialog is
        // closed as a window, as a participant would by the title bar.
        while (tutorial->step() < tutorialPages)
            tutorial->nextTutorialStep();
        tutorial->close();
    });
    answerer.expect(QStringLiteral("GroupMethodTester"), ModalAnswerer::closeWindow());
    answerer.expect(QStringLiteral("SurveyForm"), [surveyAnswers](QWidget *survey) {
        auto *next = survey->findChild<QPushButton *>(QStringLiteral("pushButton"));
        // With answers to give the button is clicked surveyAnswers + 1 times, e.g. 3 times for 2;
        // with 0 the condition fails at once and nothing is clicked before the close.
        for (int i = 0; i <= surveyAnswers && surveyAnswers > 0; ++i)
            next->click();
        survey->close();
    });
    answerer.expect(QStringLiteral("LogDataSubmissionForm"), [&run, &log](QWidget *upload) {
        // The log is copied when the upload form appears, before its button is pressed, and that
        // copy is what gets verified.
        log = run.log()->contents();
        ModalAnswerer::clickButton(QStringLiteral("pushButton"))(upload);
    });
    answerer.expect(QStringLiteral("QMessageBox"),
                    ModalAnswerer::clickMessageBoxButton(QMessageBox::No));
    // exec() must return 0 even though each window was closed early.
    QCOMPARE(run.exec(), 0);
    temp.reset();
    // No expected window may be left unanswered.
    QCOMPARE(answerer.pending(), 0);

    const VerifiedRun verified = RunVerifier::verify(QString(), log);
    QVERIFY2(verified.verified, qPrintable(QStringLiteral("line %1: %2\n%3")
                                               .arg(verified.problemLine)
                                               .arg(verified.problem, log)));
    // Left early, the test was never completed, so testCompleteMs is -1; its end still comes no
    // earlier than its showing.
    QCOMPARE(verified.testCompleteMs, -1);
    QVERIFY(verified.testEndMs >= verified.testShownMs);
    // With 2 answers given, question 1 holds 0 and question 3 holds -1; with none, both checks
    // read question 1, which holds -1.
    QCOMPARE(verified.answers[1], surveyAnswers > 0 ? 0 : -1);
    QCOMPARE(verified.answers[surveyAnswers + 1], -1);
}

void TestRunVerifier::whatTheProgramWritesVerifies_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Edit>("edit");

    const QString formation = QStringLiteral("simple-selection1-movement1.log");
    const QString translation = QStringLiteral("simple-selection1-movement2.log");
    // Four robots at the corners of a 300-unit square around the origin, indexed 0 to 3 in this
    // order by the selections below.
    const QList<QPoint> square = {{-150, -150}, {150, 150}, {-150, 150}, {150, -150}};

    // Earlier builds listed a selection in the toolkit's order, which
    // differed from run to run; so do their commands.
    QTest::newRow("a selection in another order")
        << formation << Edit([](const QString &log, int *line) {
               QStringList lines = linesOf(log);
               *line =
                   lineWith(lines, QStringLiteral("3300 : New Robot Selection: {0 1 2 } Size: 3"));
               // The same three robots listed {2 0 1} instead of {0 1 2}; the log must still
               // verify.
               lines[*line - 1] = QStringLiteral("3300 : New Robot Selection: {2 0 1 } Size: 3");
               return joined(lines);
           });
    QTest::newRow("a formation command in another order")
        << formation << Edit([](const QString &log, int *line) {
               QStringList lines = linesOf(log);
               *line = lineWith(lines, QStringLiteral("3300 : Robot Group move command: "));
               // Reversing the entries keeps every robot with its own destination; only their
               // order changes.
               lines[*line - 1] = commandReversed(lines[*line - 1]);
               return joined(lines);
           });
    QTest::newRow("a translation command in another order")
        << translation << Edit([](const QString &log, int *line) {
               QStringList lines = linesOf(log);
               *line = lineWith(lines, QStringLiteral("14650 : Robot Group move command: "));
               lines[*line - 1] = commandReversed(lines[*line - 1]);
               return joined(lines);
           });
    // A place near 0 keeps digits that the click's logged form rounded
    // away: 129.64564 is logged 129.646, its place 125 to the left 4.64564.
    QTest::newRow("formation places with more digits than their click")
        << formation << Edit([square](const QString &log, int *line) {
               const QStringList texts = commandTexts(MovementMethod::Formation, square, {0, 1},
                                                      QPointF(129.64564, 1175.45));
               // The guard proves the arena really wrote the unrounded place 4.64564, so the row
               // tests what its name says; otherwise the run stops and shows the texts.
               if (!texts.value(1).contains(QStringLiteral("4.64564")))
                   qFatal("%s", qPrintable(texts.join(QLatin1Char('\n'))));
               // The arena's press and command replace the recorded ones at the 4300 command,
               // keeping the recorded time.
               return withCommand(log, QStringLiteral("4300 : Robot Group move command: "), texts,
                                  line);
           });
    QTest::newRow("a formation place logged in exponent form")
        << formation << Edit([square](const QString &log, int *line) {
               // The click's x lies 0.0000049 past 125, so a place 125 to its left falls near 0
               // and is written in exponent form; the guard checks for e-06.
               const QStringList texts = commandTexts(MovementMethod::Formation, square, {1, 0, 2},
                                                      QPointF(125.0000049, -0.3));
               if (!texts.value(1).contains(QStringLiteral("e-06")))
                   qFatal("%s", qPrintable(texts.join(QLatin1Char('\n'))));
               return withCommand(log, QStringLiteral("4300 : Robot Group move command: "), texts,
                                  line);
           });
    QTest::newRow("a translation to a click whose digits were rounded away")
        << translation << Edit([square](const QString &log, int *line) {
               // Both coordinates of the click carry more digits than the log prints, e.g.
               // -999.9996, so the logged click is a rounding of the one the places were worked
               // from.
               const QStringList texts = commandTexts(MovementMethod::Translation, square, {3, 1},
                                                      QPointF(0.000123456789, -999.9996));
               return withCommand(log, QStringLiteral("9300 : Robot Group move command: "), texts,
                                  line);
           });
}

// What the program writes verifies, whatever order it listed a selection in
// and however the log rounded a command's click.
void TestRunVerifier::whatTheProgramWritesVerifies()
{
    QFETCH(QString, file);
    QFETCH(Edit, edit);
    int line = 0;
    const QString log = edit(RecordedLogs::text(file), &line);
    // The edit must change the text, or the row would only repeat a recorded log's check.
    QVERIFY(log != RecordedLogs::text(file));
    const VerifiedRun run = RunVerifier::verify(file, log);
    QVERIFY2(run.verified,
             qPrintable(QStringLiteral("line %1: %2\n  %3")
                            .arg(run.problemLine)
                            .arg(run.problem, linesOf(log).value(run.problemLine - 1))));
    QCOMPARE(run.integrity, VerifiedRun::Integrity::Intact);
}

void TestRunVerifier::earlierBuildsLogsVerify_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = RecordedLogs::earlierBuildNames();
    // An empty list would leave the test with no rows and nothing checked.
    QVERIFY(!files.isEmpty());
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << file;
}

// Logs of a build that listed selections in the toolkit's order (and had a
// timer per robot and target) verify as they were written.
void TestRunVerifier::earlierBuildsLogsVerify()
{
    QFETCH(QString, file);
    const QString log = RecordedLogs::text(file);
    const VerifiedRun run = RunVerifier::verify(file, log);
    QVERIFY2(run.verified,
             qPrintable(QStringLiteral("line %1: %2\n  %3")
                            .arg(run.problemLine)
                            .arg(run.problem, linesOf(log).value(run.problemLine - 1))));
    QCOMPARE(run.stageReached, VerifiedRun::Stage::Complete);
}

void TestRunVerifier::integrityAndStageOfADamagedLog_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<VerifiedRun::Integrity>("integrity");
    QTest::addColumn<VerifiedRun::Stage>("stage");

    // insideTheLine keeps the first 10 characters of the line holding text, with no line end;
    // either way *line is that line.
    const auto cutBefore = [](const QString &text, bool insideTheLine) {
        return Edit([text, insideTheLine](const QString &log, int *line) {
            const QStringList lines = linesOf(log);
            *line = lineWith(lines, text);
            if (insideTheLine)
                return joined(lines.mid(0, *line - 1)) + lines[*line - 1].left(10);
            return joined(lines.mid(0, *line - 1));
        });
    };
    QTest::newRow("intact") << Edit([](const QString &log, int *line) {
        *line = 0;
        return log;
    }) << VerifiedRun::Integrity::Intact
                            << VerifiedRun::Stage::Complete;
    QTest::newRow("cut off in the tutorial")
        << cutBefore(QStringLiteral("4300 : ArenaScene Started"), false)
        << VerifiedRun::Integrity::EndsEarly << VerifiedRun::Stage::Tutorial;
    QTest::newRow("cut off inside a line of the test")
        << cutBefore(QStringLiteral("Target with anchor at (389.035, 547.121)"), true)
        << VerifiedRun::Integrity::EndsEarly << VerifiedRun::Stage::Test;
    QTest::newRow("cut off before the survey's end")
        << cutBefore(QStringLiteral("Survey is concluded."), false)
        << VerifiedRun::Integrity::EndsEarly << VerifiedRun::Stage::Survey;
    // The first "ArenaScene Started" line is the one found, so only the lines before any arena
    // remain and the stage reached is consent.
    QTest::newRow("cut off after the conditions")
        << cutBefore(QStringLiteral("ArenaScene Started"), false)
        << VerifiedRun::Integrity::EndsEarly << VerifiedRun::Stage::Consent;
    // A changed coordinate makes the log altered, yet its lines still reach the end, so the stage
    // is complete.
    QTest::newRow("altered in the test, read to its end")
        << Edit([](const QString &log, int *line) {
               QStringList lines = linesOf(log);
               *line = lineWith(lines, QStringLiteral("anchor at (-1271.63, 704.291)"));
               lines[*line - 1].replace(QStringLiteral("704.291"), QStringLiteral("704.292"));
               return joined(lines);
           })
        << VerifiedRun::Integrity::Altered << VerifiedRun::Stage::Complete;
    // Without its first line the log has no header and is unreadable, though its remaining lines
    // run to the end.
    QTest::newRow("no header") << Edit([](const QString &log, int *line) {
        *line = 1;
        return linesOf(log).mid(1).join(QLatin1Char('\n')) + QLatin1Char('\n');
    }) << VerifiedRun::Integrity::Unreadable
                               << VerifiedRun::Stage::Complete;
    // Text that is not lines of a log at all reaches no stage.
    QTest::newRow("not a log") << Edit([](const QString &, int *line) {
        *line = 1;
        return QStringLiteral("\x01\x02PK binary");
    }) << VerifiedRun::Integrity::Unreadable
                               << VerifiedRun::Stage::None;
}

// Integrity says whether the log is as written, and where it is not; the
// stage says how far its lines reach, intact or not.
void TestRunVerifier::integrityAndStageOfADamagedLog()
{
    QFETCH(Edit, edit);
    QFETCH(VerifiedRun::Integrity, integrity);
    QFETCH(VerifiedRun::Stage, stage);
    int line = 0;
    const QString log =
        edit(RecordedLogs::text(QStringLiteral("simple-selection1-movement1.log")), &line);
    const VerifiedRun run = RunVerifier::verify(QString(), log);
    QCOMPARE(run.integrity, integrity);
    // verified holds exactly when the log is intact.
    QCOMPARE(run.verified, integrity == VerifiedRun::Integrity::Intact);
    QCOMPARE(run.stageReached, stage);
    // Only a log that ends early or was altered names a problem line to compare; intact and
    // unreadable rows leave it unchecked.
    if (integrity == VerifiedRun::Integrity::EndsEarly ||
        integrity == VerifiedRun::Integrity::Altered)
        QCOMPARE(run.problemLine, line);
}

// Builds the test's application and runs each private slot once per data row.
QTEST_MAIN(TestRunVerifier)
#include "tst_runverifier.moc"
