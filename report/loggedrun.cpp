#include "loggedrun.h"

#include "arena/studyarenas.h"

#include <QStringList>

#include <climits>

namespace {

using Event = StudyLogReader::Event;

// The test's lines: from its arena's "ArenaScene Started" to "Test is
// concluded." (or the log's end). The test's arena is the one whose setup
// line follows it; in a log without that line, the first arena after the
// tutorial's end.
void findTest(const QList<Event> &events, qsizetype *begin, qsizetype *end)
{
    *begin = -1;
    qsizetype lastArena = -1;
    qsizetype tutorialEnd = -1;
    for (qsizetype i = 0; i < events.size() && *begin < 0; ++i) {
        switch (events[i].kind) {
        case StudyLogReader::ArenaStarted:
            lastArena = i;
            if (tutorialEnd >= 0)
                *begin = i;
            break;
        case StudyLogReader::TutorialConcluded:
            if (tutorialEnd < 0)
                tutorialEnd = i;
            break;
        case StudyLogReader::TestSetUp:
            *begin = lastArena >= 0 ? lastArena : i;
            break;
        default:
            break;
        }
    }
    *end = events.size();
    if (*begin < 0)
        return;
    for (qsizetype i = *begin; i < events.size(); ++i) {
        if (events[i].kind == StudyLogReader::TestConcluded ||
            events[i].kind == StudyLogReader::SurveyAnswer ||
            events[i].kind == StudyLogReader::SurveyConcluded) {
            *end = i;
            return;
        }
    }
}

// The conditions as the log first names them.
void readConditions(const QList<Event> &events, LoggedRun *run)
{
    for (const Event &event : events) {
        switch (event.kind) {
        case StudyLogReader::MapChosen:
            if (run->mapName.isEmpty())
                run->mapName = event.name;
            break;
        case StudyLogReader::MovementMethodChosen:
            if (run->movementMethod < 0)
                run->movementMethod = event.number;
            break;
        case StudyLogReader::SelectionMethodChosen:
            if (run->selectionMethod < 0)
                run->selectionMethod = event.number;
            break;
        default:
            break;
        }
    }
}

// The tutorial's, the test's and the survey's lengths, each from the first
// line of its kind that begins or ends it.
void readPhaseLengths(const QList<Event> &events, LoggedRun *run)
{
    qint64 firstArenaMs = -1, tutorialEndMs = -1, testShownMs = -1, testEndMs = -1,
           surveyEndMs = -1;
    const auto first = [](qint64 *ms, const Event &event) {
        if (*ms < 0)
            *ms = event.milliseconds;
    };
    for (const Event &event : events) {
        switch (event.kind) {
        case StudyLogReader::ArenaStarted:
            first(&firstArenaMs, event);
            break;
        case StudyLogReader::TutorialConcluded:
            first(&tutorialEndMs, event);
            break;
        case StudyLogReader::TestSetUp:
            first(&testShownMs, event);
            break;
        case StudyLogReader::TestConcluded:
            first(&testEndMs, event);
            break;
        case StudyLogReader::SurveyConcluded:
            first(&surveyEndMs, event);
            break;
        default:
            break;
        }
    }
    const auto between = [](qint64 from, qint64 to) {
        return from >= 0 && to >= from ? to - from : qint64(-1);
    };
    run->tutorialMs = between(firstArenaMs, tutorialEndMs);
    run->testMs = between(testShownMs, testEndMs);
    run->surveyMs = between(testEndMs, surveyEndMs);
}

// Each question's first answer line.
void readSurvey(const QList<Event> &events, LoggedRun *run)
{
    for (const Event &event : events) {
        if (event.kind != StudyLogReader::SurveyAnswer || event.number < 1 || event.number > 5 ||
            run->asked[event.number])
            continue;
        run->asked[event.number] = true;
        // The program writes 0 for a question left unanswered.
        if (event.value >= 1 && event.value <= 7)
            run->answers[event.number] = event.value;
    }
}

// Every arena's commands: the arenas named by the order in which the
// tutorial's pages start theirs, the test (whose arena starts at the event
// testBegin) by its place.
void readCommands(const QList<Event> &events, qsizetype testBegin, LoggedRun *run)
{
    QStringList arenaNames;
    for (const QList<StudyArenas::Plan> &page : StudyArenas::tutorialPages()) {
        for (const StudyArenas::Plan &plan : page)
            arenaNames << plan.name;
    }
    QString arena;
    int arenasStarted = 0;
    QPointF click;
    bool clicked = false;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const Event &event = events[i];
        switch (event.kind) {
        case StudyLogReader::ArenaStarted:
            arena = i == testBegin
                        ? StudyArenas::test().name
                        : arenaNames.value(arenasStarted,
                                           QStringLiteral("arena-%1").arg(arenasStarted + 1));
            ++arenasStarted;
            clicked = false;
            break;
        case StudyLogReader::RightMouseDown:
            click = event.position;
            clicked = true;
            break;
        case StudyLogReader::SelectionChanged:
            run->commands << LoggedRun::Command{
                arena, event.milliseconds, event.kind, event.robots, {}, false};
            break;
        case StudyLogReader::RobotMoveCommand:
            run->commands << LoggedRun::Command{arena,        event.milliseconds, event.kind,
                                                event.robots, event.position,     true};
            break;
        case StudyLogReader::GroupMoveCommand:
            run->commands << LoggedRun::Command{
                arena, event.milliseconds, event.kind, event.robots, click, clicked};
            break;
        default:
            break;
        }
    }
}

