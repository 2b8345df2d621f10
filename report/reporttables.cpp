#include "reporttables.h"

#include "report/replayedrun.h"
#include "report/runsummary.h"
#include "report/verifiedrun.h"

#include <QDir>

const char *const ReportTables::fileNames[4] = {"runs.csv", "groups.csv", "commands.csv",
                                                "trajectories.csv"};

bool ReportTables::open(const QString &directory, QString *error)
{
    const QDir dir(directory);
    const struct
    {
        CsvWriter *table;
        QStringList header;
    } tables[] = {
        {&runs,
         {"run",
          "started_at",
          "seed",
          "map",
          "movement",
          "selection",
          "integrity",
          "integrity_line",
          "integrity_reason",
          "stage_reached",
          "tutorial_ms",
          "test_ms",
          "survey_ms",
          "q1",
          "q2",
          "q3",
          "q4",
          "q5",
          "test_groups_achieved",
          "test_move_commands",
          "test_selection_changes",
          "replay_median_ms",
          "replay_largest_ms",
          "replay_in_log_only",
          "replay_in_replay_only",
          "replay_flagged_groups",
          "replay_flags",
          "commands_at_step_time"}},
        {&groups,
         {"run", "arena", "index", "order", "anchor_x", "anchor_y", "created_ms", "achieved_ms",
          "replay_achieved_ms", "covered_by", "path_length", "replay_difference_ms",
          "replay_flag"}},
        {&commands, {"run", "arena", "ms", "kind", "robots", "x", "y"}},
        {&trajectories, {"run", "arena", "ms", "robot", "x", "y"}},
    };
    for (int i = 0; i < 4; ++i) {
        const QString path = dir.filePath(QLatin1String(fileNames[i]));
        if (!tables[i].table->open(path, tables[i].header)) {
            *error = QStringLiteral("cannot write %1: %2")
                         .arg(QDir::toNativeSeparators(path), tables[i].table->errorString());
            return false;
        }
    }
    return true;
}

bool ReportTables::close(QString *error)
{
    bool written = true;
    for (CsvWriter *table : {&runs, &groups, &commands, &trajectories}) {
        if (!table->close() && written) {
            *error = QStringLiteral("cannot write the tables: ") + table->errorString();
            written = false;
        }
    }
    return written;
}

void ReportTables::add(const VerifiedRun &run, const ReplayedRun &replayed)
{
    addRun(run, replayed);
    addGroups(run, replayed);
    addCommands(run);
    addTrajectories(run, replayed);
}

void ReportTables::addRun(const VerifiedRun &run, const ReplayedRun &replayed)
{
    const auto between = [](qint64 from, qint64 to) {
        return from >= 0 && to >= 0 ? to - from : -1;
    };
    int achieved = 0, moves = 0, selections = 0;
    const int test = run.testArena();
    for (const VerifiedRun::Group &group : run.groups)
        achieved += group.arena == test && group.achievedMs >= 0;
    if (test >= 0) {
        for (const StudyLogReader::Event &event : run.arenas[test].input) {
            moves += event.kind == StudyLogReader::RobotMoveCommand ||
                     event.kind == StudyLogReader::GroupMoveCommand;
            selections += event.kind == StudyLogReader::SelectionChanged;
        }
    }
    const qint64 tutorialStart = run.arenas.isEmpty() ? -1 : run.arenas.first().startMs;

    runs << run.name << run.startTime.toString(QStringLiteral("hh:mm:ss.zzz"));
    if (run.conditionsRead) {
        runs << qint64(run.seed) << RunSummary::mapWord(run.conditions.mapName)
             << int(run.conditions.movementMethod) << int(run.conditions.selectionMethod);
    } else {
        runs.skip().skip().skip().skip();
    }
    runs << VerifiedRun::integrityWord(run.integrity);
    runs.known(run.problemLine > 0 ? run.problemLine : -1)
        << run.problem << VerifiedRun::stageWord(run.stageReached);
    runs.known(between(tutorialStart, run.tutorialEndMs));
    runs.known(between(run.testShownMs, run.testEndMs));
    runs.known(between(run.testEndMs, run.surveyEndMs));
    for (int question = 1; question <= 5; ++question)
        runs.known(run.answers[question]);
    runs << achieved << moves << selections;
    runs.known(replayed.medianDifferenceMs).known(replayed.largestDifferenceMs)
        << replayed.achievedInLogOnly << replayed.achievedInReplayOnly
        << int(replayed.flagged.size())
        << RunSummary::flagTexts(run, replayed).join(QStringLiteral("; "));
    runs << replayed.commandsAtStep;
    runs.endRow();
}

void ReportTables::addGroups(const VerifiedRun &run, const ReplayedRun &replayed)
{
    for (int i = 0; i < run.groups.size(); ++i) {
        const VerifiedRun::Group &group = run.groups[i];
        const ReplayedRun::Group &again = replayed.groups[i];
        groups << run.name << run.arenas[group.arena].plan.name << group.index << group.order
               << group.spots.first().x() << group.spots.first().y() << group.createdMs;
        groups.known(group.achievedMs).known(again.achievedMs)
            << again.coveredBy.join(QLatin1Char(' '));
        if (again.pathLength >= 0)
            groups << again.pathLength;
        else
            groups.skip();
        if (group.achievedMs >= 0 && again.achievedMs >= 0)
            groups << again.differenceMs;
        else
            groups.skip();
        groups << again.flag;
        groups.endRow();
    }
}

void ReportTables::addCommands(const VerifiedRun &run)
{
    for (const VerifiedRun::Arena &arena : run.arenas) {
        QPointF click;
        for (const StudyLogReader::Event &event : arena.input) {
            const QString robots = event.robots.join(QLatin1Char(' '));
            switch (event.kind) {
            case StudyLogReader::RightMouseDown:
                click = event.position;
                continue;
            case StudyLogReader::SelectionChanged:
                commands << run.name << arena.plan.name << event.milliseconds
                         << QStringLiteral("selection") << robots;
                commands.skip().skip();
                break;
            case StudyLogReader::RobotMoveCommand:
                commands << run.name << arena.plan.name << event.milliseconds
                         << QStringLiteral("move") << robots << event.position.x()
                         << event.position.y();
                break;
            case StudyLogReader::GroupMoveCommand:
                commands << run.name << arena.plan.name << event.milliseconds
                         << QStringLiteral("group move") << robots << click.x() << click.y();
                break;
            default:
                continue;
            }
            commands.endRow();
        }
    }
}

void ReportTables::addTrajectories(const VerifiedRun &run, const ReplayedRun &replayed)
{
    const QString arena = StudyArenas::test().name;
    for (int step = 0; step < replayed.stepMs.size(); ++step) {
        const QList<QPointF> &positions = replayed.positions[step];
        for (int robot = 0; robot < positions.size(); ++robot) {
            trajectories << run.name << arena << replayed.stepMs[step] << robot
                         << positions[robot].x() << positions[robot].y();
            trajectories.endRow();
        }
    }
}
