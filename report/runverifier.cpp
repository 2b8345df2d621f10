/*
 * Checks a study log line by line against what the program would have written. It draws the
 * conditions again from a seed derived from the log's start time. It rebuilds each tutorial page
 * and the test with the same generator, so the placement lines the scene writes can be compared
 * verbatim, and it checks the participant's selections and commands for consistency. walk()
 * consumes the events through a cursor in the fixed order: conditions, tutorial pages, test,
 * survey. Each failed check goes through fail(), which keeps only the earliest failing line.
 * verify() then sets the run's integrity from where that line lies relative to the log's end.
 */
#include "runverifier.h"

#include "arena/arenascene.h"
#include "arena/groupplanner.h"
#include "arena/targetlayout.h"
#include "base/mylogger.h"
#include "base/studylogevents.h"
#include "base/studyrandom.h"
#include "report/arenamaps.h"

#include <QtMath>

#include <cmath>

namespace {

using Event = StudyLogReader::Event;

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Half a unit of the last of the six significant digits that the log keeps
// of a number: the most by which the number the program held can differ from
// the number as logged. A number logged as 0 was 0 (any other prints as
// itself in exponent form). Counted from the logged magnitude, which rounding
// can only have raised to the next power of ten: an overestimate then.
double roundingOf(double logged)
{
    // Example: for 123.457, floor(log10) is 2, so the rounding is 0.5 × 10^(2−5) = 0.0005.
    if (logged == 0)
        return 0;
    return 0.5 * std::pow(10.0, std::floor(std::log10(std::abs(logged))) - 5);
}

// A logged destination that the program worked out as the click plus an
// offset: the click the program held lies within its own rounding of the
// logged click, the destination within its own rounding of the logged one.
// The sum is added in doubles; a few units in the last place are allowed for
// that arithmetic.
bool sameAsLogged(double click, double offset, double destination)
{
    const double expected = click + offset;
    // A relative allowance of 1e-12, with a floor of one unit, so values near zero still get some
    // room.
    const double arithmetic = 1e-12 * qMax(1.0, qMax(std::abs(expected), std::abs(destination)));
    return std::abs(destination - expected) <=
           roundingOf(click) + roundingOf(destination) + arithmetic;
}

bool sameAsLogged(const QPointF &click, const QPointF &offset, const QPointF &destination)
{
    // Both coordinates must pass independently.
    return sameAsLogged(click.x(), offset.x(), destination.x()) &&
           sameAsLogged(click.y(), offset.y(), destination.y());
}

// Robot names of a selection or command: each a robot of the arena, none
// twice, in any order. The program lists a selection in its selection order,
// which earlier builds took from the toolkit and which then differed from
// run to run; a replay gives the destinations in the order logged.
bool distinctRobots(const QStringList &robots, int robotCount)
{
    // Names must be written canonically: "07" fails because QString::number(7) is "7". An empty
    // list passes.
    QList<bool> named(robotCount, false);
    for (const QString &name : robots) {
        bool ok = false;
        const int index = name.toInt(&ok);
        if (!ok || index < 0 || index >= robotCount || named[index] ||
            name != QString::number(index))
            return false;
        named[index] = true;
    }
    return true;
}

// The farthest stage the log's lines reach, whether or not they follow.
VerifiedRun::Stage stageOf(const QList<Event> &events)
{
    using Stage = VerifiedRun::Stage;
    // Any event not listed counts as Consent. The highest stage is taken by the enum's order, so
    // lines out of order still report the farthest stage.
    Stage stage = Stage::None;
    for (const Event &event : events) {
        Stage now = Stage::Consent;
        switch (event.kind) {
        case StudyLogReader::ArenaStarted:
        case StudyLogReader::RobotCreated:
        case StudyLogReader::TargetGroupCreated:
            now = Stage::Tutorial;
            break;
        case StudyLogReader::TutorialConcluded:
        case StudyLogReader::TestSetUp:
        case StudyLogReader::ArenaComplete:
            now = Stage::Test;
            break;
        case StudyLogReader::TestConcluded:
        case StudyLogReader::SurveyAnswer:
            now = Stage::Survey;
            break;
        case StudyLogReader::SurveyConcluded:
            now = Stage::Complete;
            break;
        default:
            break;
        }
        stage = qMax(stage, now);
    }
    return stage;
}

} // namespace

RunVerifier::RunVerifier(VerifiedRun *run, ArenaMaps *maps) : run(run), maps(maps) {}

