#ifndef RUNSUMMARY_H
#define RUNSUMMARY_H

#include "arena/controlmethods.h"
#include "arena/studyconditions.h"

#include <QList>
#include <QString>
#include <QTime>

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
    QString problem;
    bool replayFollows = false;
    QString replayProblem;
    qint64 largestDifferenceMs = -1;
    int commandsAtStep = 0;
    qint64 playedMs = 0;   // the run from its start to its last line
    qint64 replayedMs = 0; // the arenas' time the replay went through
    qint64 testMs = -1;
    int testGroupsAchieved = 0;
    int testMoveCommands = 0;
    // Each achieved test group's time from its creation to its achievement.
    QList<qint64> completionMs;

    // The replay follows the log, every group within one target tick.
    bool replayWithinOneTick() const;

    static RunSummary of(const VerifiedRun &run, const ReplayedRun &replayed);
    // "line 12: why", or empty.
    static QString problemText(int line, const QString &reason);
    // "simple", "click", "formation": the words the report uses for a
    // condition.
    static QString mapWord(const QString &mapName);
    static QString selectionWord(SelectionMethod method);
    static QString movementWord(MovementMethod method);
};

#endif
