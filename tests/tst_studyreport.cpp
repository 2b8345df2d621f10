// Guards what the report writes for the logs the end-to-end test records and
// for a folder of damaged and duplicate copies of them: tables that read
// back with one row per thing, each row with its run and integrity, counts
// from the log's own lines whether or not the run is intact, every file
// accounted for, the codebook and provenance, a picture of each run's test
// with every robot's colour along its replayed path, and the figure of
// completion times by condition as PNG and SVG.
#include "base/surveyquestions.h"
#include "report/logsources.h"
#include "report/reportcodebook.h"
#include "report/reportpictures.h"
#include "report/studyreport.h"
#include "support/csvtable.h"
#include "support/recordedlogs.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// How many of the log's event lines hold the text.
int linesWith(const QString &log, const QString &text)
{
    // Counts each " : " followed by the text anywhere in the log, which for these logs is one per
    // event line opening with it; tutorial lines count along with the test's.
    return int(log.count(QStringLiteral(" : ") + text));
}

// The time in milliseconds of the occurrence-th line, counting from 0, that begins with a time, "
// : " and the text, or -1 when the log has fewer such lines.
qint64 timeOf(const QString &log, const QString &text, int occurrence = 0)
{
    // Escaping makes a full stop in the text match only a full stop, and the multiline option lets
    // ^ match at the start of every line rather than only the log's first.
    const QRegularExpression line(QStringLiteral("^(\\d+) : ") + QRegularExpression::escape(text),
                                  QRegularExpression::MultilineOption);
    auto it = line.globalMatch(log);
    // Skips the earlier matches; if they run out, the return below gives -1.
    for (int i = 0; i < occurrence && it.hasNext(); ++i)
        it.next();
    return it.hasNext() ? it.next().captured(1).toLongLong() : -1;
}

// An empty field fails to convert, so a numeric column passes only when every row holds a value.
bool isNumber(const QString &field)
{
    bool ok = false;
    field.toDouble(&ok);
    return ok;
}

// The sum of the absolute differences of red, green and blue, 0 to 765 with alpha ignored; pure
// red against pure blue gives 255 + 0 + 255 = 510.
int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// Pixels of the colour, or within that distance of it.
int pixelsOf(const QImage &image, QRgb colour, int within = 0)
{
    // With the default distance of 0 only exact matches count.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += distance(image.pixel(x, y), colour) <= within;
    }
    return count;
}

// The report as veltrano-report makes it: every file of the folder
// accounted for, each run read, verified, replayed and written.
bool makeReport(const QString &folder, const QString &out, QString *error)
{
    // The folder's files are gathered before the report begins, so a folder that cannot be read
    // fails before anything is written.
    LogSources sources;
    if (!sources.add(folder, error))
        return false;
    StudyReport report(out);
    report.setSources(sources.sources());
    // Version, commit and command line in that order; the provenance test reads them back as
    // "1.0.0", "test" and a list ending in the folder.
    report.setProvenance(QStringLiteral("1.0.0"), QStringLiteral("test"),
                         {QStringLiteral("veltrano-report"), folder});
    // begin must succeed before any run is added, and finish comes after the last one.
    if (!report.begin(error))
        return false;
    for (const LogSources::Log &log : sources.logs()) {
        QFile file(log.path);
        // A log with a reason for being unreadable goes in with that reason instead of its text; a
        // readable log whose file cannot be opened stops the whole report with false.
        if (!log.unreadable.isEmpty())
            report.addUnreadable(log.name, log.unreadable);
        else if (file.open(QIODevice::ReadOnly))
            report.add(log.name, LogSources::text(file.readAll()));
        else
            return false;
    }
    return report.finish(error);
}

// The test's lines of a log: from its arena's start, after the tutorial, to
// its end.
QStringList testLines(const QString &log)
{
    // Splitting on '\n' alone leaves any '\r' at the ends of lines, which the contains tests below
    // still match past.
    const QStringList lines = log.split(QLatin1Char('\n'));
    QStringList test;
    // A small state machine: nothing is kept until "Tutorial is concluded." has been seen and an
    // arena has then started; that start line itself is not kept, and the first "Test is
    // concluded." ends the walk unkept. A log with no concluded tutorial gives an empty list.
    bool tutorialDone = false, inTest = false;
    for (const QString &line : lines) {
        if (line.contains(QLatin1String(" : Tutorial is concluded.")))
            tutorialDone = true;
        else if (tutorialDone && line.contains(QLatin1String(" : ArenaScene Started")))
            inTest = true;
        else if (line.contains(QLatin1String(" : Test is concluded.")))
            break;
        else if (inTest)
            test << line;
    }
    return test;
}
// The log with the test's first achieved group whose tick can move so
// moved by the given time: its achieved line and the replacement drawn with
// it, as if the log had said another time.
QString achievementMoved(const QString &log, qint64 byMs)
{
    // The log splits at '\n' so each line can be rewritten and joined back the same way.
    QStringList lines = log.split(QLatin1Char('\n'));
    // The time before " : " on a line; the header, which has no " : ", gives 0.
    const auto timeOf = [](const QString &line) {
        return line.section(QStringLiteral(" : "), 0, 0).toLongLong();
    };
    // indexOf with a regular expression needs the whole line to match, hence the leading ".*";
    // starting at the concluded tutorial passes over the tutorial's groups.
    qsizetype i =
        lines.indexOf(QRegularExpression(QStringLiteral(".* : Tutorial is concluded\\.")));
    for (; i < lines.size() - 1; ++i) {
        if (!lines[i].contains(QStringLiteral("Target with anchor at")))
            continue;
        // The achieved line and every line logged at the same millisecond after it, up to the
        // first line with another time, move together.
        const qint64 ms = timeOf(lines[i]);
        qsizetype end = i;
        while (end < lines.size() - 1 && timeOf(lines[end]) == ms)
            ++end;
        // A move is made only where the new time stays at or after the line before and at or
        // before the next later line, so times never run backwards. Example: achieved at 30000,
        // the line before at 29500 and byMs of -2000 give 28000, before 29500, so the next
        // achievement is tried.
        if (timeOf(lines[i - 1]) > ms + byMs || timeOf(lines[end]) < ms + byMs)
            continue;
        // Each moved line keeps everything after its first " : " and gets the new time in front.
        for (qsizetype j = i; j < end; ++j)
            lines[j] = QString::number(ms + byMs) + QStringLiteral(" : ") +
                       lines[j].section(QStringLiteral(" : "), 1);
        return lines.join(QLatin1Char('\n'));
    }
    // qFatal ends the run when no achievement in the log leaves room for the move.
    qFatal("no achievement moves by %lld ms", byMs);
}

using Logs = QList<QPair<QString, QString>>;

} // namespace

// Registering the list of (name, text) pairs lets it serve as a QTest column and be read with
// QFETCH.
Q_DECLARE_METATYPE(Logs)