RunVerifier::~RunVerifier() = default;

VerifiedRun RunVerifier::verify(const QString &name, const QString &log, ArenaMaps *maps)
{
    VerifiedRun run;
    run.name = name;
    const StudyLogReader reader = StudyLogReader::read(log);
    // Counts the final line even without a line end: "a\nb" and "a\nb\n" both give 2.
    run.lineCount = int(log.count(QLatin1Char('\n'))) + (log.endsWith(QLatin1Char('\n')) ? 0 : 1);
    run.startTime = reader.startTime();

    RunVerifier verifier(&run, maps);
    verifier.events = reader.events();
    // Only the reader's first problem is recorded. An unknown event is reported in the verifier's
    // own words.
    for (const StudyLogReader::Problem &problem : reader.problems()) {
        verifier.fail(problem.line, problem.reason == QLatin1String("unknown event")
                                        ? QStringLiteral("not a line the program writes")
                                        : problem.reason);
        break;
    }
    // Only the first place where time goes backwards is recorded.
    for (qsizetype i = 1; i < verifier.events.size(); ++i) {
        if (verifier.events[i].milliseconds < verifier.events[i - 1].milliseconds) {
            verifier.fail(verifier.events[i].line, QStringLiteral("its time goes back"));
            break;
        }
    }
    // The structure is walked only when the start time is valid, because the seed comes from it.
    // The cut-off check runs only after a complete walk.
    if (run.startTime.isValid() && verifier.walk() && !log.endsWith(QLatin1Char('\n')))
        verifier.fail(run.lineCount, QStringLiteral("the last line has no line end: cut off"));
    run.stageReached = stageOf(verifier.events);
    run.verified = run.problemLine == 0;
    // A problem past the last line means the log stopped where more was expected. For example,
    // with 300 lines, a failure at 301 is EndsEarly, and so is one at 300 when that line lacks its
    // line end. A failure at 120 is Altered.
    if (!run.startTime.isValid())
        run.integrity = VerifiedRun::Integrity::Unreadable;
    else if (run.verified)
        run.integrity = VerifiedRun::Integrity::Intact;
    // Every line follows up to where the log stops: after its last line, or
    // inside it, the last line end missing.
    else if (run.problemLine > run.lineCount ||
             (run.problemLine == run.lineCount && !log.endsWith(QLatin1Char('\n'))))
        run.integrity = VerifiedRun::Integrity::EndsEarly;
    else
        run.integrity = VerifiedRun::Integrity::Altered;
    return run;
}

bool RunVerifier::fail(int line, const QString &reason)
{
    // Keeps the earliest line. It returns false so that callers can write return fail(...).
    if (run->problemLine == 0 || line < run->problemLine) {
        run->problemLine = line;
        run->problem = reason;
    }
    return false;
}

bool RunVerifier::expect(StudyLogReader::Kind kind, const QString &text)
{
    // Only checks the next event's kind; the caller takes it. An early end reports lineCount + 1,
    // which verify() reads as EndsEarly.
    if (atEnd())
        return fail(run->lineCount + 1, QStringLiteral("the log ends before ") + quoted(text));
    if (peek().kind != kind)
        return fail(peek().line,
                    QStringLiteral("out of the run's order: %1 expected here").arg(quoted(text)));
    return true;
}

