/*
 * Plays each arena of a verified run again through the arena model on a manual clock, and notes
 * when each target group is achieved so that the replay can be set against the log. ArenaReplay
 * seeds the generator with the arena's stored state and builds the scene. It gives the logged move
 * commands at their times and advances the scene in StepInterval steps. On each tick-aligned step
 * it matches the scene's target anchors against its open groups: anchors that are gone are
 * achieved, and new ones are paired with the log's groups in order of creation. replay() then
 * gathers the per-group differences into a median and a largest value, and orders the flags by log
 * line.
 */
#include "runreplay.h"

#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/goaltarget.h"
#include "arena/groupplanner.h"
#include "arena/studyarenas.h"
#include "base/mylogger.h"
#include "base/studyrandom.h"
#include "report/arenamaps.h"

#include <QtMath>

#include <algorithm>
#include <memory>

namespace {

using Event = StudyLogReader::Event;

constexpr int StepInterval = ArenaScene::StepInterval;

// A point as the log writes it: six significant digits.
QPointF asLogged(const QPointF &point)
{
    // QString::number uses six significant digits by default, so a replayed 123.45678 becomes
    // 123.457. Exact equality with the logged point then works in match().
    return QPointF(QString::number(point.x()).toDouble(), QString::number(point.y()).toDouble());
}

// One arena of the run played again, from its start to where it stopped.
class ArenaReplay
{
public:
    // Keeps references into run, which must outlive the replay. It collects the indices of the
    // run's groups that belong to this arena, keeping their order in run.groups.
    ArenaReplay(const VerifiedRun &run, int arena, RunReplay::AtStep atStep, ArenaMaps *maps,
                ReplayedRun *result)
        : run(run), arena(run.arenas[arena]), arenaIndex(arena), atStep(atStep), maps(maps),
          result(result)
    {
        for (int i = 0; i < run.groups.size(); ++i) {
            if (run.groups[i].arena == arenaIndex)
                logged << i;
        }
    }

    void play();

private:
    // A group the replay has seen appear on the map. The first entry of spots is the anchor's
    // position, which identifies the group. The snapshot of each robot's odometer lets achieve()
    // measure the path walked since creation.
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
    // The open groups whose anchors are no longer on the map: achieved now.
    void noteRemoved(const QList<GoalTarget *> &anchors);
    // The group's time and length of path, with the robots that stand on
    // its targets.
    void achieve(const Open &removed);
    // The anchors on the map that no open group has: new groups.
    void noteMade(const QList<GoalTarget *> &anchors);
    // A group just made, matched with the log's next one if the replay draws
    // it where the log has it.
    void match(Open &group);
    void give(const Event &command);
    void compare();
    void flag(int group, int line, const QString &reason);
    bool waitingForAchieved() const;

    const VerifiedRun &run;
    const VerifiedRun::Arena &arena;
    int arenaIndex;
    RunReplay::AtStep atStep;
    ArenaMaps *maps;
    ReplayedRun *result;
    bool isTest = false;

