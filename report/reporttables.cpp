/*
 * Writes the study report as six CSV tables whose files and columns are fixed by tables(). open()
 * opens one writer per table in that list's order, add() appends every table's rows for one
 * verified run, and close() finishes all of them. Trajectory rows are built separately by
 * trajectoryMember() as a gzip member, which add() then writes into the compressed trajectories
 * table. A run that cannot be read gets a row in runs.csv only, through addUnreadable().
 */
#include "reporttables.h"

#include "arena/studyarenas.h"
#include "base/surveyquestions.h"
#include "report/loggedrun.h"
#include "report/replayedrun.h"
#include "report/runsummary.h"
#include "report/verifiedrun.h"

#include <QDir>

// Each add function writes its values in the column order given here, so adding, removing or
// moving a column means changing the matching writes and skip() calls as well. The list is a
// function-local static, so it is built once, on the first call.
const QList<ReportTables::Table> &ReportTables::tables()
{
    static const QList<Table> list = {
        {"runs.csv",
         {"run",
          "integrity",
          "integrity_line",
          "integrity_reason",
          "stage_reached",
          "started_at",
          "seed",
          "map",
          "selection",
          "movement",
          "tutorial_ms",
          "test_ms",
          "survey_ms",
          "q1",
          "q2",
          "q3",
          "q4",
          "q5",
          "test_groups_created",
          "test_groups_achieved",
          "test_move_commands",
          "test_selection_changes",
          "test_selection_lines",
          "replay_median_ms",
          "replay_largest_ms",
          "replay_in_log_only",
          "replay_in_replay_only",
          "replay_flagged_groups",
          "replay_flags",
          "commands_at_step_time"}},
        {"test_groups.csv",
         {"run", "integrity", "map", "selection", "movement", "group", "group_size", "created_ms",
          "achieved_ms", "completion_ms", "groups_open_at_creation", "commands_while_open"}},
        {"survey.csv",
         {"run", "integrity", "map", "selection", "movement", "item", "item_text", "answer"}},
        {"groups.csv",
         {"run", "integrity", "arena", "index", "order", "anchor_x", "anchor_y", "created_ms",
          "achieved_ms", "replay_achieved_ms", "covered_by", "path_length", "replay_difference_ms",
          "replay_flag"}},
        {"commands.csv", {"run", "integrity", "arena", "ms", "kind", "robots", "x", "y"}},
        {"trajectories.csv.gz", {"run", "integrity", "arena", "ms", "robot", "x", "y"}},
    };
    return list;
}

// Only the two known movement methods get a word. Any other integer read from the log gives an
// empty string and is never cast to an unknown enum value.
QString ReportTables::movementWord(int method)
{
    switch (method) {
    case int(MovementMethod::Formation):
    case int(MovementMethod::Translation):
        return RunSummary::movementWord(MovementMethod(method));
    default:
        return QString();
    }
}

// Works like movementWord(): an unknown selection method gives an empty string.
QString ReportTables::selectionWord(int method)
{
    switch (method) {
    case int(SelectionMethod::Click):
    case int(SelectionMethod::Box):
        return RunSummary::selectionWord(SelectionMethod(method));
    default:
        return QString();
    }
}

bool ReportTables::open(const QString &directory, QString *error)
{
    const QDir dir(directory);
    // Index i pairs writers[i] with tables()[i], so this array must stay in the same order as that
    // list.
    CsvWriter *const writers[] = {&runs, &testGroups, &survey, &groups, &commands, &trajectories};
    for (int i = 0; i < tables().size(); ++i) {
        const QString file = QLatin1String(tables()[i].file);
        const QString path = dir.filePath(file);
        // Only a file ending in ".gz" (trajectories.csv.gz) is compressed.
        const auto compression = file.endsWith(QLatin1String(".gz")) ? CsvWriter::Compression::Gzip
                                                                     : CsvWriter::Compression::None;
        // Stops at the first writer that fails, leaving the earlier ones open. error must not be
        // null.
        if (!writers[i]->open(path, tables()[i].columns, compression)) {
            *error = QStringLiteral("cannot write %1: %2")
                         .arg(QDir::toNativeSeparators(path), writers[i]->errorString());
            return false;
        }
    }
    return true;
}

