#ifndef RUNSUMMARY_H
#define RUNSUMMARY_H

#include "arena/controlmethods.h"
#include "arena/studyconditions.h"

#include <QList>
#include <QString>
#include <QTime>

struct LoggedRun;
struct ReplayedRun;
struct VerifiedRun;

// The few figures of a run that the report's page and plot show, kept for
// every run while the tables take the rest as they go.
struct RunSummary
{
    QString name;
    QString picture; // relative to the report's folder; empty if none
    QTime startTime;
    bool conditionsRead = false;
    StudyConditions conditions;
    bool verified = false;
    // "intact", "altered" or "unreadable".
    QString integrity;
    QString problem;
    bool replayFollows = false;
    QString replayProblem;
    qint64 largestDifferenceMs = -1;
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

    // The replay follows the log, every group within one target tick.
    bool replayWithinOneTick() const;

    static RunSummary of(const VerifiedRun &run, const ReplayedRun &replayed,
                         const LoggedRun &logged);
    // A file that looks like a log but cannot be read.
    static RunSummary unreadable(const QString &name, const QString &reason);
    static QString integrityOf(const VerifiedRun &run);
    // The run's median completion time over its achieved groups of the
    // size (0: of every size); -1 if none.
    double medianCompletionMs(int order = 0) const;
    // "line 12: why", or empty.
    static QString problemText(int line, const QString &reason);
    // "simple", "click", "formation": the words the report uses for a
    // condition.
    static QString mapWord(const QString &mapName);
    static QString selectionWord(SelectionMethod method);
    static QString movementWord(MovementMethod method);
};

#endif
