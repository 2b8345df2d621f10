/*
 * Gathers a run's summary figures from its verification, its replay and its logged reading, and
 * provides the small text helpers the report uses for problems, flags and condition words. of()
 * copies the verdicts and takes the latest time the log shows; it keeps, in parallel lists, the
 * completion time and size of each achieved test group. medianCompletionMs() works from those
 * lists.
 */
#include "runsummary.h"

#include "report/loggedrun.h"
#include "report/replayedrun.h"
#include "report/verifiedrun.h"

#include <algorithm>

RunSummary RunSummary::of(const VerifiedRun &run, const ReplayedRun &replayed,
                          const LoggedRun &logged)
{
    RunSummary summary;
    summary.name = run.name;
    summary.startTime = run.startTime;
    summary.conditionsRead = run.conditionsRead;
    summary.conditions = run.conditions;
    summary.verified = run.verified;
    // An empty string when the problem line is 0, that is, when verification found nothing.
    summary.problem = problemText(run.problemLine, run.problem);
    summary.integrity = run.integrity;
    summary.stageReached = run.stageReached;
    summary.problemLine = run.problemLine;
    summary.replayFollows = replayed.follows;
    summary.replayProblem = problemText(replayed.problemLine, replayed.problem);
    summary.medianDifferenceMs = replayed.medianDifferenceMs;
    summary.largestDifferenceMs = replayed.largestDifferenceMs;
    summary.flaggedGroups = flagTexts(run, replayed);
    summary.commandsAtStep = replayed.commandsAtStep;
    summary.replayedMs = replayed.replayedMs;
    // playedMs becomes the latest time anywhere in the run: survey end, test end, each arena's end
    // and each of its input events.
    summary.playedMs = qMax(run.surveyEndMs, run.testEndMs);
    for (const VerifiedRun::Arena &arena : run.arenas) {
        summary.playedMs = qMax(summary.playedMs, arena.endMs);
        for (const StudyLogReader::Event &event : arena.input)
            summary.playedMs = qMax(summary.playedMs, event.milliseconds);
    }
    summary.testMs = logged.testMs;
    // The test figures keep their -1 defaults unless the log holds a test.
    if (logged.testInLog) {
        summary.testGroupsAchieved = logged.testGroupsAchieved();
        summary.testMoveCommands = logged.testMoveCommands();
    }
    for (const LoggedRun::TestGroup &group : logged.testGroups) {
        if (group.achievedMs < 0)
            continue;
        // completionMs and completionOrders grow together, one entry per achieved group, so index
        // i describes the same group in both.
        summary.completionMs << group.completionMs();
        summary.completionOrders << group.order;
    }
    return summary;
}

RunSummary RunSummary::unreadable(const QString &name, const QString &reason)
{
    RunSummary summary;
    summary.name = name;
    // An unreadable file has only its name, its integrity and the reason; every figure keeps its
    // default.
    summary.integrity = VerifiedRun::Integrity::Unreadable;
    summary.problem = reason;
    summary.replayFollows = false;
    return summary;
}

double RunSummary::medianCompletionMs(int order) const
{
    QList<qint64> values;
    for (qsizetype i = 0; i < completionMs.size(); ++i) {
        // order 0 takes every group. Otherwise only groups of that size count.
        if (order == 0 || completionOrders[i] == order)
            values << completionMs[i];
    }
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // The average is taken as a double, so 1000 and 1501 give 1250.5.
    return n % 2 ? double(values[n / 2]) : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

QStringList RunSummary::flagTexts(const VerifiedRun &run, const ReplayedRun &replayed)
{
    QStringList texts;
    for (const ReplayedRun::Flag &flag : replayed.flagged) {
        QString which;
        if (flag.group >= 0) {
            const VerifiedRun::Group &group = run.groups[flag.group];
            // A group flag is prefixed with its arena's plan name and the group's 1-based index
            // within that arena. Arena-wide flags (group -1) get no prefix.
            which = QStringLiteral("%1 group %2, ")
                        .arg(run.arenas[group.arena].plan.name)
                        .arg(group.index);
        }
        texts << which + problemText(flag.line, flag.reason);
    }
    return texts;
}

QString RunSummary::problemText(int line, const QString &reason)
{
    // A line of 0 or less gives an empty string, whatever the reason.
    return line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(reason) : QString();
}

QString RunSummary::mapWord(const QString &mapName)
{
    // The text before the first dot, so "simple.png" becomes "simple".
    return mapName.section(QLatin1Char('.'), 0, 0);
}

QString RunSummary::selectionWord(SelectionMethod method)
{
    // Every method other than Click is reported as "box".
    return method == SelectionMethod::Click ? QStringLiteral("click") : QStringLiteral("box");
}

QString RunSummary::movementWord(MovementMethod method)
{
    return method == MovementMethod::Formation ? QStringLiteral("formation")
                                               : QStringLiteral("translation");
}