class TestStudyReport : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots and writes the two reports they read.
    void initTestCase();
    void tablesHaveTheirHeadersAndReadBackWithoutOptions_data();
    void tablesHaveTheirHeadersAndReadBackWithoutOptions();
    void codebookDescribesEveryColumnOfEveryTable_data();
    void codebookDescribesEveryColumnOfEveryTable();
    void everyRowCarriesItsRunAndIntegrity_data();
    void everyRowCarriesItsRunAndIntegrity();
    void runsTableHasOneRowPerRun_data();
    void runsTableHasOneRowPerRun();
    void groupsCommandsAndStepsHaveOneRowEach_data();
    void groupsCommandsAndStepsHaveOneRowEach();
    void testGroupsTableHasEachGroupAsTheLogTellsIt_data();
    void testGroupsTableHasEachGroupAsTheLogTellsIt();
    void selectionChangesCountAlikeUnderBothMethods_data();
    void selectionChangesCountAlikeUnderBothMethods();
    void countsComeFromTheLogWhetherOrNotTheRunIsIntact_data();
    void countsComeFromTheLogWhetherOrNotTheRunIsIntact();
    void surveyTableLeavesAnUnansweredItemEmpty();
    void sourcesTableAccountsForEveryFile_data();
    void sourcesTableAccountsForEveryFile();
    void provenanceNamesEachInputsHashAndEveryOutput();
    void conditionsTableIsOverRunsNotGroups();
    void runPictureShowsEachRobotsColourAlongItsPath_data();
    void runPictureShowsEachRobotsColourAlongItsPath();
    void runPictureMarksATestThatEndedEarly_data();
    void runPictureMarksATestThatEndedEarly();
    void completionFigureShowsEveryMap();
    void completionFigureSvgHasOnePointPerRunAndGroupSize();
    void pageListsOnlyRealProblems_data();
    void pageListsOnlyRealProblems();
    void pageListsTheInputsProblemsOnceAReason();
    void trajectoriesKeepTheStepsOfTheChosenInterval_data();
    void trajectoriesKeepTheStepsOfTheChosenInterval();
    void twoThreadsWriteWhatOneWrites();

private:
    // Holds the recorded logs' report at its top and the damaged folder's report in a subfolder;
    // removed along with the test object.
    QTemporaryDir dir;
    // The path of the damaged folder's report, set in initTestCase.
    QString damaged;
    // Reads a table of the recorded logs' report by file name; damagedTable does the same for the
    // damaged folder's report.
    CsvTable table(const QString &name) const { return CsvTable::read(dir.filePath(name)); }
    CsvTable damagedTable(const QString &name) const
    {
        return CsvTable::read(QDir(damaged).filePath(name));
    }
};

void TestStudyReport::initTestCase()
{
    QVERIFY(dir.isValid());
    QString error;
    // QVERIFY2 shows the error makeReport set when it fails.
    QVERIFY2(makeReport(RecordedLogs::folder(), dir.path(), &error), qPrintable(error));
    // Writing the damaged report inside the same temporary folder removes both together.
    damaged = dir.filePath(QStringLiteral("damaged-report"));
    QVERIFY2(makeReport(RecordedLogs::damagedFolder(), damaged, &error), qPrintable(error));
}

// Each row names a table, its header in full and in order, and the columns whose every value must
// parse as a number.
void TestStudyReport::tablesHaveTheirHeadersAndReadBackWithoutOptions_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("numeric");
    QTest::newRow("runs") << QStringLiteral("runs.csv")
                          << QStringList{"run",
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
                                         "commands_at_step_time"}
                          << QStringList{"seed",
                                         "test_ms",
                                         "q1",
                                         "test_groups_achieved",
                                         "test_selection_changes",
                                         "replay_median_ms",
                                         "replay_largest_ms",
                                         "replay_flagged_groups"};
    QTest::newRow("test groups") << QStringLiteral("test_groups.csv")
                                 << QStringList{"run",
                                                "integrity",
                                                "map",
                                                "selection",
                                                "movement",
                                                "group",
                                                "group_size",
                                                "created_ms",
                                                "achieved_ms",
                                                "completion_ms",
                                                "groups_open_at_creation",
                                                "commands_while_open"}
                                 << QStringList{"group",
                                                "group_size",
                                                "created_ms",
                                                "completion_ms",
                                                "groups_open_at_creation",
                                                "commands_while_open"};
    QTest::newRow("survey") << QStringLiteral("survey.csv")
                            << QStringList{"run",      "integrity", "map",       "selection",
                                           "movement", "item",      "item_text", "answer"}
                            << QStringList{"item", "answer"};
    QTest::newRow("conditions") << QStringLiteral("conditions.csv")
                                << QStringList{"map",
                                               "selection",
                                               "movement",
                                               "runs",
                                               "runs_intact",
                                               "runs_with_groups",
                                               "median_completion_ms",
                                               "mean_completion_ms",
                                               "ci95_low_ms",
                                               "ci95_high_ms"}
                                << QStringList{"runs", "runs_intact", "median_completion_ms",
                                               "mean_completion_ms"};
    QTest::newRow("groups") << QStringLiteral("groups.csv")
                            << QStringList{"run",
                                           "integrity",
                                           "arena",
                                           "index",
                                           "order",
                                           "anchor_x",
                                           "anchor_y",
                                           "created_ms",
                                           "achieved_ms",
                                           "replay_achieved_ms",
                                           "covered_by",
                                           "path_length",
                                           "replay_difference_ms",
                                           "replay_flag"}
                            << QStringList{"index", "order", "anchor_x", "anchor_y", "created_ms"};
    QTest::newRow("commands") << QStringLiteral("commands.csv")
                              << QStringList{"run",  "integrity", "arena", "ms",
                                             "kind", "robots",    "x",     "y"}
                              << QStringList{"ms"};
    // The compressed trajectories are read by the same CsvTable::read as the plain tables.
    QTest::newRow("trajectories, compressed")
        << QStringLiteral("trajectories.csv.gz")
        << QStringList{"run", "integrity", "arena", "ms", "robot", "x", "y"}
        << QStringList{"ms", "robot", "x", "y"};
    QTest::newRow("sources") << QStringLiteral("sources.csv")
                             << QStringList{"file",   "size_bytes",   "sha256", "status",
                                            "reason", "duplicate_of", "run",    "integrity"}
                             << QStringList{"size_bytes"};
}

// Each table must read without error, have exactly the expected header and at least one row, and
// hold a number in every listed column; a failure names the row, counted from 1, the column and
// the value.
void TestStudyReport::tablesHaveTheirHeadersAndReadBackWithoutOptions()
{
    QFETCH(QString, file);
    QFETCH(QStringList, header);
    QFETCH(QStringList, numeric);
    const CsvTable read = table(file);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.header, header);
    QVERIFY(!read.rows.isEmpty());
    for (const QString &column : numeric) {
        for (qsizetype row = 0; row < read.rows.size(); ++row)
            QVERIFY2(isNumber(read.value(row, column)),
                     qPrintable(QStringLiteral("row %1, %2: %3")
                                    .arg(row + 1)
                                    .arg(column, read.value(row, column))));
    }
}

