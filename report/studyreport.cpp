#include "studyreport.h"

#include "report/reportpage.h"
#include "report/reportpictures.h"
#include "report/runreplay.h"
#include "report/runverifier.h"

#include <QFile>
#include <QImageWriter>
#include <QRegularExpression>
#include <QThread>

#include <mutex>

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

StudyReport::StudyReport(const QString &directory)
    : dir(directory), threadCount(qMax(1, QThread::idealThreadCount()))
{
}

StudyReport::~StudyReport()
{
    // Runs still being read go on writing their pictures; wait for them.
    for (std::future<Read> &run : reading)
        run.wait();
}

void StudyReport::setThreads(int threads)
{
    threadCount = qMax(1, threads);
}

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
    const std::lock_guard<std::mutex> locker(backgroundsLock);
    auto it = backgrounds.constFind(map);
    if (it == backgrounds.cend())
        it = backgrounds.insert(map, ReportPictures::mapPicture(map, PictureSide));
    return *it;
}

StudyReport::Read StudyReport::read(const QString &name, const QString &log, const QString &picture)
{
    Read read;
    read.run = RunVerifier::verify(name, log, &maps);
    read.replayed = RunReplay::replay(read.run, RunReplay::AtStep::StepFirst, &maps);
    read.summary = RunSummary::of(read.run, read.replayed);
    // A run's picture has few colours but for the edges' smoothing: kept in
    // a palette of 256 it writes in a sixth of the time, a third the size.
    if (read.run.testArena() >= 0 &&
        savePng(
            ReportPictures::runPicture(read.run, read.replayed, mapPicture(read.run))
                .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither),
            dir.filePath(picture)))
        read.summary.picture = picture;
    return read;
}

void StudyReport::write(const Read &read)
{
    tables.add(read.run, read.replayed);
    summaries << read.summary;
}

void StudyReport::add(const QString &name, const QString &log)
{
    const QString picture = pictureName(name);
    if (threadCount == 1) {
        write(read(name, log, picture));
        return;
    }
    if (!pool) {
        pool = std::make_unique<QThreadPool>();
        pool->setMaxThreadCount(threadCount);
    }
    auto promise = std::make_shared<std::promise<Read>>();
    reading.push_back(promise->get_future());
    pool->start(
        [this, promise, name, log, picture] { promise->set_value(read(name, log, picture)); });
    // A few runs a thread queued keep every thread busy; the rest wait
    // unread, so that a study of any size is held a few runs at a time.
    while (reading.size() > size_t(4 * threadCount)) {
        write(reading.front().get());
        reading.pop_front();
    }
}

bool StudyReport::finish(QString *error)
{
    while (!reading.empty()) {
        write(reading.front().get());
        reading.pop_front();
    }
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
