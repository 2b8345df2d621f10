#include "runreplay.h"

#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/goaltarget.h"
#include "arena/groupplanner.h"
#include "base/mylogger.h"
#include "base/studyrandom.h"

#include <QtMath>

#include <algorithm>
#include <memory>

namespace {

using Event = StudyLogReader::Event;

constexpr int StepInterval = ArenaScene::StepInterval;

// A point as the log writes it: six significant digits.
QPointF asLogged(const QPointF &point)
{
    return QPointF(QString::number(point.x()).toDouble(), QString::number(point.y()).toDouble());
}

// One arena of the run played again, from its start to where it stopped.
class ArenaReplay
{
public:
    ArenaReplay(const VerifiedRun &run, int arena, RunReplay::AtStep atStep, ReplayedRun *result)
        : run(run), arena(run.arenas[arena]), arenaIndex(arena), atStep(atStep), result(result)
    {
        for (int i = 0; i < run.groups.size(); ++i) {
            if (run.groups[i].arena == arenaIndex)
                logged << i;
        }
    }

    void play();

private:
    struct Open
    {
        int group; // index into the run's groups, -1 for one the log does not have
        QList<QPointF> spots;
        QList<double> odometerAtCreation;
    };

    qint64 endMs() const;
    void step();
    // Notes the groups the arena's tick removed and made since last asked.
    void reconcile();
    void give(const Event &command);
    void compare();
    void problem(int line, const QString &reason);
    bool waitingForAchieved() const;

    const VerifiedRun &run;
    const VerifiedRun::Arena &arena;
    int arenaIndex;
    RunReplay::AtStep atStep;
    ReplayedRun *result;
    bool isTest = false;