// One row per table the codebook says it covers.
void TestStudyReport::codebookDescribesEveryColumnOfEveryTable_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &file : ReportCodebook::tables())
        QTest::newRow(qPrintable(file)) << file;
}

// codebook.json holds one array per table file, each entry a column with description, unit and
// levels. Descriptions must exceed five characters, _ms columns need the unit "ms", x and anchor
// columns a unit mentioning 5000, integrity and movement a list of levels. The described columns
// must match the header in order, so a column added without an entry fails here.
void TestStudyReport::codebookDescribesEveryColumnOfEveryTable()
{
    QFETCH(QString, file);
    QFile book(dir.filePath(QStringLiteral("codebook.json")));
    QVERIFY(book.open(QIODevice::ReadOnly));
    const QJsonArray columns = QJsonDocument::fromJson(book.readAll()).object()[file].toArray();
    QStringList described;
    for (const QJsonValue &column : columns) {
        const QJsonObject entry = column.toObject();
        described << entry[QStringLiteral("column")].toString();
        QVERIFY2(entry[QStringLiteral("description")].toString().size() > 5,
                 qPrintable(described.last()));
        // Times are in milliseconds, places in arena units, and a column
        // of words lists them.
        const QString name = described.last();
        if (name.endsWith(QLatin1String("_ms")))
            QCOMPARE(entry[QStringLiteral("unit")].toString(), QStringLiteral("ms"));
        if (name == QLatin1String("x") || name.startsWith(QLatin1String("anchor_")))
            QVERIFY(entry[QStringLiteral("unit")].toString().contains(QLatin1String("5000")));
        if (name == QLatin1String("integrity") || name == QLatin1String("movement"))
            QVERIFY(!entry[QStringLiteral("levels")].toArray().isEmpty());
    }
    QCOMPARE(described, table(file).header);
}

void TestStudyReport::everyRowCarriesItsRunAndIntegrity_data()
{
    QTest::addColumn<QString>("file");
    for (const char *file : {"runs.csv", "test_groups.csv", "survey.csv", "groups.csv",
                             "commands.csv", "trajectories.csv.gz"})
        QTest::newRow(file) << QString::fromLatin1(file);
}

// Maps each run of the damaged report's runs.csv to its integrity from its first two columns;
// three known runs pin down the intact, altered and unreadable values.
void TestStudyReport::everyRowCarriesItsRunAndIntegrity()
{
    QFETCH(QString, file);
    const CsvTable runs = damagedTable(QStringLiteral("runs.csv"));
    QMap<QString, QString> integrity;
    for (const QStringList &row : runs.rows)
        integrity.insert(row[0], row[1]);
    QCOMPARE(integrity.value(QStringLiteral("altered.txt")), QStringLiteral("altered"));
    QCOMPARE(integrity.value(QStringLiteral("bom.txt")), QStringLiteral("intact"));
    QCOMPARE(integrity.value(QStringLiteral("utf16.txt")), QStringLiteral("unreadable"));
    // Every row must name a run of runs.csv and carry that run's integrity, and at least two
    // integrity values, intact among them, must appear.
    const CsvTable read = damagedTable(file);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.header.mid(0, 2), (QStringList{"run", "integrity"}));
    QSet<QString> kinds;
    for (const QStringList &row : read.rows) {
        QVERIFY2(integrity.contains(row[0]), qPrintable(row[0]));
        QCOMPARE(row[1], integrity[row[0]]);
        kinds.insert(row[1]);
    }
    // Runs that are not intact are in every table that has rows for them,
    // not dropped.
    QVERIFY2(kinds.contains(QStringLiteral("intact")) && kinds.size() >= 2, qPrintable(file));
}

// One row per recorded log, named after the log's file.
void TestStudyReport::runsTableHasOneRowPerRun_data()
{
    QTest::addColumn<QString>("run");
    for (const QString &name : RecordedLogs::names())
        QTest::newRow(qPrintable(name)) << name;
}

void TestStudyReport::runsTableHasOneRowPerRun()
{
    QFETCH(QString, run);
    const QString log = RecordedLogs::text(run);
    const CsvTable runs = table(QStringLiteral("runs.csv"));
    // Twelve recorded runs, each with exactly one row of its own.
    QCOMPARE(runs.rows.size(), 12);
    const QList<QStringList> rows = runs.rowsOf(run);
    QCOMPARE(rows.size(), 1);
    const QStringList &row = rows.first();
    const auto field = [&](const char *column) {
        return row.value(runs.columnOf(QLatin1String(column)));
    };
    // The file's name says the conditions.
    const QRegularExpressionMatch name =
        QRegularExpression(QStringLiteral("^(\\w+)-selection(\\d)-movement(\\d)\\.log$"))
            .match(run);
    QVERIFY(name.hasMatch());
    QCOMPARE(field("map"), name.captured(1));
    QCOMPARE(field("selection"), name.captured(2) == QLatin1String("1") ? QStringLiteral("click")
                                                                        : QStringLiteral("box"));
    QCOMPARE(field("movement"), name.captured(3) == QLatin1String("1")
                                    ? QStringLiteral("formation")
                                    : QStringLiteral("translation"));
    QCOMPARE(field("integrity"), QStringLiteral("intact"));
    // The header's first 11 characters are "Started at ", so what follows is the start time as
    // logged.
    QCOMPARE(field("started_at"), log.section(QLatin1Char('\n'), 0, 0).mid(11));
    QCOMPARE(field("integrity"), QStringLiteral("intact"));
    QCOMPARE(field("integrity_line"), QString());
    QCOMPARE(field("integrity_reason"), QString());
    QCOMPARE(field("stage_reached"), QStringLiteral("complete"));
    QCOMPARE(field("test_groups_achieved"), QStringLiteral("10"));
    // The test's length is the first "Test is concluded." time minus the first "ArenaScene Setup"
    // time.
    QCOMPARE(field("test_ms"), QString::number(timeOf(log, QStringLiteral("Test is concluded.")) -
                                               timeOf(log, QStringLiteral("ArenaScene Setup"))));
    for (int question = 1; question <= 5; ++question) {
        // Takes the first one-digit answer to each question; a question with no line also expects
        // an empty field.
        const QRegularExpressionMatch answer =
            QRegularExpression(QStringLiteral("Survey: Question %1 answer: (\\d)").arg(question))
                .match(log);
        // The program writes 0 for a question left unanswered: no answer.
        QCOMPARE(field(qPrintable(QStringLiteral("q%1").arg(question))),
                 answer.captured(1) == QLatin1String("0") ? QString() : answer.captured(1));
    }
    // The recorded logs replay exactly, so every replay difference is 0 and no group is flagged.
    QCOMPARE(field("replay_median_ms"), QStringLiteral("0"));
    QCOMPARE(field("replay_largest_ms"), QStringLiteral("0"));
    QCOMPARE(field("replay_flagged_groups"), QStringLiteral("0"));
    QCOMPARE(field("replay_flags"), QString());
}