bool ReportTables::close(QString *error)
{
    bool written = true;
    // Every writer is closed even after one fails, but only the first failure's message is kept,
    // because written guards the assignment.
    for (CsvWriter *table : {&runs, &testGroups, &survey, &groups, &commands, &trajectories}) {
        if (!table->close() && written) {
            *error = QStringLiteral("cannot write the tables: ") + table->errorString();
            written = false;
        }
    }
    return written;
}

void ReportTables::add(const VerifiedRun &run, const ReplayedRun &replayed, const LoggedRun &logged,
                       const QString &integrity, const QByteArray &trajectoryRows)
{
    addRun(run, replayed, logged, integrity);
    addTestGroups(run, logged, integrity);
    addSurvey(run, logged, integrity);
    addGroups(run, replayed, integrity);
    addCommands(run, logged, integrity);
    // An empty block means no trajectory rows, so no member is written for this run.
    if (!trajectoryRows.isEmpty())
        trajectories.writeMember(trajectoryRows);
}

void ReportTables::conditions(CsvWriter &table, const LoggedRun &logged)
{
    // Fills the three condition columns (map, selection, movement) that follow the run's leading
    // columns in every table that has them.
    table << RunSummary::mapWord(logged.mapName) << selectionWord(logged.selectionMethod)
          << movementWord(logged.movementMethod);
}

void ReportTables::addUnreadable(const QString &name, const QString &reason)
{
    runs << name << QStringLiteral("unreadable");
    // Nothing of the run can be told but that it cannot be read.
    for (qsizetype i = 2; i < tables().first().columns.size(); ++i) {
        if (tables().first().columns[i] == QLatin1String("integrity_reason"))
            runs << reason;
        else
            runs.skip();
    }
    runs.endRow();
}

void ReportTables::addRun(const VerifiedRun &run, const ReplayedRun &replayed,
                          const LoggedRun &logged, const QString &integrity)
{
    runs << run.name << integrity;
    // Problem lines count from 1, so zero or less is passed to known() as -1.
    runs.known(run.problemLine > 0 ? run.problemLine : -1)
        << run.problem << VerifiedRun::stageWord(run.stageReached);
    // Without a valid start time, the started_at and seed columns are both skipped to keep the
    // columns aligned.
    if (run.startTime.isValid())
        runs << run.startTime.toString(QStringLiteral("hh:mm:ss.zzz")) << qint64(run.seed);
    else
        runs.skip().skip();
    conditions(runs, logged);
    runs.known(logged.tutorialMs).known(logged.testMs).known(logged.surveyMs);
    // Answers are indexed by question number 1 to 5, so answers[0] is not used.
    for (int question = 1; question <= 5; ++question)
        runs.known(logged.answers[question]);
    // With no test section in the log, the five test_ columns are skipped together.
    if (logged.testInLog) {
        runs << int(logged.testGroups.size()) << logged.testGroupsAchieved()
             << logged.testMoveCommands() << logged.testSelectionChanges
             << logged.testSelectionLines;
    } else {
        runs.skip().skip().skip().skip().skip();
    }
    // Fills the replay columns. The flag texts are joined with "; " into a single cell.
    runs.known(replayed.medianDifferenceMs).known(replayed.largestDifferenceMs)
        << replayed.achievedInLogOnly << replayed.achievedInReplayOnly
        << int(replayed.flagged.size())
        << RunSummary::flagTexts(run, replayed).join(QStringLiteral("; "));
    runs << replayed.commandsAtStep;
    runs.endRow();
}

void ReportTables::addTestGroups(const VerifiedRun &run, const LoggedRun &logged,
                                 const QString &integrity)
{
    // Writes one row per logged test group. A group not achieved reaches known() through its
    // achievedMs and completionMs().
    for (const LoggedRun::TestGroup &group : logged.testGroups) {
        testGroups << run.name << integrity;
        conditions(testGroups, logged);
        testGroups << group.index << group.order << group.createdMs;
        testGroups.known(group.achievedMs).known(group.completionMs());
        testGroups << group.openAtCreation << group.commandsWhileOpen;
        testGroups.endRow();
    }
}