    QList<int> logged; // the arena's groups in the log, in order of creation
    std::unique_ptr<MyLogger> log;
    std::unique_ptr<ArenaScene> scene;
    qint64 now = 0;
    qint64 elapsed = 0;
    QList<double> odometer;
    // Where the robots stood after the last step: they move only in steps.
    QList<QPointF> positions;
    QList<Open> open;
    int created = 0;
    QList<int> achievedOrder; // the arena's groups as the replay achieves them
    QString extraCreation;
};

qint64 ArenaReplay::endMs() const
{
    if (arena.endMs >= 0)
        return arena.endMs;
    // A log that stops inside the arena: as far as it goes.
    qint64 end = arena.startMs;
    for (const Event &event : arena.input)
        end = qMax(end, event.milliseconds);
    for (int group : logged)
        end = qMax(end, qMax(run.groups[group].createdMs, run.groups[group].achievedMs));
    return end;
}

void ArenaReplay::play()
{
    isTest = arena.plan.name == StudyArenas::test().name;
    StudyRandom::seed(arena.randomState);
    log = MyLogger::inMemory(run.startTime);
    log->setTimeSource([this] { return now; });
    now = arena.startMs;
    scene.reset(StudyArenas::build(arena.plan, run.conditions, log.get()));
    odometer.fill(0.0, scene->robots().size());
    positions = GroupPlanner::positionsOf(scene->robots());
    reconcile();
    if (isTest) {
        result->stepMs << now;
        result->positions << positions;
    }

    for (const Event &event : arena.input) {
        if (event.kind != StudyLogReader::RobotMoveCommand &&
            event.kind != StudyLogReader::GroupMoveCommand)
            continue;
        const qint64 sinceStart = event.milliseconds - arena.startMs;
        if (sinceStart > 0 && sinceStart % StepInterval == 0)
            ++result->commandsAtStep;
        while (arena.startMs + elapsed + StepInterval < event.milliseconds)
            step();
        if (arena.startMs + elapsed + StepInterval == event.milliseconds &&
            atStep == RunReplay::AtStep::StepFirst)
            step();
        give(event);
    }
    const qint64 end = endMs();
    while (arena.startMs + elapsed + StepInterval <= end)
        step();
    isTest = false; // the trajectory ends with the arena
    while (waitingForAchieved() && arena.startMs + elapsed < end + RunReplay::Grace)
        step();
    result->replayedMs += elapsed;
    compare();
}

void ArenaReplay::step()
{
    elapsed += StepInterval;
    now = arena.startMs + elapsed;
    scene->advanceClock(StepInterval);
    const QList<QPointF> after = GroupPlanner::positionsOf(scene->robots());
    for (int r = 0; r < after.size(); ++r) {
        const QPointF d = after[r] - positions[r];
        odometer[r] += qSqrt(d.x() * d.x() + d.y() * d.y());
    }
    positions = after;
    if (isTest) {
        result->stepMs << now;
        result->positions << after;
    }
    if (elapsed % ArenaScene::TickInterval == 0)
        reconcile();
}

void ArenaReplay::reconcile()
{
    const QList<GoalTarget *> &anchors = scene->targets();
    const auto onMap = [&anchors](const QPointF &anchor) {
        return std::any_of(anchors.cbegin(), anchors.cend(),
                           [&anchor](const GoalTarget *target) { return target->pos() == anchor; });
    };
    // Removed by the tick: achieved now, with the robots that stand on them.
    for (auto it = open.begin(); it != open.end();) {
        if (onMap(it->spots.first())) {
            ++it;
            continue;
        }
        if (it->group >= 0) {
            ReplayedRun::Group &group = result->groups[it->group];
            group.achievedMs = now;
            group.pathLength = 0;
            const QList<ArenaRobot *> &robots = scene->robots();
            for (int r = 0; r < robots.size(); ++r) {
                const bool covers =
                    std::any_of(it->spots.cbegin(), it->spots.cend(), [&](const QPointF &spot) {
                        return GoalTarget::discOverlapsTriangle(robots[r]->pos() - spot,
                                                                ArenaRobot::Radius);
                    });
                if (covers) {
                    group.coveredBy << robots[r]->name();
                    group.pathLength += odometer[r] - it->odometerAtCreation[r];
                }
            }
            achievedOrder << it->group;
        }
        it = open.erase(it);
    }
    // Made by the tick (or the arena's set-up): the log's next group, if the
    // replay draws it where the log has it.
    for (const GoalTarget *anchor : anchors) {
        const QPointF position = anchor->pos();
        if (std::any_of(open.cbegin(), open.cend(),
                        [&position](const Open &group) { return group.spots.first() == position; }))
            continue;
        Open group;
        group.spots << position;
        for (const GoalTarget *target : anchor->linkedTargets())
            group.spots << target->pos();
        group.odometerAtCreation = odometer;
        group.group = -1;
        if (created < logged.size()) {
            const VerifiedRun::Group &expected = run.groups[logged[created]];
            if (expected.spots.first() == asLogged(position) &&
                expected.order == group.spots.size())
                group.group = logged[created];
            else
                problem(expected.createdLine,
                        QStringLiteral("the replay places this group at (%1, %2)")
                            .arg(position.x())
                            .arg(position.y()));
        } else if (extraCreation.isEmpty()) {
            extraCreation = QStringLiteral("the replay makes a group at (%1, %2) at %3 ms")
                                .arg(position.x())
                                .arg(position.y())
                                .arg(now);
        }
        ++created;
        open << group;
    }
}

void ArenaReplay::give(const Event &command)
{
    const QList<ArenaRobot *> &robots = scene->robots();
    if (command.kind == StudyLogReader::RobotMoveCommand) {
        robots[command.robots.first().toInt()]->setDestination(command.position);
        return;
    }
    QList<ArenaRobot *> selection;
    for (const QString &name : command.robots)
        selection << robots[name.toInt()];
    GroupPlanner::setGroupLinks(selection);
    for (int i = 0; i < selection.size(); ++i)
        selection[i]->setDestination(command.points[i]);
}

bool ArenaReplay::waitingForAchieved() const
{
    return std::any_of(logged.cbegin(), logged.cend(), [this](int group) {
        return run.groups[group].achievedMs >= 0 && result->groups[group].achievedMs < 0;
    });
}

void ArenaReplay::compare()
{
    QList<int> achievedInLog;
    for (int group : logged) {
        if (run.groups[group].achievedMs >= 0)
            achievedInLog << group;
    }
    std::sort(achievedInLog.begin(), achievedInLog.end(), [this](int a, int b) {
        return run.groups[a].achievedLine < run.groups[b].achievedLine;
    });
    qsizetype lastPosition = -1;
    for (int group : achievedInLog) {
        const VerifiedRun::Group &inLog = run.groups[group];
        const ReplayedRun::Group &replayed = result->groups[group];
        if (replayed.achievedMs < 0) {
            problem(inLog.achievedLine, QStringLiteral("the replay does not achieve this group"));
            continue;
        }
        const qint64 difference = qAbs(replayed.achievedMs - inLog.achievedMs);
        result->largestDifferenceMs = qMax(result->largestDifferenceMs, difference);
        const qsizetype position = achievedOrder.indexOf(group);
        if (position < lastPosition)
            problem(inLog.achievedLine,
                    QStringLiteral("the replay achieves this group out of the log's order"));
        lastPosition = qMax(lastPosition, position);
    }
    for (int group : logged) {
        const qint64 replayedMs = result->groups[group].achievedMs;
        if (run.groups[group].achievedMs < 0 && replayedMs >= 0 && replayedMs <= endMs())
            problem(run.groups[group].createdLine,
                    QStringLiteral("the replay achieves this group at %1 ms; the log does not")
                        .arg(replayedMs));
    }
    if (!extraCreation.isEmpty() && result->follows)
        problem(arena.firstLine, extraCreation);
}

void ArenaReplay::problem(int line, const QString &reason)
{
    if (result->follows || line < result->problemLine) {
        result->problemLine = line;
        result->problem = reason;
    }
    result->follows = false;
}

} // namespace

ReplayedRun RunReplay::replay(const VerifiedRun &run, AtStep atStep)
{
    ReplayedRun result;
    result.groups.resize(run.groups.size());
    if (!run.conditionsRead)
        return result;
    // Only arenas with robots can change: the others are pictures.
    for (int arena = 0; arena < run.arenas.size(); ++arena) {
        if (!run.arenas[arena].plan.robots.isEmpty())
            ArenaReplay(run, arena, atStep, &result).play();
    }
    return result;
}