    QList<int> logged; // the arena's groups in the log, in order of creation
    std::unique_ptr<MyLogger> log;
    StudyArenas::Arena scene;
    // The replay's current time in log milliseconds. The in-memory logger reads it, so the lines
    // the scene writes carry the step's time.
    qint64 now = 0;
    // Milliseconds since the arena's start, always a multiple of StepInterval.
    qint64 elapsed = 0;
    QList<double> odometer;
    // Where the robots stood after the last step: they move only in steps.
    QList<QPointF> positions;
    QList<Open> open;
    // How many groups the replay has made so far, which is also the index into logged of the next
    // group to match.
    int created = 0;
    // The first group made beyond the log's count. It is reported only if nothing else was
    // flagged.
    QString extraCreation;
};

qint64 ArenaReplay::endMs() const
{
    // A closed arena ends at its logged end. Otherwise the end is the latest time among its input
    // events and its groups' creations and achievements. A value of -1 never wins over startMs.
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
    // Seeding must come before the build, so the scene draws the same groups the arena drew from
    // the run's generator.
    StudyRandom::seed(arena.randomState);
    log = MyLogger::inMemory(run.startTime);
    // The logger reads the time from now, so every line the scene writes is stamped with the
    // replay's clock rather than the wall clock.
    log->setTimeSource([this] { return now; });
    now = arena.startMs;
    // With the Manual clock, only advanceClock() in step() moves the scene.
    scene.reset(StudyArenas::build(arena.plan, run.conditions, log.get(),
                                   StudyArenas::Clock::Manual, nullptr, ArenaMaps::itemsOf(maps)));
    odometer.fill(0.0, scene->robots().size());
    positions = GroupPlanner::positionsOf(scene->robots());
    // Notes the groups the set-up made, so they are matched against the log's first groups before
    // any step.
    reconcile();
    if (isTest) {
        result->stepMs << now;
        result->positions << positions;
    }

    for (const Event &event : arena.input) {
        if (event.kind != StudyLogReader::RobotMoveCommand &&
            event.kind != StudyLogReader::GroupMoveCommand)
            continue;
        // Counts commands logged exactly on a step boundary, where the AtStep choice matters. For
        // example, with a start of 1000 a command at 1150 gives 150 % 50 == 0 and is counted.
        const qint64 sinceStart = event.milliseconds - arena.startMs;
        if (sinceStart > 0 && sinceStart % StepInterval == 0)
            ++result->commandsAtStep;
        // Runs every step whose time lies strictly before the command. With a start of 1000 and a
        // command at 1120, it steps to 1050 and 1100, then gives the command. A command at 1150
        // stops at 1100, and StepFirst then takes the 1150 step before giving it.
        while (arena.startMs + elapsed + StepInterval < event.milliseconds)
            step();
        if (arena.startMs + elapsed + StepInterval == event.milliseconds &&
            atStep == RunReplay::AtStep::StepFirst)
            step();
        give(event);
    }
    const qint64 end = endMs();
    // Steps up to and including the arena's end.
    while (arena.startMs + elapsed + StepInterval <= end)
        step();
    isTest = false; // the trajectory ends with the arena
    // Grace steps are not recorded as trajectory. They continue only while a group the log
    // achieved is still unachieved here, and stop by end + Grace.
    while (waitingForAchieved() && arena.startMs + elapsed < end + RunReplay::Grace)
        step();
    result->replayedMs += elapsed;
    compare();
}

void ArenaReplay::step()
{
    // now is set before advanceClock, so log lines written during the step carry that step's time.
    elapsed += StepInterval;
    now = arena.startMs + elapsed;
    scene->advanceClock(StepInterval);
    // Most steps move no robot: the positions are copied only when one moves.
    const QList<ArenaRobot *> &robots = scene->robots();
    for (int r = 0; r < robots.size(); ++r) {
        const QPointF at = robots[r]->pos();
        const QPointF d = at - positions.at(r);
        if (d.isNull())
            continue;
        // Adds the Euclidean distance moved this step; a robot that stays put adds nothing.
        odometer[r] += qSqrt(d.x() * d.x() + d.y() * d.y());
        positions[r] = at;
    }
    if (isTest) {
        result->stepMs << now;
        result->positions << positions;
    }
    // Groups are checked only on steps at multiples of TickInterval, which is when the arena's
    // tick can remove and add them.
    if (elapsed % ArenaScene::TickInterval == 0)
        reconcile();
}

void ArenaReplay::reconcile()
{
    const QList<GoalTarget *> &anchors = scene->targets();
    // Removals are noted before additions, so the groups achieved on a tick are closed before
    // their replacements are matched.
    noteRemoved(anchors);
    noteMade(anchors);
}

void ArenaReplay::noteRemoved(const QList<GoalTarget *> &anchors)
{
    const auto onMap = [&anchors](const QPointF &anchor) {
        return std::any_of(anchors.cbegin(), anchors.cend(),
                           [&anchor](const GoalTarget *target) { return target->pos() == anchor; });
    };
    // A group counts as removed when no target on the map sits exactly at its anchor. Unmatched
    // groups (group -1) are dropped without recording an achievement.
    for (auto it = open.begin(); it != open.end();) {
        if (onMap(it->spots.first())) {
            ++it;
            continue;
        }
        if (it->group >= 0)
            achieve(*it);
        it = open.erase(it);
    }
}

void ArenaReplay::achieve(const Open &removed)
{
    // The achievement time is the tick's step time. The path length is summed only over robots
    // whose disc overlaps any of the group's target triangles at that moment.
    ReplayedRun::Group &group = result->groups[removed.group];
    group.achievedMs = now;
    group.pathLength = 0;
    const QList<ArenaRobot *> &robots = scene->robots();
    for (int r = 0; r < robots.size(); ++r) {
        const bool covers =
            std::any_of(removed.spots.cbegin(), removed.spots.cend(), [&](const QPointF &spot) {
                return GoalTarget::discOverlapsTriangle(robots[r]->pos() - spot,
                                                        ArenaRobot::Radius);
            });
        if (covers) {
            group.coveredBy << robots[r]->name();
            // The distance this robot walked since the group appeared.
            group.pathLength += odometer[r] - removed.odometerAtCreation[r];
        }
    }
}

void ArenaReplay::noteMade(const QList<GoalTarget *> &anchors)
{
    // Made by the tick (or the arena's set-up).
    for (const GoalTarget *anchor : anchors) {
        const QPointF position = anchor->pos();
        // An anchor whose position matches no open group's anchor is a new group.
        if (std::any_of(open.cbegin(), open.cend(),
                        [&position](const Open &group) { return group.spots.first() == position; }))
            continue;
        Open group;
        group.spots << position;
        for (const GoalTarget *target : anchor->linkedTargets())
            group.spots << target->pos();
        // Snapshot for achieve(): the path length is the current odometer minus this.
        group.odometerAtCreation = odometer;
        group.group = -1;
        match(group);
        // Counted whether or not the match succeeded, so the next new group is compared with the
        // log's next group.
        ++created;
        open << group;
    }
}

void ArenaReplay::match(Open &group)
{
    const QPointF position = group.spots.first();
    if (created < logged.size()) {
        const VerifiedRun::Group &expected = run.groups[logged[created]];
        // Both the anchor, rounded as the log writes it, and the group's size (its number of
        // spots) must agree. On a mismatch the log's group is flagged and this group stays
        // unmatched.
        if (expected.spots.first() == asLogged(position) && expected.order == group.spots.size())
            group.group = logged[created];
        else
            flag(logged[created], expected.createdLine,
                 QStringLiteral("placed at (%1, %2) in the replay")
                     .arg(position.x())
                     .arg(position.y()));
    } else if (extraCreation.isEmpty()) {
        extraCreation = QStringLiteral("the replay makes a group at (%1, %2) at %3 ms")
                            .arg(position.x())
                            .arg(position.y())
                            .arg(now);
    }
}

void ArenaReplay::give(const Event &command)
{
    const QList<ArenaRobot *> &robots = scene->robots();
    if (command.kind == StudyLogReader::RobotMoveCommand) {
        // Robot names are indices, as the verifier's distinctRobots checks. A single-robot command
        // sends the first named robot.
        robots[command.robots.first().toInt()]->setDestination(command.position);
        return;
    }
    QList<ArenaRobot *> selection;
    for (const QString &name : command.robots)
        selection << robots[name.toInt()];
    // Links the selection, then gives points[i] to the i-th robot named, in the order logged.
    GroupPlanner::setGroupLinks(selection);
    for (int i = 0; i < selection.size(); ++i)
        selection[i]->setDestination(command.points[i]);
}

bool ArenaReplay::waitingForAchieved() const
{
    // True while some group the log achieved has no achievement in the replay yet.
    return std::any_of(logged.cbegin(), logged.cend(), [this](int group) {
        return run.groups[group].achievedMs >= 0 && result->groups[group].achievedMs < 0;
    });
}

void ArenaReplay::compare()
{
    for (int group : logged) {
        const VerifiedRun::Group &inLog = run.groups[group];
        ReplayedRun::Group &replayed = result->groups[group];
        // Three cases: achieved only in the log; achieved only in the replay, counted only up to
        // endMs so that grace steps do not raise it; or achieved in both, where the signed
        // difference is kept. For example, a log time of 5000 and a replay time of 5100 give +100,
        // which is within ToleranceMs.
        if (inLog.achievedMs >= 0 && replayed.achievedMs < 0) {
            ++result->achievedInLogOnly;
            flag(group, inLog.achievedLine,
                 QStringLiteral("achieved at %1 ms in the log, not in the replay")
                     .arg(inLog.achievedMs));
        } else if (inLog.achievedMs < 0 && replayed.achievedMs >= 0 &&
                   replayed.achievedMs <= endMs()) {
            ++result->achievedInReplayOnly;
            flag(group, inLog.createdLine,
                 QStringLiteral("achieved at %1 ms in the replay, not in the log")
                     .arg(replayed.achievedMs));
        } else if (inLog.achievedMs >= 0) {
            replayed.differenceMs = replayed.achievedMs - inLog.achievedMs;
            if (qAbs(replayed.differenceMs) > RunReplay::ToleranceMs)
                flag(group, inLog.achievedLine,
                     QStringLiteral("achieved %1 ms %2 in the replay than in the log")
                         .arg(qAbs(replayed.differenceMs))
                         .arg(replayed.differenceMs > 0 ? QStringLiteral("later")
                                                        : QStringLiteral("earlier")));
        }
    }
    // result is shared by every arena, so an extra creation is reported only when no arena so far
    // has flagged anything.
    if (!extraCreation.isEmpty() && result->flagged.isEmpty())
        flag(-1, arena.firstLine, extraCreation);
}

void ArenaReplay::flag(int group, int line, const QString &reason)
{
    if (group >= 0) {
        QString &text = result->groups[group].flag;
        if (!text.isEmpty())
            return; // one reason a group: the first found
        text = reason;
    }
    // Flags without a group (-1) are always appended; a group's flag is appended only the first
    // time.
    result->flagged << ReplayedRun::Flag{group, line, reason};
}

} // namespace