void ReportTables::addSurvey(const VerifiedRun &run, const LoggedRun &logged,
                             const QString &integrity)
{
    // Writes one row per survey question, answered or not. Question numbers start at 1 while
    // SurveyQuestions::all() starts at 0, hence question - 1.
    for (int question = 1; question <= SurveyQuestions::count; ++question) {
        survey << run.name << integrity;
        conditions(survey, logged);
        survey << question << QString::fromLatin1(SurveyQuestions::all()[question - 1].text);
        survey.known(logged.answers[question]);
        survey.endRow();
    }
}

void ReportTables::addGroups(const VerifiedRun &run, const ReplayedRun &replayed,
                             const QString &integrity)
{
    // run.groups and replayed.groups are read by the same index, so the replay must hold at least
    // as many groups as the run. The anchor is the group's first spot, so every group needs at
    // least one spot.
    for (int i = 0; i < run.groups.size(); ++i) {
        const VerifiedRun::Group &group = run.groups[i];
        const ReplayedRun::Group &again = replayed.groups[i];
        groups << run.name << integrity << run.arenas[group.arena].plan.name << group.index
               << group.order << group.spots.first().x() << group.spots.first().y()
               << group.createdMs;
        groups.known(group.achievedMs).known(again.achievedMs)
            << again.coveredBy.join(QLatin1Char(' '));
        // A negative path length means there is none, and the cell is left empty.
        if (again.pathLength >= 0)
            groups << again.pathLength;
        else
            groups.skip();
        // A difference is written only when both the log and the replay achieved the group.
        // Otherwise the cell is left empty.
        if (group.achievedMs >= 0 && again.achievedMs >= 0)
            groups << again.differenceMs;
        else
            groups.skip();
        groups << again.flag;
        groups.endRow();
    }
}

void ReportTables::addCommands(const VerifiedRun &run, const LoggedRun &logged,
                               const QString &integrity)
{
    for (const LoggedRun::Command &command : logged.commands) {
        commands << run.name << integrity << command.arena << command.ms;
        // Any kind that is neither a selection change nor a robot move is written as "group move".
        switch (command.kind) {
        case StudyLogReader::SelectionChanged:
            commands << QStringLiteral("selection");
            break;
        case StudyLogReader::RobotMoveCommand:
            commands << QStringLiteral("move");
            break;
        default:
            commands << QStringLiteral("group move");
            break;
        }
        commands << command.robots.join(QLatin1Char(' '));
        // Commands without a point leave both x and y empty.
        if (command.hasPoint)
            commands << command.point.x() << command.point.y();
        else
            commands.skip().skip();
        commands.endRow();
    }
}

// Writes the replayed test-arena positions of every robot, one row per robot, for each kept step.
QByteArray ReportTables::trajectoryMember(const VerifiedRun &run, const ReplayedRun &replayed,
                                          const QString &integrity, int intervalMs)
{
    // Rows are gathered in this writer and taken out as text by takeRows().
    CsvWriter rows;
    const QString arena = StudyArenas::test().name;
    for (int step = 0; step < replayed.stepMs.size(); ++step) {
        // Keeps the steps whose time since the first step is a multiple of the interval. For
        // example, with steps at 0, 50, 100 and 150 ms and an interval of 100, only 0 and 100 are
        // kept. qMax stops a zero or negative interval from dividing by zero.
        if ((replayed.stepMs[step] - replayed.stepMs.first()) % qMax(1, intervalMs) != 0)
            continue;
        const QList<QPointF> &positions = replayed.positions[step];
        for (int robot = 0; robot < positions.size(); ++robot) {
            rows << run.name << integrity << arena << replayed.stepMs[step] << robot
                 << positions[robot].x() << positions[robot].y();
            rows.endRow();
        }
    }
    const QByteArray text = rows.takeRows();
    // An empty result means there were no rows, and add() then writes nothing.
    return text.isEmpty() ? QByteArray() : CsvWriter::gzipMember(text);
}