void TestStudyReport::groupsCommandsAndStepsHaveOneRowEach_data()
{
    runsTableHasOneRowPerRun_data();
}

void TestStudyReport::groupsCommandsAndStepsHaveOneRowEach()
{
    QFETCH(QString, run);
    const QString log = RecordedLogs::text(run);

    const CsvTable groups = table(QStringLiteral("groups.csv"));
    const QList<QStringList> groupRows = groups.rowsOf(run);
    // Counts every group created in the log, tutorial and test alike, so groups.csv has rows for
    // the tutorial's arenas too.
    QCOMPARE(groupRows.size(), linesWith(log, QStringLiteral("New Target Group")));
    int achieved = 0, test = 0;
    for (const QStringList &row : groupRows) {
        const QString logged = row[groups.columnOf(QStringLiteral("achieved_ms"))];
        // An empty achieved_ms marks a group never achieved.
        achieved += !logged.isEmpty();
        test += row[groups.columnOf(QStringLiteral("arena"))] == QLatin1String("test");
        // The end-to-end test's logs replay to the millisecond.
        QCOMPARE(row[groups.columnOf(QStringLiteral("replay_achieved_ms"))], logged);
        // covered_by is filled exactly when the group was achieved.
        QCOMPARE(row[groups.columnOf(QStringLiteral("covered_by"))].isEmpty(), logged.isEmpty());
    }
    QCOMPARE(achieved, linesWith(log, QStringLiteral("Target with anchor")));
    QCOMPARE(test, 10);

    const CsvTable commands = table(QStringLiteral("commands.csv"));
    QMap<QString, int> kinds;
    for (const QStringList &row : commands.rowsOf(run))
        ++kinds[row[commands.columnOf(QStringLiteral("kind"))]];
    QCOMPARE(kinds.value(QStringLiteral("selection")),
             linesWith(log, QStringLiteral("New Robot Selection")));
    QCOMPARE(kinds.value(QStringLiteral("move")),
             int(log.count(QStringLiteral(" ordered to move"))));
    QCOMPARE(kinds.value(QStringLiteral("group move")),
             linesWith(log, QStringLiteral("Robot Group move command")));
    // Beside selection and move the only kind allowed is group move, absent when the log has none;
    // QMap::value inserts no key, so looking a kind up adds nothing to the tally.
    QCOMPARE(kinds.size(), 3 - (kinds.value(QStringLiteral("group move")) == 0));

    // One row per robot for every 50 ms step of the test, from its start to
    // its last group.
    const qint64 start = timeOf(log, QStringLiteral("ArenaScene Started"), 12);
    const qint64 end = timeOf(log, QStringLiteral("Arena complete"));
    const CsvTable steps = table(QStringLiteral("trajectories.csv.gz"));
    QVERIFY2(steps.error.isEmpty(), qPrintable(steps.error));
    const QList<QStringList> stepRows = steps.rowsOf(run);
    // Four robots, each with one row per 50 ms step from start to end inclusive; with start 60000
    // and end 120000 that is 60000 / 50 + 1 = 1201 steps and 4804 rows.
    QCOMPARE(stepRows.size(), 4 * ((end - start) / 50 + 1));
    // After the run column: intact, the test arena, its start time, and robot 0 at (-150, 400).
    QCOMPARE(stepRows.first().mid(1),
             (QStringList{"intact", "test", QString::number(start), "0", "-150", "400"}));
    // The last step falls on the end itself, so in these logs the test lasts a whole number of
    // steps.
    QCOMPARE(stepRows.last()[steps.columnOf(QStringLiteral("ms"))], QString::number(end));
}

void TestStudyReport::testGroupsTableHasEachGroupAsTheLogTellsIt_data()
{
    runsTableHasOneRowPerRun_data();
}

void TestStudyReport::testGroupsTableHasEachGroupAsTheLogTellsIt()
{
    QFETCH(QString, run);
    const QStringList test = testLines(RecordedLogs::text(run));
    QList<QStringList> created;
    // Captures the time, the one-digit order and the text inside the first pair of brackets, the
    // group's first spot.
    static const QRegularExpression group(
        QStringLiteral("^(\\d+) : New Target Group of order (\\d): \\(([^)]*)\\)"));
    for (const QString &line : test) {
        const QRegularExpressionMatch m = group.match(line);
        if (m.hasMatch())
            created << QStringList{m.captured(1), m.captured(2), m.captured(3)};
    }
    const CsvTable groups = table(QStringLiteral("test_groups.csv"));
    const QList<QStringList> rows = groups.rowsOf(run);
    // One row per group created in the test, numbered from 1 in the order created.
    QCOMPARE(rows.size(), created.size());
    const CsvTable runs = table(QStringLiteral("runs.csv"));
    const QStringList runRow = runs.rowsOf(run).value(0);
    for (int i = 0; i < rows.size(); ++i) {
        const auto field = [&](const char *column) {
            return rows[i].value(groups.columnOf(QLatin1String(column)));
        };
        QCOMPARE(field("integrity"), QStringLiteral("intact"));
        // The conditions as runs.csv names them, already joined.
        for (const char *condition : {"map", "selection", "movement"})
            QCOMPARE(field(condition), runRow[runs.columnOf(QLatin1String(condition))]);
        QCOMPARE(field("group"), QString::number(i + 1));
        QCOMPARE(field("group_size"), created[i][1]);
        QCOMPARE(field("created_ms"), created[i][0]);
        // Its achievement: the first achieved line with its anchor and size.
        const QString achieved =
            QStringLiteral(" : Target with anchor at (%1) and order %2 achieved.")
                .arg(created[i][2], created[i][1]);
        QString achievedMs;
        for (const QString &line : test) {
            if (line.endsWith(achieved) &&
                line.section(QLatin1Char(' '), 0, 0).toLongLong() >= created[i][0].toLongLong()) {
                achievedMs = line.section(QLatin1Char(' '), 0, 0);
                break;
            }
        }
        QCOMPARE(field("achieved_ms"), achievedMs);
        // Completion is achieved minus created: created at 61250 and achieved at 78900 give 17650.
        QCOMPARE(field("completion_ms"),
                 QString::number(achievedMs.toLongLong() - created[i][0].toLongLong()));
        // Three groups are on the map at a time while the count lasts.
        QVERIFY(field("groups_open_at_creation").toInt() >= 1);
        QVERIFY(field("groups_open_at_creation").toInt() <= 3);
    }
    // The first three appear together.
    QCOMPARE(rows[0][groups.columnOf(QStringLiteral("groups_open_at_creation"))],
             QStringLiteral("3"));
    // Every move command is counted by each group open while it was given.
    int commandsSeen = 0;
    for (const QStringList &row : rows)
        commandsSeen += row[groups.columnOf(QStringLiteral("commands_while_open"))].toInt();
    // A command given while two groups are open counts once for each, so the sum may exceed the
    // run's move commands but never fall short of them.
    QVERIFY(commandsSeen >= runRow[runs.columnOf(QStringLiteral("test_move_commands"))].toInt());
}