bool RunVerifier::walk()
{
    if (!conditions())
        return false;
    // A fresh in-memory logger collects the placement lines the rebuilt arenas write, so follow()
    // can compare them with the log.
    placementLog = MyLogger::inMemory(run->startTime);
    placementLinesRead = 0;

    const QList<QList<StudyArenas::Plan>> &pages = StudyArenas::tutorialPages();
    for (int page = 0; page < pages.size(); ++page) {
        if (page > 0) {
            // After the first page, another page is opened only if the log starts an arena.
            // Otherwise the walk goes straight on to expect the tutorial's end.
            if (atEnd() || peek().kind != StudyLogReader::ArenaStarted)
                break;
            // The task pages hold the dialog's button until their tasks are done.
            if (!pages[page - 1][StudyArenas::workingArena(pages[page - 1])]
                     .createdOrders.isEmpty() &&
                !complete)
                return fail(peek().line,
                            QStringLiteral("the tutorial goes on before the tasks of %1 are done")
                                .arg(pages[page - 1].first().name));
            // The previous page's arenas end when the next page's first line appears.
            closeArenas(peek().milliseconds);
        }
        if (!openPage(pages[page]) || !work())
            return false;
    }
    if (!expect(StudyLogReader::TutorialConcluded, StudyLogEvents::tutorialConcluded()))
        return false;
    run->tutorialEndMs = take().milliseconds;
    closeArenas(run->tutorialEndMs);

    if (!openPage({StudyArenas::test()}))
        return false;
    if (!expect(StudyLogReader::TestSetUp, StudyLogEvents::testSetUp()))
        return false;
    run->testShownMs = take().milliseconds;
    if (!work())
        return false;
    if (!expect(StudyLogReader::TestConcluded, StudyLogEvents::testConcluded()))
        return false;
    run->testEndMs = take().milliseconds;
    // The test's arenas end at the logged arena completion if there was one, otherwise when the
    // test concluded.
    closeArenas(run->testCompleteMs >= 0 ? run->testCompleteMs : run->testEndMs);

    if (!survey() || !expect(StudyLogReader::SurveyConcluded, StudyLogEvents::surveyConcluded()))
        return false;
    run->surveyEndMs = take().milliseconds;
    // Any line after the survey's end fails the run.
    if (!atEnd())
        return fail(peek().line,
                    QStringLiteral("nothing follows ") + quoted(StudyLogEvents::surveyConcluded()));
    return true;
}

bool RunVerifier::conditions()
{
    // The seed comes from the start time, and the conditions drawn from it set the exact text
    // expected for each of the three lines below.
    run->seed = StudyConditions::seedOf(run->startTime);
    StudyRandom::seed(run->seed);
    const StudyConditions drawn = StudyConditions::draw();
    run->conditions = drawn;
    run->conditionsRead = true;
    const struct
    {
        StudyLogReader::Kind kind;
        QString text;
        QString what;
    } lines[] = {
        {StudyLogReader::MapChosen, StudyLogEvents::mapChosen(drawn.mapName),
         QStringLiteral("map")},
        {StudyLogReader::MovementMethodChosen,
         StudyLogEvents::movementMethodChosen(int(drawn.movementMethod)),
         QStringLiteral("movement method")},
        {StudyLogReader::SelectionMethodChosen,
         StudyLogEvents::selectionMethodChosen(int(drawn.selectionMethod)),
         QStringLiteral("selection method")},
    };
    for (const auto &line : lines) {
        if (!expect(line.kind, line.text))
            return false;
        // The kind is right but the text differs, so the log names conditions that this seed does
        // not draw.
        if (peek().text != line.text)
            return fail(peek().line, QStringLiteral("the seed %1 draws another %2: %3")
                                         .arg(run->seed)
                                         .arg(line.what, quoted(line.text)));
        take();
    }
    return true;
}

bool RunVerifier::openPage(const QList<StudyArenas::Plan> &page)
{
    const int workingIndex = StudyArenas::workingArena(page);
    // Marks where this page's arenas begin in run->arenas, for closeArenas().
    firstOfPage = int(run->arenas.size());
    for (int i = 0; i < page.size(); ++i) {
        if (atEnd())
            return fail(run->lineCount + 1,
                        QStringLiteral("the log ends before %1 opens").arg(page[i].name));
        VerifiedRun::Arena arena;
        arena.plan = page[i];
        arena.firstLine = int(peek().line);
        arena.startMs = peek().milliseconds;
        // The generator's state before the build, so the replay can reseed and rebuild the same
        // arena.
        arena.randomState = StudyRandom::state();
        run->arenas << arena;
        // Building writes the arena's placement lines into placementLog, and follow() checks them
        // straight after.
        StudyArenas::Arena built(StudyArenas::build(page[i], run->conditions, placementLog.get(),
                                                    StudyArenas::Clock::Manual, nullptr,
                                                    ArenaMaps::itemsOf(maps)));
        // working, open and complete are reset before follow(), so the working arena's initial
        // groups are registered as its open groups.
        if (i == workingIndex) {
            working = int(run->arenas.size()) - 1;
            open.clear();
            complete = false;
        }
        if (!follow())
            return false;
        // Only the working arena's scene is kept, to create replacement groups in achieved(); the
        // others are discarded at the end of the iteration.
        if (i == workingIndex)
            placement = std::move(built);
    }
    return true;
}

void RunVerifier::closeArenas(qint64 ms)
{
    for (int i = firstOfPage; i < run->arenas.size(); ++i)
        run->arenas[i].endMs = ms;
}

