#ifndef STUDYREPORT_H
#define STUDYREPORT_H

#include "report/logsources.h"
#include "report/reporttables.h"
#include "report/runsummary.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The researcher's report on a set of logs, written into one folder: each
// log verified against its seed (RunVerifier) and replayed with the arenas
// (RunReplay); the tables (ReportTables) with their codebook, one picture of
// each run's test and the figure of completion times (ReportPictures), where
// the logs came from (sources.csv, provenance.json), and report.html showing
// them together (ReportPage).
//
// A folder that an earlier report wrote is reused: the files that report
// wrote, as its provenance.json lists them, are removed first, and nothing
// else there is touched.
struct ModelEstimates;
struct VerifiedRun;

class StudyReport
{
public:
    explicit StudyReport(const QString &directory);

    // What made the report, for provenance.json.
    void setProvenance(const QString &version, const QString &commit,
                       const QStringList &commandLine);
    // Every file the logs came from, for sources.csv.
    void setSources(const QList<LogSources::Source> &sources);
    // Fit the study's model with this Python and analysis/completion_model.py
    // once the tables are written, and show it on the page.
    void setModel(const QString &python, const QString &script);

    // Makes the folder (or clears an earlier report's files from it) and
    // opens the tables.
    bool begin(QString *error);
    // Verifies, replays and writes one run.
    void add(const QString &name, const QString &log);
    // A run whose log cannot be read: its row, and nothing else.
    void addUnreadable(const QString &name, const QString &reason);
    // The figures, the summary tables, the page; closes the tables.
    bool finish(QString *error);

    const QList<RunSummary> &runs() const { return summaries; }
    // Why the model asked for was not fitted; empty if it was or none was.
    QString modelProblem() const { return modelFailure; }
    QString pagePath() const;

    static constexpr int PictureSide = 800;
    static const char *const plotFile;    // the figure as PNG
    static const char *const plotSvgFile; // and as SVG
    static const char *const pageFile;
    static const char *const pictureFolder;
    static const char *const provenanceFile;

private:
    QString pictureName(const QString &run);
    // The background of a run's picture; each map is drawn once a report.
    QImage mapPicture(const VerifiedRun &run);
    bool clearEarlierReport(QString *error);
    bool writeFile(const QString &name, const QByteArray &bytes, QString *error);
    bool writeConditions(QString *error);
    bool writeSources(QString *error);
    // Runs the model's script; false, with why, where it fails.
    bool fitModel(ModelEstimates *model, QString *why);

    QDir dir;
    ReportTables tables;
    QList<RunSummary> summaries;
    QSet<QString> pictureNames;
    QHash<QString, QImage> maps;
    QList<LogSources::Source> sourceList;
    QString version;
    QString commit;
    QStringList commandLine;
    QString python;
    QString modelScript;
    QString modelFailure;
    // Every file written, relative to the folder, for the next report there.
    QStringList written;
};

#endif
