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
    qint64 firstArenaMs = -1, tutorialEndMs = -1, testShownMs = -1, testEndMs = -1,
           surveyEndMs = -1;
    for (const Event &event : events) {
        switch (event.kind) {
        case StudyLogReader::MapChosen:
            if (run.mapName.isEmpty())
                run.mapName = event.name;
            break;
        case StudyLogReader::MovementMethodChosen:
            if (run.movementMethod < 0)
                run.movementMethod = event.number;
            break;
        case StudyLogReader::SelectionMethodChosen:
            if (run.selectionMethod < 0)
                run.selectionMethod = event.number;
            break;
        case StudyLogReader::ArenaStarted:
            if (firstArenaMs < 0)
                firstArenaMs = event.milliseconds;
            break;
        case StudyLogReader::TutorialConcluded:
            if (tutorialEndMs < 0)
                tutorialEndMs = event.milliseconds;
            break;
        case StudyLogReader::TestSetUp:
            if (testShownMs < 0)
                testShownMs = event.milliseconds;
            break;
        case StudyLogReader::TestConcluded:
            if (testEndMs < 0)
                testEndMs = event.milliseconds;
            break;
        case StudyLogReader::SurveyConcluded:
            if (surveyEndMs < 0)
                surveyEndMs = event.milliseconds;
            break;
        case StudyLogReader::SurveyAnswer:
            if (event.number >= 1 && event.number <= 5 && !run.asked[event.number]) {
                run.asked[event.number] = true;
                // The program writes 0 for a question left unanswered.
                if (event.value >= 1 && event.value <= 7)
                    run.answers[event.number] = event.value;
            }
            break;
        default:
            break;
        }
    }
    const auto between = [](qint64 from, qint64 to) {
        return from >= 0 && to >= from ? to - from : qint64(-1);
    };
    run.tutorialMs = between(firstArenaMs, tutorialEndMs);
    run.testMs = between(testShownMs, testEndMs);
    run.surveyMs = between(testEndMs, surveyEndMs);

    qsizetype begin = -1, end = -1;
    findTest(events, &begin, &end);

    // Every arena's commands: the arenas named by the order in which the
    // tutorial's pages start theirs, the test by its place.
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
            arena = i == begin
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
            run.commands << Command{arena, event.milliseconds, event.kind, event.robots, {}, false};
            break;
        case StudyLogReader::RobotMoveCommand:
            run.commands << Command{arena,        event.milliseconds, event.kind,
                                    event.robots, event.position,     true};
            break;
        case StudyLogReader::GroupMoveCommand:
            run.commands << Command{arena,  event.milliseconds, event.kind, event.robots, click,
                                    clicked};
            break;
        default:
            break;
        }
    }

    if (begin < 0)
        return run;
    run.testInLog = true;
    run.testEnded = end < events.size() && events[end].kind == StudyLogReader::TestConcluded;

    QList<int> commandLines;
    QStringList lastRobots;
    bool anyCommand = false;
    for (qsizetype i = begin; i < end; ++i) {
        const Event &event = events[i];
        switch (event.kind) {
        case StudyLogReader::TargetGroupCreated: {
            TestGroup group;
            group.index = int(run.testGroups.size()) + 1;
            group.order = event.number;
            group.anchor = event.points.value(0);
            group.createdMs = event.milliseconds;
            group.createdLine = event.line;
            run.testGroups << group;
            break;
        }
        case StudyLogReader::TargetGroupAchieved:
            // The earliest open group with this anchor and size.
            for (TestGroup &group : run.testGroups) {
                if (group.achievedMs < 0 && group.anchor == event.position &&
                    group.order == event.number) {
                    group.achievedMs = event.milliseconds;
                    group.achievedLine = event.line;
                    break;
                }
            }
            break;
        case StudyLogReader::SelectionChanged:
            ++run.testSelectionLines;
            break;
        case StudyLogReader::RobotMoveCommand:
        case StudyLogReader::GroupMoveCommand: {
            if (event.kind == StudyLogReader::RobotMoveCommand)
                ++run.testRobotMoveCommands;
            else
                ++run.testGroupMoveCommands;
            QStringList robots = event.robots;
            robots.sort();
            if (!anyCommand || robots != lastRobots)
                ++run.testSelectionChanges;
            anyCommand = true;
            lastRobots = robots;
            commandLines << event.line;
            break;
        }
        default:
            break;
        }
    }
    const int testEndLine = end < events.size() ? events[end].line : INT_MAX;
    for (TestGroup &group : run.testGroups) {
        for (const TestGroup &other : std::as_const(run.testGroups)) {
            group.openAtCreation += other.createdMs <= group.createdMs &&
                                    !(other.achievedMs >= 0 && other.achievedMs <= group.createdMs);
        }
        const int until = group.achievedLine > 0 ? group.achievedLine : testEndLine;
        for (int line : std::as_const(commandLines))
            group.commandsWhileOpen += line > group.createdLine && line < until;
    }
    return run;
}