QStringList RunVerifier::newPlacementLines()
{
    // Skips the logger's header line and any lines already returned, then keeps only the text
    // after the first " : ", so lines compare with the events' text.
    QStringList lines = placementLog->contents().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeFirst(); // the header
    lines = lines.mid(placementLinesRead);
    placementLinesRead += lines.size();
    const QString separator = QStringLiteral(" : ");
    for (QString &line : lines)
        line = line.mid(line.indexOf(separator) + separator.size());
    return lines;
}

bool RunVerifier::follow()
{
    for (const QString &expected : newPlacementLines()) {
        if (atEnd())
            return fail(run->lineCount + 1,
                        QStringLiteral("the log ends before ") + quoted(expected));
        const Event &event = peek();
        // Lines must match exactly. When both sides are group creations the message blames the
        // seed's placement, and otherwise it names the expected line.
        if (event.text != expected) {
            Event placed;
            if (event.kind == StudyLogReader::TargetGroupCreated &&
                StudyLogReader::readEventText(expected, &placed) &&
                placed.kind == StudyLogReader::TargetGroupCreated)
                return fail(event.line,
                            QStringLiteral("the seed %1 places this group otherwise: %2")
                                .arg(run->seed)
                                .arg(quoted(expected)));
            return fail(event.line, QStringLiteral("%1 expected here").arg(quoted(expected)));
        }
        take();
        if (event.kind != StudyLogReader::TargetGroupCreated)
            continue;
        VerifiedRun::Group group;
        group.arena = working;
        // A 1-based index counting the groups already recorded for the working arena.
        group.index = 1;
        for (const VerifiedRun::Group &other : std::as_const(run->groups)) {
            if (other.arena == working)
                ++group.index;
        }
        group.order = event.number;
        group.spots = event.points;
        group.createdMs = event.milliseconds;
        group.createdLine = event.line;
        // New groups join open in order of creation, which achieved() relies on.
        open << int(run->groups.size());
        run->groups << group;
    }
    return true;
}

bool RunVerifier::work()
{
    VerifiedRun::Arena &arena = run->arenas[working];
    while (!atEnd()) {
        const Event &event = peek();
        switch (event.kind) {
        // Mouse presses and releases are taken without checks but still kept as arena input.
        case StudyLogReader::LeftMouseDown:
        case StudyLogReader::LeftMouseRelease:
        case StudyLogReader::RightMouseDown:
            break;
        case StudyLogReader::SelectionChanged:
            if (!selection(event))
                return false;
            break;
        case StudyLogReader::RobotMoveCommand:
        case StudyLogReader::GroupMoveCommand:
            if (!command(event))
                return false;
            break;
        case StudyLogReader::TargetGroupAchieved:
            // achieved() takes its own lines, so the loop continues without take().
            if (!achieved())
                return false;
            // The test's window closes with its last group.
            if (complete && arena.plan.name == StudyArenas::test().name)
                return true;
            continue;
        // Any other kind ends the arena's input and is left for the caller.
        default:
            return true;
        }
        // Every accepted event becomes arena input, which the replay gives to the robots.
        arena.input << take();
    }
    return true;
}

bool RunVerifier::selection(const Event &event)
{
    const StudyArenas::Plan &plan = run->arenas[working].plan;
    if (StudyArenas::selectionMethod(plan, run->conditions) == SelectionMethod::Off)
        return fail(event.line, QStringLiteral("nothing can be selected in %1").arg(plan.name));
    if (!distinctRobots(event.robots, int(plan.robots.size())))
        return fail(event.line, QStringLiteral("not distinct robots of the arena"));
    return true;
}

