#ifndef REPLAYEDRUN_H
#define REPLAYEDRUN_H

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// What RunReplay makes of a verified run by playing it again with the
// arenas themselves: when each group is achieved in the replay, which robots
// stood on it and how far they went for it, and where the test's robots were
// after every step; and how far the replay agrees with the log. The replay is
// evidence beside the log's integrity, never a verdict on it.
struct ReplayedRun
{
    // One entry per group of the verified run, in the same order.
    struct Group
    {
        qint64 achievedMs = -1; // -1: not achieved in the replay
        QStringList coveredBy;  // the robots on its spots when it was achieved
        double pathLength = -1; // how far those robots went from its creation on
        // Replayed minus logged achievement time, for a group achieved in
        // both; 0 otherwise.
        qint64 differenceMs = 0;
        // Why the group is flagged; empty when the replay agrees with the log
        // within RunReplay::ToleranceMs.
        QString flag;
    };

    // A group where the replay and the log disagree beyond what the
    // program's timers explain.
    struct Flag
    {
        int group = 0; // index into groups
        int line = 0;  // the log's line of the group: achieved, else created
        QString reason;
    };

    QList<Group> groups;

    // The replay's agreement with the log, as figures: the median and the
    // largest of |replayed - logged| over the groups achieved in both (-1 if
    // there are none), and the groups achieved in one and not the other.
    qint64 medianDifferenceMs = -1;
    qint64 largestDifferenceMs = -1;
    int achievedInLogOnly = 0;
    int achievedInReplayOnly = 0;
    // The groups beyond the tolerance, in the order of their lines.
    QList<Flag> flagged;

    // No group flagged. Otherwise the first flagged group's line and why.
    bool follows = true;
    int problemLine = 0;
    QString problem;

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