void TestStudyReport::selectionChangesCountAlikeUnderBothMethods_data()
{
    runsTableHasOneRowPerRun_data();
}

void TestStudyReport::selectionChangesCountAlikeUnderBothMethods()
{
    QFETCH(QString, run);
    // Each move command whose robots are not those of the command before:
    // the command lines read alike under both selection methods.
    static const QRegularExpression single(QStringLiteral(" : Robot (\\d) ordered to move"));
    // Each entry of a group command starts with two blanks and a one-digit robot.
    static const QRegularExpression groupEntry(QStringLiteral("  (\\d) to \\("));
    int changes = 0;
    QStringList last;
    for (const QString &line : testLines(RecordedLogs::text(run))) {
        QStringList robots;
        const QRegularExpressionMatch one = single.match(line);
        if (one.hasMatch())
            robots << one.captured(1);
        else if (line.contains(QLatin1String(" : Robot Group move command: ")))
            for (auto it = groupEntry.globalMatch(line); it.hasNext();)
                robots << it.next().captured(1);
        if (robots.isEmpty())
            continue;
        // Sorting makes the same robots in another order the same set, and the first command
        // always counts since the set starts empty; commands to {1}, {1}, {3, 1} and {1, 3} give 2
        // changes.
        robots.sort();
        changes += robots != last;
        last = robots;
    }
    // The test must hold at least one command for the comparison to mean anything.
    QVERIFY(changes > 0);
    const CsvTable runs = table(QStringLiteral("runs.csv"));
    QCOMPARE(
        runs.rowsOf(run).value(0).value(runs.columnOf(QStringLiteral("test_selection_changes"))),
        QString::number(changes));
}

// Each row: a damaged-folder file, its expected integrity, the test's groups created and achieved,
// the test's length and the answer to question 4; an empty string means the field stays empty.
void TestStudyReport::countsComeFromTheLogWhetherOrNotTheRunIsIntact_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("integrity");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("achieved");
    QTest::addColumn<QString>("testMs");
    QTest::addColumn<QString>("q4");
    // Edited on line 22, in the tutorial: its test is whole and says 10.
    QTest::newRow("altered") << QStringLiteral("altered.txt") << QStringLiteral("altered")
                             << QStringLiteral("10") << QStringLiteral("10")
                             << QStringLiteral("20450") << QStringLiteral("4");
    // Cut after the test's fourth achieved group: what the log tells, and
    // nothing of what it does not.
    QTest::newRow("cut short") << QStringLiteral("truncated.txt") << QStringLiteral("ends early")
                               << QStringLiteral("7") << QStringLiteral("4") << QString()
                               << QString();
    // Cut in the tutorial: the log holds no test to count.
    QTest::newRow("cut in the tutorial")
        << QStringLiteral("tutorial-only.txt") << QStringLiteral("ends early") << QString()
        << QString() << QString() << QString();
    QTest::newRow("unanswered question 4")
        << QStringLiteral("unanswered.txt") << QStringLiteral("intact") << QStringLiteral("10")
        << QStringLiteral("10") << QStringLiteral("71200") << QString();
    QTest::newRow("unreadable") << QStringLiteral("utf16.txt") << QStringLiteral("unreadable")
                                << QString() << QString() << QString() << QString();
}

void TestStudyReport::countsComeFromTheLogWhetherOrNotTheRunIsIntact()
{
    QFETCH(QString, run);
    QFETCH(QString, integrity);
    QFETCH(QString, created);
    QFETCH(QString, achieved);
    QFETCH(QString, testMs);
    QFETCH(QString, q4);
    const CsvTable runs = damagedTable(QStringLiteral("runs.csv"));
    const QList<QStringList> rows = runs.rowsOf(run);
    // Exactly one runs.csv row for each such file, whatever its state.
    QCOMPARE(rows.size(), 1);
    const auto field = [&](const char *column) {
        return rows.first().value(runs.columnOf(QLatin1String(column)));
    };
    QCOMPARE(field("integrity"), integrity);
    QCOMPARE(field("test_groups_created"), created);
    QCOMPARE(field("test_groups_achieved"), achieved);
    QCOMPARE(field("test_ms"), testMs);
    QCOMPARE(field("q4"), q4);
    const CsvTable groups = damagedTable(QStringLiteral("test_groups.csv"));
    // The test_groups.csv rows with an achievement must match the runs table's count, or be 0
    // where that field is empty.
    int achievedRows = 0;
    for (const QStringList &row : groups.rowsOf(run))
        achievedRows += !row[groups.columnOf(QStringLiteral("achieved_ms"))].isEmpty();
    QCOMPARE(QString::number(achievedRows), achieved.isEmpty() ? QStringLiteral("0") : achieved);
    // Every selection and command the log holds, in the tutorial and the
    // test, however far the run verifies.
    QFile file(QDir(RecordedLogs::damagedFolder()).filePath(run));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file read as UTF-8; its selection and command lines count across tutorial and test
    // alike.
    const QString log = QString::fromUtf8(file.readAll());
    const CsvTable commands = damagedTable(QStringLiteral("commands.csv"));
    QCOMPARE(commands.rowsOf(run).size(),
             linesWith(log, QStringLiteral("New Robot Selection")) +
                 int(log.count(QStringLiteral(" ordered to move"))) +
                 linesWith(log, QStringLiteral("Robot Group move command")));
}

void TestStudyReport::surveyTableLeavesAnUnansweredItemEmpty()
{
    const CsvTable survey = damagedTable(QStringLiteral("survey.csv"));
    const QList<QStringList> rows = survey.rowsOf(QStringLiteral("unanswered.txt"));
    // Five rows in item order, each with its question's text from SurveyQuestions; item 4 alone
    // has an empty answer.
    QCOMPARE(rows.size(), 5);
    const QStringList answers{"4", "6", "1", "", "5"};
    for (int item = 1; item <= 5; ++item) {
        const QStringList &row = rows[item - 1];
        QCOMPARE(row[survey.columnOf(QStringLiteral("item"))], QString::number(item));
        QCOMPARE(row[survey.columnOf(QStringLiteral("item_text"))],
                 QString::fromLatin1(SurveyQuestions::all()[item - 1].text));
        QCOMPARE(row[survey.columnOf(QStringLiteral("answer"))], answers[item - 1]);
        // Each row repeats the run's conditions, and this run used box selection.
        QCOMPARE(row[survey.columnOf(QStringLiteral("selection"))], QStringLiteral("box"));
    }
}

