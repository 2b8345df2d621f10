#ifndef STUDYREPORT_H
#define STUDYREPORT_H

#include "report/reporttables.h"
#include "report/runsummary.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

// The researcher's report on a set of logs, written into one folder: each
// log verified against its seed (RunVerifier) and replayed with the arenas
// (RunReplay); the tables (ReportTables), one picture of each run's test and
// the plot of completion times (ReportPictures), and report.html showing
// them together (ReportPage).
struct VerifiedRun;

class StudyReport
{
public:
    explicit StudyReport(const QString &directory);

    // Makes the folder and opens the tables.
    bool begin(QString *error);
    // Verifies, replays and writes one run.
    void add(const QString &name, const QString &log);
    // The plot and the page; closes the tables.
    bool finish(QString *error);

    const QList<RunSummary> &runs() const { return summaries; }
    QString pagePath() const;

    static constexpr int PictureSide = 800;
    static const char *const plotFile;
    static const char *const pageFile;
    static const char *const pictureFolder;

private:
    QString pictureName(const QString &run);
    // The background of a run's picture; each map is drawn once a report.
    QImage mapPicture(const VerifiedRun &run);

    QDir dir;
    ReportTables tables;
    QList<RunSummary> summaries;
    QSet<QString> pictureNames;
    QHash<QString, QImage> maps;
};

#endif
