#ifndef RUNSUMMARY_H
#define RUNSUMMARY_H

#include "arena/controlmethods.h"
#include "arena/studyconditions.h"
#include "report/verifiedrun.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

struct LoggedRun;
struct ReplayedRun;

// The few figures of a run that the report's page and plot show, kept for
// every run while the tables take the rest as they go.
struct RunSummary
{
    QString name;
    QString picture; // relative to the report's folder; empty if none
    QTime startTime;
    bool conditionsRead = false;
    StudyConditions conditions;
    bool verified = false; // intact
    QString problem;
    VerifiedRun::Integrity integrity = VerifiedRun::Integrity::Unreadable;
    VerifiedRun::Stage stageReached = VerifiedRun::Stage::None;
    int problemLine = 0;
    bool replayFollows = false; // no group flagged
    QString replayProblem;
    qint64 medianDifferenceMs = -1;
    qint64 largestDifferenceMs = -1;
    // Each flagged group: which, its line, how far and why.
    QStringList flaggedGroups;
    int commandsAtStep = 0;
    qint64 playedMs = 0;   // the run from its start to its last line
    qint64 replayedMs = 0; // the arenas' time the replay went through
    // As the log's own lines tell them; -1 where the log holds no test.
    qint64 testMs = -1;
    int testGroupsAchieved = -1;
    int testMoveCommands = -1;
    // Each achieved test group's time from its creation to its achievement,
    // and the group's size, in the order the groups were created.
    QList<qint64> completionMs;
    QList<int> completionOrders;

    static RunSummary of(const VerifiedRun &run, const ReplayedRun &replayed,
                         const LoggedRun &logged);
    // A file that looks like a log but cannot be read.
    static RunSummary unreadable(const QString &name, const QString &reason);
    // The run's median completion time over its achieved groups of the
    // size (0: of every size); -1 if none.
    double medianCompletionMs(int order = 0) const;
    // "line 12: why", or empty.
    static QString problemText(int line, const QString &reason);
    // "test group 3, line 812: achieved 3004 ms later in the replay than in
    // the log": one per flagged group.
    static QStringList flagTexts(const VerifiedRun &run, const ReplayedRun &replayed);
    // "simple", "click", "formation": the words the report uses for a
    // condition.
    static QString mapWord(const QString &mapName);
    static QString selectionWord(SelectionMethod method);
    static QString movementWord(MovementMethod method);
};

#endif