// Each row: a file of the damaged folder, its status, a piece its reason must contain, the file it
// duplicates and the run it yields; an empty value means none.
void TestStudyReport::sourcesTableAccountsForEveryFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("reason"); // a part of it
    QTest::addColumn<QString>("duplicateOf");
    QTest::addColumn<QString>("run");
    QTest::newRow("empty") << "empty.txt"
                           << "skipped"
                           << "empty file"
                           << ""
                           << "";
    QTest::newRow("byte order mark") << "bom.txt"
                                     << "accepted"
                                     << "byte order mark"
                                     << ""
                                     << "bom.txt";
    // Counted as a copy of bom.txt though its bytes differ in line ends, so duplicates are not
    // judged on raw bytes.
    QTest::newRow("Windows line ends, else the same log") << "windows.txt"
                                                          << "duplicate"
                                                          << "counted once"
                                                          << "bom.txt"
                                                          << "";
    QTest::newRow("lower-case header") << "lowercase.txt"
                                       << "skipped"
                                       << "Started at"
                                       << ""
                                       << "";
    QTest::newRow("binary") << "binary.txt"
                            << "skipped"
                            << "not text"
                            << ""
                            << "";
    QTest::newRow("a log") << "c.txt"
                           << "accepted"
                           << ""
                           << ""
                           << "c.txt";
    QTest::newRow("its copy under another name") << "copy-of-c.txt"
                                                 << "duplicate"
                                                 << "counted once"
                                                 << "c.txt"
                                                 << "";
    QTest::newRow("a note") << "notes.txt"
                            << "ignored"
                            << "not a log"
                            << ""
                            << "";
    // A binary file named as a log becomes a run marked unreadable, while binary.txt is skipped
    // and yields none.
    QTest::newRow("binary, named as a log") << "unreadable.log"
                                            << "unreadable"
                                            << "not text"
                                            << ""
                                            << "unreadable.log";
    QTest::newRow("UTF-16") << "utf16.txt"
                            << "unreadable"
                            << "UTF-16"
                            << ""
                            << "utf16.txt";
    QTest::newRow("edited") << "altered.txt"
                            << "accepted"
                            << ""
                            << ""
                            << "altered.txt";
}

