/*
 * Describes every column of the report's tables: each column's meaning, its unit and, where it
 * takes fixed values, its levels. json() gathers them into one object keyed by table name.
 * tables() fixes which tables appear, and columnsOf() maps each name to its list, so a new table
 * must be added to both to reach the codebook. The per-run tables begin with the shared run and
 * integrity columns, and those split by condition take map, selection and movement from
 * conditions(), so a change to any of these reaches every table that uses it.
 */
#include "reportcodebook.h"

#include "base/studymaps.h"

#include <QJsonArray>

namespace ReportCodebook {

namespace {

// Unit strings shared by many columns. A column whose unit is the empty string gets no unit in the
// codebook.
const char ms[] = "ms";
const char arenaUnits[] = "arena units (the test arena is 5000 units across, a robot 100)";

// The map levels come from StudyMaps::stems(), so they follow the maps the study knows rather than
// a list kept here.
const QStringList maps = StudyMaps::stems();
const QStringList selections{"click", "box"};
const QStringList movements{"formation", "translation"};
// These four words are the levels of every integrity column, both through integrity() and in
// sourcesColumns(), so all tables use the same words.
const QStringList integrities{"intact", "altered", "ends early", "unreadable"};
const QStringList stages{"consent", "tutorial", "test", "survey", "complete"};

Column run()
{
    // Each Column is given as name, description, unit, levels. run has no unit and no fixed
    // levels.
    return {"run",
            "The run: its log's file name (its path within a folder given), or its upload id "
            "for logs from the study server's database or a folder export-logs wrote",
            "",
            {}};
}

Column integrity()
{
    // This column follows run in each of the six per-run tables, so rows of any of them can be
    // narrowed to the intact runs.
    return {"integrity",
            "What the seed and the arenas prove of the log: intact (every line follows); "
            "altered (a line that does not follow, named in runs.csv); ends early (every line "
            "follows, but the log stops before the run's end); unreadable (not text, or no "
            "header to take the seed from). Keep the intact runs for analysis",
            "", integrities};
}

QList<Column> conditions()
{
    // All three may be empty, so the levels list what a log can name, not every value the column
    // holds.
    return {
        {"map", "The test's map, as the log names it; empty where it does not", "", maps},
        {"selection",
         "The selection method, as the log names it: click (each click on a robot adds it) or "
         "box (a dragged box selects what it touches); empty where the log names none of these",
         "", selections},
        {"movement",
         "The movement method, as the log names it: formation (the group gathers in a fixed "
         "formation around the click) or translation (the group keeps its shape, its robot "
         "nearest the click on it); empty where the log names none of these",
         "", movements},
    };
}

QList<Column> runsColumns()
{
    // runs.csv's columns go from integrity detail and the header's fields, through the conditions,
    // stage durations and survey answers, to the test's counts and the replay's figures, in that
    // order.
    QList<Column> columns{run(), integrity()};
    columns
        << Column{"integrity_line",
                  "The first line that does not follow, or where the log stops; empty for "
                  "an intact run",
                  "line number",
                  {}}
        << Column{"integrity_reason",
                  "Why that line does not follow, or why the file cannot "
                  "be read",
                  "",
                  {}}
        << Column{"stage_reached",
                  "How far the log reaches, from its own lines whether or not they follow", "",
                  stages}
        << Column{"started_at", "The log's header: the time of day of consent", "hh:mm:ss.zzz", {}}
        << Column{
               "seed", "The run's random seed: the header's milliseconds since midnight", "", {}};
    // The three condition columns sit between the header's fields and the stage durations.
    columns << conditions();
    // Each duration is measured between two log events, which its description quotes.
    columns << Column{"tutorial_ms",
                      "From the tutorial's first arena to \"Tutorial is concluded.\"",
                      ms,
                      {}}
            << Column{"test_ms",
                      "From the test window's showing (\"ArenaScene Setup, execing sim..\") to "
                      "\"Test is concluded.\"",
                      ms,
                      {}}
            << Column{
                   "survey_ms", "From \"Test is concluded.\" to \"Survey is concluded.\"", ms, {}};
    // One column for each survey question, q1 to q5, all with the same description. survey.csv
    // gives each of these answers again with its item number and text.
    for (const char *q : {"q1", "q2", "q3", "q4", "q5"})
        columns << Column{q,
                          "The answer to this survey question (see survey.csv for its text), 1 "
                          "to 7; empty where the participant gave none or the log has no line",
                          "points on a 1-7 scale",
                          {}};
    // The test counts come from the log's lines. The replay columns after them compare those lines
    // with the replay and match the figures a ReplayedRun holds.
    columns
        << Column{"test_groups_created",
                  "Target groups the test created, from the log's lines",
                  "groups",
                  {}}
        << Column{"test_groups_achieved",
                  "Test groups the log reports achieved, whether or not the run is intact; empty "
                  "where the log holds no test",
                  "groups",
                  {}}
        << Column{"test_move_commands",
                  "Move commands in the test (of one robot or a group), from the log's lines",
                  "commands",
                  {}}
        << Column{"test_selection_changes",
                  "Move commands in the test whose robots differ from those of the command "
                  "before (the first counts): how often another selection was commanded. Read "
                  "from the command lines, which both selection methods write alike",
                  "changes",
                  {}}
        << Column{"test_selection_lines",
                  "\"New Robot Selection\" lines in the test. Not comparable across selection "
                  "methods: a box writes one per change while dragged and none for a plain click",
                  "lines",
                  {}}
        << Column{"replay_median_ms",
                  "The median absolute difference between a group's achievement in the log and "
                  "in the replay, over the groups achieved in both",
                  ms,
                  {}}
        << Column{"replay_largest_ms", "The largest such difference", ms, {}}
        << Column{"replay_in_log_only",
                  "Groups the log reports achieved and the replay does not",
                  "groups",
                  {}}
        << Column{"replay_in_replay_only",
                  "Groups the replay achieves and the log does not report achieved",
                  "groups",
                  {}}
        << Column{"replay_flagged_groups",
                  "Groups whose replay differs from the log beyond what the program's timers "
                  "explain (see docs/report.md)",
                  "groups",
                  {}}
        << Column{"replay_flags", "Each flagged group: which, its line, how far and why", "", {}}
        << Column{"commands_at_step_time",
                  "Commands logged at the very millisecond of a robot step",
                  "commands",
                  {}};
    return columns;
}

QList<Column> testGroupsColumns()
{
    // test_groups.csv repeats the run's columns and conditions beside each group's own, so a group
    // can be read without joining to runs.csv.
    QList<Column> columns{run(), integrity()};
    columns << conditions();
    // completion_ms is derived from the two columns before it: a group created at 1200 ms and
    // achieved at 4700 ms completes in 3500 ms.
    columns
        << Column{"group",
                  "The group's number in the test, in the order the log creates them",
                  "",
                  {}}
        << Column{"group_size",
                  "The group's number of targets (its order)",
                  "targets",
                  {"1", "2", "3", "4"}}
        << Column{"created_ms", "When the group appeared", ms, {}}
        << Column{"achieved_ms", "When the log reports it achieved; empty if never", ms, {}}
        << Column{"completion_ms", "achieved_ms - created_ms; empty if never achieved", ms, {}}
        << Column{"groups_open_at_creation",
                  "Test groups on the map just after it appeared, itself and those appearing in "
                  "the same millisecond included",
                  "groups",
                  {}}
        << Column{"commands_while_open",
                  "Move commands logged after its creation and before its achievement (or the "
                  "test's end)",
                  "commands",
                  {}};
    return columns;
}

QList<Column> surveyColumns()
{
    // survey.csv has the same leading columns. Its item takes the levels 1 to 5, matching q1 to q5
    // of runs.csv.
    QList<Column> columns{run(), integrity()};
    columns << conditions();
    columns << Column{"item", "The question's number", "", {"1", "2", "3", "4", "5"}}
            << Column{"item_text", "The question as the survey asks it", "", {}}
            << Column{"answer",
                      "The answer, 1 (the scale's first label) to 7 (its last); empty where the "
                      "participant gave none (the program logs 0 then) or the log has no line",
                      "points on a 1-7 scale",
                      {}};
    return columns;
}

QList<Column> groupsColumns()
{
    // groups.csv covers the tutorial's task arenas as well as the test, and adds the replay's view
    // of each group beside the log's.
    return {
        run(),
        integrity(),
        {"arena",
         "The arena: tutorial-3, tutorial-5, tutorial-6 (the tutorial's task pages) or test",
         "",
         {"tutorial-3", "tutorial-5", "tutorial-6", "test"}},
        {"index", "The group's number within its arena, in order of creation", "", {}},
        {"order", "The group's number of targets", "targets", {"1", "2", "3", "4"}},
        {"anchor_x", "The group's first target, across", arenaUnits, {}},
        {"anchor_y", "The group's first target, down", arenaUnits, {}},
        {"created_ms", "When the group appeared", ms, {}},
        {"achieved_ms", "When the log reports it achieved; empty if never", ms, {}},
        {"replay_achieved_ms", "When the replay achieved it; empty if it did not", ms, {}},
        {"covered_by", "The robots on its targets when the replay achieved it", "robot names", {}},
        {"path_length", "How far those robots went from the group's creation on", arenaUnits, {}},
        {"replay_difference_ms",
         "replay_achieved_ms - achieved_ms, for a group achieved in both",
         ms,
         {}},
        {"replay_flag",
         "Why the group is flagged, where its replay differs from the log beyond the timers' "
         "tolerance; empty otherwise",
         "",
         {}},
    };
}

QList<Column> commandsColumns()
{
    // commands.csv has no condition columns, and x and y stay empty for a selection line.
    return {
        run(),
        integrity(),
        {"arena", "The arena: tutorial-1 to tutorial-6 or test", "", {}},
        {"ms", "When the line was logged", ms, {}},
        {"kind",
         "selection, move (one robot) or group move",
         "",
         {"selection", "move", "group move"}},
        {"robots", "The robots named, in the line's order", "robot names", {}},
        {"x",
         "The destination of a move or the right click of a group move, across; empty for "
         "a selection",
         arenaUnits,
         {}},
        {"y", "The same, down", arenaUnits, {}},
    };
}

QList<Column> trajectoriesColumns()
{
    // This table holds only the test arena, so arena has the single level test. robot takes the
    // four names 0 to 3.
    return {
        run(),
        integrity(),
        {"arena", "Always test", "", {"test"}},
        {"ms", "The time of the robot step, every 50 ms from the test's start", ms, {}},
        {"robot", "The robot's name", "", {"0", "1", "2", "3"}},
        {"x", "Where the robot stood after the step, across", arenaUnits, {}},
        {"y", "The same, down", arenaUnits, {}},
    };
}

QList<Column> conditionsColumns()
{
    // conditions.csv starts from the condition columns alone, with no run or integrity, and adds
    // counts and completion figures over each condition's runs.
    QList<Column> columns = conditions();
    columns
        << Column{"runs", "Runs of the condition", "runs", {}}
        << Column{"runs_intact", "Of these, intact", "runs", {}}
        << Column{"runs_with_groups",
                  "Intact runs with at least one achieved test group: the runs the figures below "
                  "are over",
                  "runs",
                  {}}
        << Column{"median_completion_ms",
                  "The median over runs of each run's median completion time of its test groups",
                  ms,
                  {}}
        << Column{"mean_completion_ms",
                  "The mean over runs of each run's median completion time",
                  ms,
                  {}}
        << Column{"ci95_low_ms",
                  "The 95% interval of that mean (Student's t over the runs), lower end; empty "
                  "for fewer than two runs",
                  ms,
                  {}}
        << Column{"ci95_high_ms", "Its upper end", ms, {}};
    return columns;
}

QList<Column> sourcesColumns()
{
    // sources.csv describes files, not runs, so it starts with file. Its run and integrity columns
    // come last and stay empty for a file that is no run. Its five status levels follow the order
    // of LogSources::Status.
    return {
        {"file", "Each file seen, as named or found in a folder, or the upload it was", "", {}},
        {"size_bytes", "Its size", "bytes", {}},
        {"sha256", "The SHA-256 of its bytes as stored", "hex", {}},
        {"status",
         "accepted (a run); unreadable (a run whose log is not text); duplicate (the same log "
         "as an earlier file, once a byte order mark and Windows line ends are set aside: "
         "counted once); skipped (not a run, though it may have been meant as one); ignored "
         "(plainly not a log)",
         "",
         {"accepted", "unreadable", "duplicate", "skipped", "ignored"}},
        {"reason", "Why, for any but a plain accepted log", "", {}},
        {"duplicate_of", "The file of the first copy, for a duplicate", "", {}},
        {"run", "The run it became", "", {}},
        {"integrity", "That run's integrity (see runs.csv); empty for a file that is no run", "",
         integrities},
    };
}

} // namespace

QStringList tables()
{
    // The codebook lists its tables in this order. columnsOf() must know each name here, or that
    // table's entry is an empty array.
    return {"runs.csv",     "test_groups.csv",     "survey.csv",     "groups.csv",
            "commands.csv", "trajectories.csv.gz", "conditions.csv", "sources.csv"};
}

QList<Column> columnsOf(const QString &table)
{
    if (table == QLatin1String("runs.csv"))
        return runsColumns();
    if (table == QLatin1String("test_groups.csv"))
        return testGroupsColumns();
    if (table == QLatin1String("survey.csv"))
        return surveyColumns();
    if (table == QLatin1String("groups.csv"))
        return groupsColumns();
    if (table == QLatin1String("commands.csv"))
        return commandsColumns();
    if (table == QLatin1String("trajectories.csv.gz"))
        return trajectoriesColumns();
    if (table == QLatin1String("conditions.csv"))
        return conditionsColumns();
    if (table == QLatin1String("sources.csv"))
        return sourcesColumns();
    // An unknown table gets no columns rather than an error.
    return {};
}

QJsonObject json()
{
    QJsonObject book;
    // Each table becomes an array of column entries, in the order columnsOf() gives them.
    for (const QString &table : tables()) {
        QJsonArray columns;
        for (const Column &column : columnsOf(table)) {
            QJsonObject entry{{"column", QLatin1String(column.name)},
                              {"description", QLatin1String(column.description)}};
            // A unit is written only when its string is not empty (its first character is not the
            // terminator), and levels only when there are some. A column without either carries
            // just column and description.
            if (*column.unit)
                entry.insert(QStringLiteral("unit"), QLatin1String(column.unit));
            if (!column.levels.isEmpty())
                entry.insert(QStringLiteral("levels"), QJsonArray::fromStringList(column.levels));
            columns << entry;
        }
        book.insert(table, columns);
    }
    return book;
}

} // namespace ReportCodebook