ReplayedRun RunReplay::replay(const VerifiedRun &run, AtStep atStep, ArenaMaps *maps)
{
    ReplayedRun result;
    // Sized like run.groups, so a group's index means the same in both.
    result.groups.resize(run.groups.size());
    if (!run.conditionsRead)
        return result;
    // Only arenas with robots can change: the others are pictures.
    for (int arena = 0; arena < run.arenas.size(); ++arena) {
        if (!run.arenas[arena].plan.robots.isEmpty())
            ArenaReplay(run, arena, atStep, maps, &result).play();
    }

    QList<qint64> differences;
    // Only groups achieved in both the log and the replay contribute, as absolute differences.
    for (int i = 0; i < run.groups.size(); ++i) {
        if (run.groups[i].achievedMs >= 0 && result.groups[i].achievedMs >= 0)
            differences << qAbs(result.groups[i].differenceMs);
    }
    if (!differences.isEmpty()) {
        std::sort(differences.begin(), differences.end());
        const qsizetype n = differences.size();
        // Integer median. For an even count the middle pair is averaged and truncated, so 40 and
        // 71 give 55.
        result.medianDifferenceMs =
            n % 2 ? differences[n / 2] : (differences[n / 2 - 1] + differences[n / 2]) / 2;
        result.largestDifferenceMs = differences.last();
    }
    // A stable sort keeps the order in which flags were found among those on the same line, so the
    // first problem is the earliest line.
    std::stable_sort(
        result.flagged.begin(), result.flagged.end(),
        [](const ReplayedRun::Flag &a, const ReplayedRun::Flag &b) { return a.line < b.line; });
    result.follows = result.flagged.isEmpty();
    if (!result.follows) {
        result.problemLine = result.flagged.first().line;
        result.problem = result.flagged.first().reason;
    }
    return result;
}