void TestStudyReport::sourcesTableAccountsForEveryFile()
{
    QFETCH(QString, file);
    QFETCH(QString, status);
    QFETCH(QString, reason);
    QFETCH(QString, duplicateOf);
    QFETCH(QString, run);
    const CsvTable sources = damagedTable(QStringLiteral("sources.csv"));
    // Every file in the folder has a row, skipped, ignored and duplicate ones included.
    QCOMPARE(sources.rows.size(),
             QDir(RecordedLogs::damagedFolder()).entryList(QDir::Files).size());
    const QString path = QDir(RecordedLogs::damagedFolder()).filePath(file);
    // The file column holds the full path in the platform's separators.
    const QList<QStringList> rows = sources.rowsOf(QDir::toNativeSeparators(path));
    QCOMPARE(rows.size(), 1);
    const auto field = [&](const char *column) {
        return rows.first().value(sources.columnOf(QLatin1String(column)));
    };
    QFile bytes(path);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    const QByteArray content = bytes.readAll();
    // Size and hash are of the raw bytes on disk.
    QCOMPARE(field("size_bytes"), QString::number(content.size()));
    QCOMPARE(
        field("sha256"),
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    QCOMPARE(field("status"), status);
    QVERIFY2(field("reason").contains(reason), qPrintable(field("reason")));
    QCOMPARE(
        field("duplicate_of"),
        duplicateOf.isEmpty()
            ? QString()
            : QDir::toNativeSeparators(QDir(RecordedLogs::damagedFolder()).filePath(duplicateOf)));
    QCOMPARE(field("run"), run);
    // Each run once in runs.csv, with the same integrity; each file that is
    // none in no table.
    const CsvTable runs = damagedTable(QStringLiteral("runs.csv"));
    // A file that yields a run has one runs.csv row under its file name and any other file none;
    // for those, value on the empty list gives an empty row and so an empty integrity.
    QCOMPARE(runs.rowsOf(file).size(), run.isEmpty() ? 0 : 1);
    QCOMPARE(field("integrity"), runs.rowsOf(file).value(0).value(1));
}

void TestStudyReport::provenanceNamesEachInputsHashAndEveryOutput()
{
    QFile file(QDir(damaged).filePath(QLatin1String(StudyReport::provenanceFile)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject provenance = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(provenance[QStringLiteral("version")].toString(), QStringLiteral("1.0.0"));
    QCOMPARE(provenance[QStringLiteral("commit")].toString(), QStringLiteral("test"));
    // The command line's last argument is the folder makeReport was given.
    QCOMPARE(provenance[QStringLiteral("command_line")].toArray().last().toString(),
             RecordedLogs::damagedFolder());
    QVERIFY(QDateTime::fromString(provenance[QStringLiteral("made_at")].toString(), Qt::ISODate)
                .isValid());
    const CsvTable sources = damagedTable(QStringLiteral("sources.csv"));
    const QJsonArray inputs = provenance[QStringLiteral("inputs")].toArray();
    // One input per sources.csv row, in the same order, with the same path and hash.
    QCOMPARE(inputs.size(), sources.rows.size());
    for (int i = 0; i < inputs.size(); ++i) {
        QCOMPARE(inputs[i].toObject()[QStringLiteral("file")].toString(), sources.rows[i][0]);
        QCOMPARE(inputs[i].toObject()[QStringLiteral("sha256")].toString(), sources.rows[i][2]);
    }
    // Every file of the folder, and nothing else, is an output it lists.
    QStringList outputs;
    for (const QJsonValue &output : provenance[QStringLiteral("outputs")].toArray())
        outputs << output.toString();
    QStringList present;
    // Walks the damaged report's folder with its subfolders, so the run pictures and the
    // provenance file itself must be among the outputs listed.
    QDirIterator it(damaged, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        present << QDir(damaged).relativeFilePath(it.next());
    outputs.sort();
    present.sort();
    QCOMPARE(outputs, present);
}

void TestStudyReport::conditionsTableIsOverRunsNotGroups()
{
    const CsvTable conditions = table(QStringLiteral("conditions.csv"));
    // Twelve conditions, three maps by two selection by two movement methods, one row each.
    QCOMPARE(conditions.rows.size(), 12);
    const CsvTable groups = table(QStringLiteral("test_groups.csv"));
    for (const QStringList &row : conditions.rows) {
        const auto field = [&](const char *column) {
            return row.value(conditions.columnOf(QLatin1String(column)));
        };
        // One recorded run per condition: the mean over runs is that run's
        // median over its groups, and one run gives no interval.
        QCOMPARE(field("runs"), QStringLiteral("1"));
        QCOMPARE(field("runs_intact"), QStringLiteral("1"));
        QList<double> completions;
        for (const QStringList &group : groups.rows) {
            // Columns 2, 3 and 4 of test_groups.csv are map, selection and movement.
            if (group[2] == field("map") && group[3] == field("selection") &&
                group[4] == field("movement"))
                completions << group[groups.columnOf(QStringLiteral("completion_ms"))].toDouble();
        }
        QCOMPARE(completions.size(), 10);
        std::sort(completions.begin(), completions.end());
        // Ten groups are an even count, so the median is the mean of the fifth and sixth.
        const double median = (completions[4] + completions[5]) / 2;
        QCOMPARE(field("median_completion_ms").toDouble(), median);
        QCOMPARE(field("mean_completion_ms").toDouble(), median);
        QCOMPARE(field("ci95_low_ms"), QString());
        QCOMPARE(field("ci95_high_ms"), QString());
    }
}

void TestStudyReport::runPictureShowsEachRobotsColourAlongItsPath_data()
{
    runsTableHasOneRowPerRun_data();
}

void TestStudyReport::runPictureShowsEachRobotsColourAlongItsPath()
{
    QFETCH(QString, run);
    // Each run's picture lies under runs/, named after the run with ".png" added.
    const QImage picture(dir.filePath(QStringLiteral("runs/") + run + QStringLiteral(".png")));
    QCOMPARE(picture.size(), QSize(StudyReport::PictureSide, StudyReport::PictureSide));
    // The test window's robots, in the order of their names.
    const QList<QColor> colours{QColor("green"), QColor("blue"), QColor("yellow"), QColor("red")};

    const CsvTable steps = table(QStringLiteral("trajectories.csv.gz"));
    QList<QList<QPointF>> paths(4);
    for (const QStringList &row : steps.rowsOf(run))
        paths[row[4].toInt()] << QPointF(row[5].toDouble(), row[6].toDouble());
    for (int robot = 0; robot < 4; ++robot) {
        // Each pixel the path passes once.
        QSet<QPair<int, int>> pixels;
        for (const QPointF &point : std::as_const(paths[robot])) {
            // pixelOf maps an arena point onto a picture of that width, and toPoint rounds it to
            // the nearest pixel.
            const QPoint pixel = ReportPictures::pixelOf(point, picture.width()).toPoint();
            pixels.insert({pixel.x(), pixel.y()});
        }
        int inColour = 0;
        for (const auto &pixel : std::as_const(pixels))
            inColour +=
                distance(picture.pixel(pixel.first, pixel.second), colours[robot].rgb()) < 60;
        // Robots sent together go side by side and paths cross, the later
        // robots' over the earlier ones; still, most of each path shows.
        QVERIFY2(inColour * 2 >= int(pixels.size()),
                 qPrintable(QStringLiteral("robot %1: %2 of %3 pixels in %4")
                                .arg(robot)
                                .arg(inColour)
                                .arg(pixels.size())
                                .arg(colours[robot].name())));
    }
}

void TestStudyReport::runPictureMarksATestThatEndedEarly_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<bool>("endedEarly");
    QTest::newRow("cut short in the test") << QStringLiteral("truncated.txt") << true;
    QTest::newRow("the same run whole") << QStringLiteral("c.txt") << false;
    QTest::newRow("another run, whole") << QStringLiteral("bom.txt") << false;
}

void TestStudyReport::runPictureMarksATestThatEndedEarly()
{
    QFETCH(QString, run);
    QFETCH(bool, endedEarly);
    const QImage picture(
        QDir(damaged).filePath(QStringLiteral("runs/") + run + QStringLiteral(".png")));
    QVERIFY(!picture.isNull());
    // The banner's red (not the robots' red), in a band across the top.
    const QImage band = picture.copy(0, 0, picture.width(), picture.height() / 8)
                            .convertToFormat(QImage::Format_RGB32);
    int banner = 0;
    for (int y = 0; y < band.height(); ++y) {
        for (int x = 0; x < band.width(); ++x)
            banner += distance(band.pixel(x, y), QColor(0xcc, 0x33, 0x33).rgb()) < 20;
    }
    // More than 2000 matching pixels mean a banner: the cut run must show one and both whole runs
    // none.
    QVERIFY2((banner > 2000) == endedEarly, qPrintable(QString::number(banner)));
}

void TestStudyReport::completionFigureShowsEveryMap()
{
    const QImage plot(dir.filePath(QLatin1String(StudyReport::plotFile)));
    QVERIFY(!plot.isNull());
    for (const char *map : {"simple.png", "cavesq.png", "rooms.png"}) {
        // mapColour gives each map its colour in the figure, and only exact matches are counted.
        const QRgb colour = ReportPictures::mapColour(QLatin1String(map)).rgb();
        // The map's band under its four conditions, and its runs' points.
        const int pixels = pixelsOf(plot, colour);
        QVERIFY2(pixels > 1500, qPrintable(QStringLiteral("%1: %2 pixels").arg(map).arg(pixels)));
    }
}

void TestStudyReport::completionFigureSvgHasOnePointPerRunAndGroupSize()
{
    // One point per run and group size it achieved, over the intact runs:
    // its median, never its groups one by one.
    const CsvTable groups = table(QStringLiteral("test_groups.csv"));
    // Keys of the form "run/size", one per run and group size with at least one completion.
    QSet<QString> runAndSize;
    for (const QStringList &row : groups.rows) {
        if (!row[groups.columnOf(QStringLiteral("completion_ms"))].isEmpty())
            runAndSize.insert(row[0] + QLatin1Char('/') +
                              row[groups.columnOf(QStringLiteral("group_size"))]);
    }
    QFile svg(dir.filePath(QLatin1String(StudyReport::plotSvgFile)));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    int circles = 0;
    QStringList texts;
    while (!xml.atEnd()) {
        // Only opening tags matter: a circle counts as a point and a text element adds a label.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("circle"))
            ++circles;
        else if (xml.name() == QLatin1String("text"))
            texts << xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The legend's point besides.
    QCOMPARE(circles, runAndSize.size() + 1);
    for (const char *label : {"groups of 1 target", "groups of 4 targets", "formation", "box",
                              "rooms", "cavesq", "simple"})
        QVERIFY2(texts.contains(QLatin1String(label)), label);
}

void TestStudyReport::pageListsOnlyRealProblems_data()
{
    QTest::addColumn<Logs>("logs");
    QTest::addColumn<QStringList>("problems"); // each in the list, in this order; none: no list

    // Two recorded logs and one made with the real timer, which the first row expects to replay
    // within tolerance.
    const QString intact = RecordedLogs::text(QStringLiteral("simple-selection2-movement2.log"));
    const QString other = RecordedLogs::text(QStringLiteral("rooms-selection1-movement2.log"));
    const QString real = RecordedLogs::text(RecordedLogs::realTimerName());
    QString altered = other;
    altered.replace(QStringLiteral("Chose map type rooms.png"),
                    QStringLiteral("Chose map type simple.png"));
    QTest::newRow("intact runs, replayed within the tolerance")
        << Logs{{"a.log", intact}, {"b.log", real}} << QStringList();
    // c.log keeps everything before "Test is concluded.", so its last line is a time and " : "
    // alone.
    QTest::newRow("an altered run and a cut one")
        << Logs{{"a.log", intact},
                {"b.log", altered},
                {"c.log", intact.left(intact.indexOf(QStringLiteral("Test is concluded.")))}}
        << QStringList{QStringLiteral("b.log</b>: altered, line 2: the seed"),
                       QStringLiteral("c.log</b>: ends early in the test, line")};
    // An achievement moved 2 s earlier no longer agrees with the replay, and exactly one group is
    // flagged.
    QTest::newRow("an achievement time edited by 2 s")
        << Logs{{"a.log", achievementMoved(intact, -2000)}, {"b.log", real}}
        << QStringList{QStringLiteral("a.log</b>: 1 replayed group flagged: test group")};
}

// The page's headline names what needs a look: runs that are not intact
// and groups the replay flags, and nothing of runs that are in order.
void TestStudyReport::pageListsOnlyRealProblems()
{
    QFETCH(Logs, logs);
    QFETCH(QStringList, problems);
    QTemporaryDir folder;
    // Only begin, add and finish: no sources and no provenance are given.
    StudyReport report(folder.path());
    QString error;
    QVERIFY2(report.begin(&error), qPrintable(error));
    for (const auto &log : logs)
        report.add(log.first, log.second);
    QVERIFY2(report.finish(&error), qPrintable(error));
    QFile file(report.pagePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    if (problems.isEmpty()) {
        QVERIFY2(page.contains(QStringLiteral("<p id=\"problems\">No problems")), qPrintable(page));
        return;
    }
    const qsizetype start = page.indexOf(QStringLiteral("<ul id=\"problems\">"));
    QVERIFY(start >= 0);
    // The problem list runs from its opening tag to the first "</ul>" after it.
    const QString list = page.mid(start, page.indexOf(QStringLiteral("</ul>"), start) - start);
    QCOMPARE(list.count(QStringLiteral("<li>")), problems.size());
    qsizetype at = 0;
    for (const QString &problem : problems) {
        // Each search starts where the last match began, so the problems must appear in the given
        // order.
        at = list.indexOf(problem, at);
        QVERIFY2(at >= 0, qPrintable(problem + QStringLiteral("\n") + list));
    }
}

void TestStudyReport::pageListsTheInputsProblemsOnceAReason()
{
    QFile file(QDir(damaged).filePath(QLatin1String(StudyReport::pageFile)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    const qsizetype start = page.indexOf(QStringLiteral("<ul id=\"problems\">"));
    QVERIFY(start >= 0);
    const QString list = page.mid(start, page.indexOf(QStringLiteral("</ul>"), start) - start);
    // Input problems are grouped by reason with a count, so windows.txt and copy-of-c.txt share
    // one "2 files counted once" line.
    for (const char *problem :
         {"<li>2 files counted once, the same log as another file (sources.csv)</li>",
          "<li>1 file skipped: empty file (sources.csv)</li>",
          "<li>1 file skipped: binary: holds zero bytes, not text (sources.csv)</li>",
          "<b>utf16.txt</b>: unreadable", "<b>truncated.txt</b>: ends early in the test"})
        QVERIFY2(list.contains(QLatin1String(problem)), problem);
    // The note beside the logs is no problem.
    QVERIFY(!list.contains(QLatin1String("notes.txt")));
}

void TestStudyReport::trajectoriesKeepTheStepsOfTheChosenInterval_data()
{
    QTest::addColumn<int>("interval");
    QTest::newRow("every step") << 50;
    QTest::newRow("every fifth step") << 250;
    QTest::newRow("every second") << 1000;
}

void TestStudyReport::trajectoriesKeepTheStepsOfTheChosenInterval()
{
    QFETCH(int, interval);
    const QString name = QStringLiteral("rooms-selection2-movement1.log");
    const QString log = RecordedLogs::text(name);
    QTemporaryDir folder;
    StudyReport report(folder.path());
    // The interval is set before begin.
    report.setTrajectoryInterval(interval);
    QString error;
    QVERIFY2(report.begin(&error), qPrintable(error));
    report.add(name, log);
    QVERIFY2(report.finish(&error), qPrintable(error));
    const CsvTable steps =
        CsvTable::read(QDir(folder.path()).filePath(QStringLiteral("trajectories.csv.gz")));
    QVERIFY2(steps.error.isEmpty(), qPrintable(steps.error));
    // From the test's start to its last group, each robot once a kept step.
    const qint64 start = timeOf(log, QStringLiteral("ArenaScene Started"), 12);
    const qint64 end = timeOf(log, QStringLiteral("Arena complete"));
    // Each robot appears once per kept step from start to end inclusive: with end - start = 61000
    // and an interval of 250, that is 61000 / 250 + 1 = 245 steps and 980 rows.
    QCOMPARE(steps.rows.size(), 4 * ((end - start) / interval + 1));
    for (qsizetype row = 0; row < steps.rows.size(); ++row)
        QCOMPARE((steps.value(row, QStringLiteral("ms")).toLongLong() - start) % interval, 0);
}

// The runs read on two threads give the tables one thread gives, row for
// row in the order the logs were added.
void TestStudyReport::twoThreadsWriteWhatOneWrites()
{
    // The six tables' bytes for each thread count, indexed by threads - 1.
    QByteArray tables[2][6];
    for (int threads = 1; threads <= 2; ++threads) {
        QTemporaryDir folder;
        StudyReport report(folder.path());
        report.setThreads(threads);
        QString error;
        QVERIFY2(report.begin(&error), qPrintable(error));
        for (int round = 0; round < 3; ++round) {
            // Three rounds of every recorded and earlier-build log, each name prefixed with its
            // round so no two runs share a name.
            for (const QString &name : RecordedLogs::names() + RecordedLogs::earlierBuildNames())
                report.add(QStringLiteral("%1-%2").arg(round).arg(name), RecordedLogs::text(name));
        }
        QVERIFY2(report.finish(&error), qPrintable(error));
        // Each map and size's walls worked out once: the tutorial's three
        // sizes of the open field and the test's three maps.
        QCOMPARE(report.arenaMaps().prepared(), 6);
        for (int i = 0; i < 6; ++i) {
            // The first six tables of ReportTables::tables() are the ones compared.
            QFile file(QDir(folder.path()).filePath(QLatin1String(ReportTables::tables()[i].file)));
            QVERIFY(file.open(QIODevice::ReadOnly));
            tables[threads - 1][i] = file.readAll();
        }
    }
    for (int i = 0; i < 6; ++i) {
        QVERIFY(!tables[0][i].isEmpty());
        // Compared byte for byte, so rows must come in the order added whichever thread read them.
        QVERIFY2(tables[0][i] == tables[1][i], ReportTables::tables()[i].file);
    }
}

// QTEST_MAIN creates a GUI application object rather than the core-only one QTEST_GUILESS_MAIN
// would.
QTEST_MAIN(TestStudyReport)
#include "tst_studyreport.moc"
