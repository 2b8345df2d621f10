#ifndef REPLAYEDRUN_H
#define REPLAYEDRUN_H

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// What RunReplay makes of a verified run by playing it again with the
// arenas themselves: when each group is achieved in the replay, which robots
// stood on it and how far they went for it, and where the test's robots were
// after every step.
struct ReplayedRun
{
    // One entry per group of the verified run, in the same order.
    struct Group
    {
        qint64 achievedMs = -1; // -1: not achieved in the replay
        QStringList coveredBy;  // the robots on its spots when it was achieved
        double pathLength = -1; // how far those robots went from its creation on
    };

    QList<Group> groups;

    // False where the replay cannot follow the log: a group the log reports
    // achieved that the replay does not achieve (or in another order), a
    // group that the replay achieves and the log does not, a group the
    // replay places elsewhere. The first such line and why.
    bool follows = true;
    int problemLine = 0;
    QString problem;

    // The largest difference between a group's achieved time in the log and
    // in the replay, over the groups achieved in both; -1 if there are none.
    qint64 largestDifferenceMs = -1;
    // Commands logged at the very millisecond of a robot step, where the log
    // leaves open whether the step came first (see RunReplay).
    int commandsAtStep = 0;
    // The arenas' time replayed, in milliseconds.
    qint64 replayedMs = 0;

    // The test's robots after every step, from the arena's start on:
    // stepMs[i] is the time of step i, positions[i][r] where robot r stood.
    QList<qint64> stepMs;
    QList<QList<QPointF>> positions;
};

#endif
