#ifndef STUDYREPORT_H
#define STUDYREPORT_H

#include "report/arenamaps.h"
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
#include <QThreadPool>

#include <deque>
#include <future>
#include <memory>
#include <mutex>

// The researcher's report on a set of logs, written into one folder: each
// log verified against its seed (RunVerifier) and replayed with the arenas
// (RunReplay); the tables (ReportTables), one picture of each run's test and
// the plot of completion times (ReportPictures), and report.html showing
// them together (ReportPage).
//
// Runs are read on all cores: add() hands a log to the report's threads,
// which verify, replay and draw it, and the rows are written in the order
// the logs were added. The arenas' map pictures and walls are worked out
// once per map and size for the whole report (ArenaMaps).
class StudyReport
{
public:
    explicit StudyReport(const QString &directory);
    ~StudyReport();

    // How many logs are read at once: the machine's cores unless set before
    // begin(); 1 reads each log on the calling thread as it is added.
    void setThreads(int threads);
    int threads() const { return threadCount; }

    // Makes the folder and opens the tables.
    bool begin(QString *error);
    // Verifies, replays and writes one run (or has it done).
    void add(const QString &name, const QString &log);
    // Waits for the runs still being read; the plot and the page; closes the
    // tables.
    bool finish(QString *error);

    // Every run's summary, in the order added, once finish() has run.
    const QList<RunSummary> &runs() const { return summaries; }
    QString pagePath() const;
    const ArenaMaps &arenaMaps() const { return maps; }

    static constexpr int PictureSide = 800;
    static const char *const plotFile;
    static const char *const pageFile;
    static const char *const pictureFolder;

private:
    struct Read
    {
        VerifiedRun run;
        ReplayedRun replayed;
        RunSummary summary;
    };

    QString pictureName(const QString &run);
    // Verifies, replays and draws one log: on any of the report's threads.
    Read read(const QString &name, const QString &log, const QString &picture);
    void write(const Read &read);
    // The background of a run's picture; each map is drawn once a report.
    QImage mapPicture(const VerifiedRun &run);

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
};

#endif
