#include "runsummary.h"

#include "arena/arenascene.h"
#include "report/replayedrun.h"
#include "report/verifiedrun.h"

RunSummary RunSummary::of(const VerifiedRun &run, const ReplayedRun &replayed)
{
    RunSummary summary;
    summary.name = run.name;
    summary.startTime = run.startTime;
    summary.conditionsRead = run.conditionsRead;
    summary.conditions = run.conditions;
    summary.verified = run.verified;
    summary.problem = problemText(run.problemLine, run.problem);
    summary.replayFollows = replayed.follows;
    summary.replayProblem = problemText(replayed.problemLine, replayed.problem);
    summary.largestDifferenceMs = replayed.largestDifferenceMs;
    summary.commandsAtStep = replayed.commandsAtStep;
    summary.replayedMs = replayed.replayedMs;
    summary.playedMs = qMax(run.surveyEndMs, run.testEndMs);
    for (const VerifiedRun::Arena &arena : run.arenas) {
        summary.playedMs = qMax(summary.playedMs, arena.endMs);
        for (const StudyLogReader::Event &event : arena.input)
            summary.playedMs = qMax(summary.playedMs, event.milliseconds);
    }
    if (run.testShownMs >= 0 && run.testEndMs >= 0)
        summary.testMs = run.testEndMs - run.testShownMs;
    const int test = run.testArena();
    for (const VerifiedRun::Group &group : run.groups) {
        if (group.arena != test || group.achievedMs < 0)
            continue;
        ++summary.testGroupsAchieved;
        summary.completionMs << group.achievedMs - group.createdMs;
    }
    if (test >= 0) {
        for (const StudyLogReader::Event &event : run.arenas[test].input) {
            summary.testMoveCommands += event.kind == StudyLogReader::RobotMoveCommand ||
                                        event.kind == StudyLogReader::GroupMoveCommand;
        }
    }
    return summary;
}

bool RunSummary::replayWithinOneTick() const
{
    return replayFollows && largestDifferenceMs <= ArenaScene::TickInterval;
}

QString RunSummary::problemText(int line, const QString &reason)
{
    return line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(reason) : QString();
}

QString RunSummary::mapWord(const QString &mapName)
{
    return mapName.section(QLatin1Char('.'), 0, 0);
}

QString RunSummary::selectionWord(SelectionMethod method)
{
    return method == SelectionMethod::Click ? QStringLiteral("click") : QStringLiteral("box");
}

QString RunSummary::movementWord(MovementMethod method)
{
    return method == MovementMethod::Formation ? QStringLiteral("formation")
                                               : QStringLiteral("translation");
}
