#ifndef REPORTTABLES_H
#define REPORTTABLES_H

#include "report/csvwriter.h"

#include <QString>

struct ReplayedRun;
struct VerifiedRun;

// The report's four tables, one row per thing, written run by run as the
// runs are verified and replayed:
//
// - runs.csv: one row per run;
// - groups.csv: one row per target group of the tutorial's task pages and
//   the test, with its logged and replayed achievement;
// - commands.csv: one row per selection change, move command and group move
//   command;
// - trajectories.csv: one row per robot per step of the test, as replayed.
//
// Times are milliseconds since the log's start, as the log writes them;
// coordinates are scene units.
class ReportTables
{
public:
    bool open(const QString &directory, QString *error);
    void add(const VerifiedRun &run, const ReplayedRun &replayed);
    bool close(QString *error);

    static const char *const fileNames[4];

private:
    void addRun(const VerifiedRun &run, const ReplayedRun &replayed);
    void addGroups(const VerifiedRun &run, const ReplayedRun &replayed);
    void addCommands(const VerifiedRun &run);
    void addTrajectories(const VerifiedRun &run, const ReplayedRun &replayed);

    CsvWriter runs, groups, commands, trajectories;
};

#endif
