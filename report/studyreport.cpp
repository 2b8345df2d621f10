#include "studyreport.h"

#include "report/reportpage.h"
#include "report/reportpictures.h"
#include "report/runreplay.h"
#include "report/runverifier.h"

#include <QFile>
#include <QImageWriter>
#include <QRegularExpression>

const char *const StudyReport::plotFile = "completion-times.png";
const char *const StudyReport::pageFile = "report.html";
const char *const StudyReport::pictureFolder = "runs";

namespace {

bool savePng(const QImage &image, const QString &path)
{
    QImageWriter writer(path, "png");
    // Quick to write, little larger than the default's.
    writer.setQuality(80);
    return writer.write(image);
}

} // namespace

StudyReport::StudyReport(const QString &directory) : dir(directory) {}

QString StudyReport::pagePath() const
{
    return dir.filePath(QLatin1String(pageFile));
}

bool StudyReport::begin(QString *error)
{
    if (!dir.mkpath(QLatin1String(pictureFolder))) {
        *error = QStringLiteral("cannot make the folder %1")
                     .arg(QDir::toNativeSeparators(dir.filePath(QLatin1String(pictureFolder))));
        return false;
    }
    return tables.open(dir.path(), error);
}

QString StudyReport::pictureName(const QString &run)
{
    // A file name on every system, and one per run.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]+"));
    QString base = run;
    base.replace(unsafe, QStringLiteral("_"));
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base.prepend(QLatin1String("run"));
    QString name = base;
    for (int n = 2; pictureNames.contains(name.toLower()); ++n)
        name = QStringLiteral("%1-%2").arg(base).arg(n);
    pictureNames.insert(name.toLower());
    return QLatin1String(pictureFolder) + QLatin1Char('/') + name + QStringLiteral(".png");
}

QImage StudyReport::mapPicture(const VerifiedRun &run)
{
    const QString map = run.conditionsRead ? run.conditions.mapName : QString();
    auto it = maps.constFind(map);
    if (it == maps.cend())
        it = maps.insert(map, ReportPictures::mapPicture(map, PictureSide));
    return *it;
}

void StudyReport::add(const QString &name, const QString &log)
{
    const VerifiedRun run = RunVerifier::verify(name, log);
    const ReplayedRun replayed = RunReplay::replay(run);
    tables.add(run, replayed);
    RunSummary summary = RunSummary::of(run, replayed);
    if (run.testArena() >= 0) {
        const QString picture = pictureName(name);
        if (savePng(ReportPictures::runPicture(run, replayed, mapPicture(run)),
                    dir.filePath(picture)))
            summary.picture = picture;
    }
    summaries << summary;
}

bool StudyReport::finish(QString *error)
{
    if (!tables.close(error))
        return false;
    if (!savePng(ReportPictures::completionPlot(summaries),
                 dir.filePath(QLatin1String(plotFile)))) {
        *error = QStringLiteral("cannot write %1")
                     .arg(QDir::toNativeSeparators(dir.filePath(QLatin1String(plotFile))));
        return false;
    }
    QStringList tableFiles;
    for (const char *file : ReportTables::fileNames)
        tableFiles << QLatin1String(file);
    QFile page(pagePath());
    if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        page.write(ReportPage::html(summaries, QLatin1String(plotFile), tableFiles).toUtf8()) < 0) {
        *error = QStringLiteral("cannot write %1: %2")
                     .arg(QDir::toNativeSeparators(pagePath()), page.errorString());
        return false;
    }
    return true;
}