LoggedRun::TestGroup createdGroup(const Event &event, int index)
{
    LoggedRun::TestGroup group;
    group.index = index;
    group.order = event.number;
    group.anchor = event.points.value(0);
    group.createdMs = event.milliseconds;
    group.createdLine = event.line;
    return group;
}

// The earliest open group with the achieved one's anchor and size.
void markAchieved(QList<LoggedRun::TestGroup> &groups, const Event &event)
{
    for (LoggedRun::TestGroup &group : groups) {
        if (group.achievedMs < 0 && group.anchor == event.position && group.order == event.number) {
            group.achievedMs = event.milliseconds;
            group.achievedLine = event.line;
            return;
        }
    }
}

// The test's groups and its counts of selection lines and move commands,
// from the test's events [begin, end); the lines of its move commands.
QList<int> readTest(const QList<Event> &events, qsizetype begin, qsizetype end, LoggedRun *run)
{
    QList<int> commandLines;
    QStringList lastRobots;
    bool anyCommand = false;
    for (qsizetype i = begin; i < end; ++i) {
        const Event &event = events[i];
        switch (event.kind) {
        case StudyLogReader::TargetGroupCreated:
            run->testGroups << createdGroup(event, int(run->testGroups.size()) + 1);
            break;
        case StudyLogReader::TargetGroupAchieved:
            markAchieved(run->testGroups, event);
            break;
        case StudyLogReader::SelectionChanged:
            ++run->testSelectionLines;
            break;
        case StudyLogReader::RobotMoveCommand:
        case StudyLogReader::GroupMoveCommand: {
            if (event.kind == StudyLogReader::RobotMoveCommand)
                ++run->testRobotMoveCommands;
            else
                ++run->testGroupMoveCommands;
            QStringList robots = event.robots;
            robots.sort();
            if (!anyCommand || robots != lastRobots)
                ++run->testSelectionChanges;
            anyCommand = true;
            lastRobots = robots;
            commandLines << event.line;
            break;
        }
        default:
            break;
        }
    }
    return commandLines;
}

// Each test group's groups open when it appeared, and the move commands
// logged while it was open (up to the test's end line for one never
// achieved).
void countWhileOpen(QList<LoggedRun::TestGroup> &groups, const QList<int> &commandLines,
                    int testEndLine)
{
    for (LoggedRun::TestGroup &group : groups) {
        for (const LoggedRun::TestGroup &other : std::as_const(groups)) {
            group.openAtCreation += other.createdMs <= group.createdMs &&
                                    !(other.achievedMs >= 0 && other.achievedMs <= group.createdMs);
        }
        const int until = group.achievedLine > 0 ? group.achievedLine : testEndLine;
        for (int line : commandLines)
            group.commandsWhileOpen += line > group.createdLine && line < until;
    }
}

} // namespace

int LoggedRun::testGroupsAchieved() const
{
    int achieved = 0;
    for (const TestGroup &group : testGroups)
        achieved += group.achievedMs >= 0;
    return achieved;
}

LoggedRun LoggedRun::read(const QList<Event> &events)
{
    LoggedRun run;
    readConditions(events, &run);
    readPhaseLengths(events, &run);
    readSurvey(events, &run);

    qsizetype begin = -1, end = -1;
    findTest(events, &begin, &end);
    readCommands(events, begin, &run);
    if (begin < 0)
        return run;
    run.testInLog = true;
    run.testEnded = end < events.size() && events[end].kind == StudyLogReader::TestConcluded;
    const QList<int> commandLines = readTest(events, begin, end, &run);
    countWhileOpen(run.testGroups, commandLines, end < events.size() ? events[end].line : INT_MAX);
    return run;
}
