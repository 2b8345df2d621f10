#ifndef STUDYREPORT_H
#define STUDYREPORT_H

#include "report/arenamaps.h"
#include "report/loggedrun.h"
#include "report/logsources.h"
#include "report/replayedrun.h"
#include "report/reporttables.h"
#include "report/runsummary.h"
#include "report/verifiedrun.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <deque>
#include <future>
#include <memory>
#include <mutex>

// The researcher's report on a set of logs, written into one folder: each
// log verified against its seed (RunVerifier) and replayed with the arenas
// (RunReplay); the tables (ReportTables) with their codebook, one picture of
// each run's test and the figure of completion times (ReportPictures), where
// the logs came from (sources.csv, provenance.json), and report.html showing
// them together (ReportPage).
//
// Runs are read on all cores: add() hands a log to the report's threads,
// which verify, replay and draw it, and the rows are written in the order
// the logs were added. The arenas' map pictures and walls are worked out
// once per map and size for the whole report (ArenaMaps).
//
// A folder that an earlier report wrote is reused: the files that report
// wrote, as its provenance.json lists them, are removed first, and nothing
// else there is touched.
struct ModelEstimates;
class StudyReport
{
public:
    explicit StudyReport(const QString &directory);
    ~StudyReport();

    // How many logs are read at once: the machine's cores unless set before
    // begin(); 1 reads each log on the calling thread as it is added.
    void setThreads(int threads);
    int threads() const { return threadCount; }

    // What made the report, for provenance.json.
    void setProvenance(const QString &version, const QString &commit,
                       const QStringList &commandLine);
    // Every file the logs came from, for sources.csv.
    void setSources(const QList<LogSources::Source> &sources);
    // Fit the study's model with this Python and analysis/completion_model.py
    // once the tables are written, and show it on the page.
    void setModel(const QString &python, const QString &script);
    // Keep the robots' positions in trajectories.csv.gz every so many
    // milliseconds of the test (a multiple of the 50 ms step; 50: every step).
    void setTrajectoryInterval(int milliseconds);

    // Makes the folder (or clears an earlier report's files from it) and
    // opens the tables.
    bool begin(QString *error);
    // Verifies, replays and writes one run (or has it done).
    void add(const QString &name, const QString &log);
    // A run whose log cannot be read: its row, and nothing else.
    void addUnreadable(const QString &name, const QString &reason);
    // Waits for the runs still being read; the figures, the summary tables,
    // the page; closes the tables.
    bool finish(QString *error);

    // Every run's summary, in the order added, once finish() has run.
    const QList<RunSummary> &runs() const { return summaries; }
    // Why the model asked for was not fitted; empty if it was or none was.
    QString modelProblem() const { return modelFailure; }
    QString pagePath() const;
    const ArenaMaps &arenaMaps() const { return maps; }

    static constexpr int PictureSide = 800;
    static const char *const plotFile;    // the figure as PNG
    static const char *const plotSvgFile; // and as SVG
    static const char *const pageFile;
    static const char *const pictureFolder;
    static const char *const provenanceFile;

private:
    struct Read
    {
        VerifiedRun run;
        ReplayedRun replayed;
        LoggedRun logged;
        QByteArray trajectories; // compressed
        RunSummary summary;
        // Why the log cannot be read; empty for one that can.
        QString unreadable;
    };

    QString pictureName(const QString &run);
    // Verifies, replays and draws one log: on any of the report's threads.
    Read read(const QString &name, const QString &log, const QString &picture);
    void write(const Read &read);
    // The background of a run's picture; each map is drawn once a report.
    QImage mapPicture(const VerifiedRun &run);
    // The files an earlier report in the folder wrote: as its
    // provenance.json lists them, or, for a report made before there was
    // one, as its page shows them. found is false where there is none.
    QStringList earlierOutputs(bool *found, QString *error);
    bool clearEarlierReport(QString *error);
    bool writeFile(const QString &name, const QByteArray &bytes, QString *error);
    bool writeConditions(QString *error);
    bool writeSources(QString *error);
    // Runs the model's script; false, with why, where it fails.
    bool fitModel(ModelEstimates *model, QString *why);
    bool writeCompletionFigure(QString *error);
    // Fits the model where one was asked for and writes its figure; fitted
    // is false where none was or the fit failed (modelProblem() says why).
    // False only where a file cannot be written.
    bool writeModel(ModelEstimates *model, bool *fitted, QString *error);
    // The inputs' problems for the page, one line a reason.
    QStringList inputProblems() const;
    bool writePage(const ModelEstimates *model, QString *error);
    bool writeProvenance(QString *error);

    QDir dir;
    ReportTables tables;
    QList<RunSummary> summaries;
    QSet<QString> pictureNames;
    ArenaMaps maps;
    std::mutex backgroundsLock;
    QHash<QString, QImage> backgrounds;

    int threadCount;
    std::unique_ptr<QThreadPool> pool;
    // The logs handed to the threads, in the order they were added.
    std::deque<std::future<Read>> reading;

    QList<LogSources::Source> sourceList;
    QString version;
    QString commit;
    QStringList commandLine;
    QString python;
    QString modelScript;
    QString modelFailure;
    int trajectoryIntervalMs = 50;
    // Every file written, relative to the folder, for the next report there.
    QStringList written;
};

#endif