bool RunVerifier::command(const Event &event)
{
    const StudyArenas::Plan &plan = run->arenas[working].plan;
    // The event just before must be a right click, and its position is the click checked below.
    if (next == 0 || events[next - 1].kind != StudyLogReader::RightMouseDown)
        return fail(event.line, QStringLiteral("a command without its right click"));
    const QPointF click = events[next - 1].position;
    if (StudyArenas::selectionMethod(plan, run->conditions) == SelectionMethod::Off)
        return fail(event.line, QStringLiteral("nothing can be selected in %1").arg(plan.name));
    if (!distinctRobots(event.robots, int(plan.robots.size())))
        return fail(event.line, QStringLiteral("not distinct robots of the arena"));
    if (event.kind == StudyLogReader::RobotMoveCommand) {
        // A single robot must be sent exactly to the click.
        if (event.position != click)
            return fail(event.line, QStringLiteral("the robot is not sent to the right click"));
        return true;
    }
    const int n = int(event.robots.size());
    if (n < 2)
        return fail(event.line, QStringLiteral("a group command for one robot"));
    switch (StudyArenas::movementMethod(plan, run->conditions)) {
    case MovementMethod::Formation: {
        // Each formation place taken by one robot.
        QList<QPointF> offsets = GroupPlanner::formationSlots(QPointF(0, 0), n);
        for (const QPointF &destination : event.points) {
            qsizetype i = 0;
            while (i < offsets.size() && !sameAsLogged(click, offsets[i], destination))
                ++i;
            if (i == offsets.size())
                return fail(event.line, QStringLiteral("not the formation around the right click"));
            offsets.removeAt(i);
        }
        return true;
    }
    case MovementMethod::Translation:
        // In translation it is enough that one destination equals the click.
        for (const QPointF &destination : event.points) {
            if (sameAsLogged(click, QPointF(0, 0), destination))
                return true;
        }
        return fail(event.line, QStringLiteral("no robot of the group is sent to the right click"));
    // Any other movement method, for example one where the plan allows no group moves, fails.
    default:
        return fail(event.line, QStringLiteral("no group moves in %1").arg(plan.name));
    }
}

bool RunVerifier::achieved()
{
    // One tick: the achieved groups in the order they were created, then the
    // arena's completion, then one replacement for each.
    const qint64 ms = peek().milliseconds;
    int achievedCount = 0;
    int lastPosition = -1;
    // Matching is done against the open groups as they stood before this tick, and open.contains()
    // stops one group from being matched twice.
    const QList<int> before = open;
    // All achievement lines at the same millisecond form one tick.
    while (!atEnd() && peek().kind == StudyLogReader::TargetGroupAchieved &&
           peek().milliseconds == ms) {
        const Event &event = take();
        int position = -1;
        for (int i = 0; i < before.size(); ++i) {
            const VerifiedRun::Group &group = run->groups[before[i]];
            if (group.spots.first() == event.position && group.order == event.number &&
                open.contains(before[i]))
                position = i;
        }
        if (position < 0)
            return fail(event.line, QStringLiteral("no such group is on the map"));
        // The positions must rise within the tick. With open [4, 7, 9], achieving 9 and then 4
        // gives positions 2 and then 0, and fails.
        if (position < lastPosition)
            return fail(event.line, QStringLiteral("achieved out of the order of creation"));
        lastPosition = position;
        VerifiedRun::Group &group = run->groups[before[position]];
        group.achievedMs = event.milliseconds;
        group.achievedLine = event.line;
        open.removeOne(before[position]);
        ++achievedCount;
    }
    // The arena is complete when no group is open and the placement scene has no events left. Only
    // the test then expects its completion line.
    if (open.isEmpty() && placement->eventsLeft() == 0) {
        complete = true;
        if (run->arenas[working].plan.name == StudyArenas::test().name) {
            if (!expect(StudyLogReader::ArenaComplete, StudyLogEvents::arenaComplete()))
                return false;
            run->testCompleteMs = take().milliseconds;
        }
    }
    // One replacement per group achieved on this tick, each created in the placement scene and
    // checked against the log through follow().
    for (int i = 0; i < achievedCount; ++i) {
        placement->createTargetGroup(TargetLayout::randomOrder());
        if (!follow())
            return false;
    }
    return true;
}

bool RunVerifier::survey()
{
    // Answers are numbered from 0, and the loop ends at the first line that is not an answer, so
    // fewer answers pass here.
    for (int question = 0; !atEnd() && peek().kind == StudyLogReader::SurveyAnswer; ++question) {
        const Event &event = take();
        if (event.number != question || question > 5)
            return fail(event.line,
                        question > 5 ? QStringLiteral("the survey has five questions")
                                     : QStringLiteral("question %1 expected here").arg(question));
        // Question 0 must answer 0; questions 1 to 5 take values from 0 to 7, and only these are
        // stored.
        if (event.value < 0 || event.value > 7 || (question == 0 && event.value != 0))
            return fail(event.line, QStringLiteral("not an answer the survey gives"));
        if (question > 0)
            run->answers[question] = event.value;
    }
    return true;
}
