#ifndef REPORTTABLES_H
#define REPORTTABLES_H

#include "report/csvwriter.h"

#include <QString>
#include <QStringList>

struct LoggedRun;
struct ReplayedRun;
struct VerifiedRun;

// The report's tables, one row per thing, written run by run as the runs
// are verified and replayed. Every row of every table begins with the run
// and its integrity, so that an analysis keeps the intact runs in one line;
// the long tables carry the run's conditions as words (map, selection,
// movement) so that they need no join.
//
// - runs.csv: one row per run;
// - test_groups.csv: one row per test group, as the log tells it;
// - survey.csv: one row per survey question of each run;
// - groups.csv: one row per target group of the tutorial's task pages and
//   the test, with its logged and replayed achievement;
// - commands.csv: one row per selection change, move command and group move
//   command;
// - trajectories.csv.gz: one row per robot per step of the test, as
//   replayed, gzip-compressed.
//
// Times are milliseconds since the log's start, as the log writes them;
// coordinates are scene units. codebook.json describes every column.
class ReportTables
{
public:
    bool open(const QString &directory, QString *error);
    // The run's rows; its trajectories come compressed (trajectoryMember()),
    // made on the thread that read the run.
    void add(const VerifiedRun &run, const ReplayedRun &replayed, const LoggedRun &logged,
             const QString &integrity, const QByteArray &trajectories);
    // A file that looks like a log but cannot be read as text: its row in
    // runs.csv, and nothing else.
    void addUnreadable(const QString &name, const QString &reason);
    bool close(QString *error);

    struct Table
    {
        const char *file;
        QStringList columns;
    };
    static const QList<Table> &tables();

    // "formation", "click" and the map's name, or empty where the log does
    // not name a method the program has.
    static QString movementWord(int method);
    static QString selectionWord(int method);

    // The run's rows of trajectories.csv.gz as one gzip member (empty for
    // none): every robot at every step that falls on a whole number of the
    // interval from the test's start (50 ms: every step).
    static QByteArray trajectoryMember(const VerifiedRun &run, const ReplayedRun &replayed,
                                       const QString &integrity, int intervalMs);

private:
    void addRun(const VerifiedRun &run, const ReplayedRun &replayed, const LoggedRun &logged,
                const QString &integrity);
    void addTestGroups(const VerifiedRun &run, const LoggedRun &logged, const QString &integrity);
    void addSurvey(const VerifiedRun &run, const LoggedRun &logged, const QString &integrity);
    void addGroups(const VerifiedRun &run, const ReplayedRun &replayed, const QString &integrity);
    void addCommands(const VerifiedRun &run, const QString &integrity);
    void conditions(CsvWriter &table, const LoggedRun &logged);

    CsvWriter runs, testGroups, survey, groups, commands, trajectories;
};

#endif
