/*
 * Builds a study's report folder from many logs. begin removes what an earlier report left (the
 * files its provenance.json lists, or those an older page names) and opens the tables. Each add
 * verifies, replays and reads one log and draws its picture, either at once or on a thread pool
 * whose results are written back in the order the logs were added. finish drains those results,
 * then writes the per-condition and per-source tables, the codebook, the completion figure, the
 * model fit by an external Python script when one is set, the page, and last the provenance. Every
 * file written is recorded in `written`, which provenance.json lists so that the next report can
 * remove exactly those.
 */
#include "studyreport.h"

#include "report/loggedrun.h"
#include "report/modelestimates.h"
#include "report/reportcodebook.h"
#include "report/reportpage.h"
#include "report/reportpictures.h"
#include "report/runreplay.h"
#include "report/runstatistics.h"
#include "report/runverifier.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <mutex>

// Names within the report folder; earlierOutputs uses the page's and the plot's names to recognise
// an older report.
const char *const StudyReport::plotFile = "completion-times.png";
const char *const StudyReport::plotSvgFile = "completion-times.svg";
const char *const StudyReport::pageFile = "report.html";
const char *const StudyReport::pictureFolder = "runs";
const char *const StudyReport::provenanceFile = "provenance.json";

namespace {

const char modelFigureFile[] = "model-estimates.png";

// Returns an empty array when the image cannot be written; writeFile treats empty bytes as a
// failure, and read then gives the run no picture.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Quick to write, little larger than the default's.
    writer.setQuality(80);
    return writer.write(image) ? bytes : QByteArray();
}

QString number(double value)
{
    // Fixed notation with one decimal, so 1234.56 gives "1234.6".
    return QString::number(value, 'f', 1);
}

// The threads a report reads on. The Windows build reads on one: with
// several, it wrote its whole report and then hung at its exit under Wine,
// for a cause not yet found; one thread reads a study of a thousand logs in
// a few minutes there too.
int usableThreads(int wanted)
{
#ifdef Q_OS_WIN
    Q_UNUSED(wanted);
    return 1;
#else
    // A count of zero or below, from setThreads or from the system, still reads on one thread.
    return qMax(1, wanted);
#endif
}

} // namespace

StudyReport::StudyReport(const QString &directory)
    : dir(directory), threadCount(usableThreads(QThread::idealThreadCount()))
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
    threadCount = usableThreads(threads);
}

QString StudyReport::pagePath() const
{
    return dir.filePath(QLatin1String(pageFile));
}

void StudyReport::setProvenance(const QString &newVersion, const QString &newCommit,
                                const QStringList &newCommandLine)
{
    version = newVersion;
    commit = newCommit;
    commandLine = newCommandLine;
}

void StudyReport::setSources(const QList<LogSources::Source> &sources)
{
    sourceList = sources;
}

void StudyReport::setTrajectoryInterval(int milliseconds)
{
    trajectoryIntervalMs = milliseconds;
}

void StudyReport::setModel(const QString &newPython, const QString &script)
{
    python = newPython;
    modelScript = script;
}

bool StudyReport::fitModel(ModelEstimates *model, QString *why)
{
    // The script's error output is kept apart so that its last line can serve as the reason on
    // failure.
    QProcess fit;
    fit.setProcessChannelMode(QProcess::SeparateChannels);
    fit.start(python, {modelScript, dir.path()});
    if (!fit.waitForStarted()) {
        *why = QStringLiteral("%1 did not start: %2").arg(python, fit.errorString());
        return false;
    }
    // Waits without a time limit; a script that never ends holds up finish.
    fit.waitForFinished(-1);
    // Recorded before the exit status is checked, so that files from a failed fit are still
    // cleared by the next report.
    for (const char *file : {"model-estimates.csv", "survey-by-condition.csv"}) {
        if (QFileInfo::exists(dir.filePath(QLatin1String(file))))
            written << QLatin1String(file);
    }
    if (fit.exitStatus() != QProcess::NormalExit || fit.exitCode() != 0) {
        // An empty error output splits to one empty line, which gives the generic reason.
        const QStringList said =
            QString::fromLocal8Bit(fit.readAllStandardError()).trimmed().split(QLatin1Char('\n'));
        *why = said.last().isEmpty() ? QStringLiteral("the script failed") : said.last();
        return false;
    }
    QString error;
    if (!ModelEstimates::read(dir.filePath(QStringLiteral("model-estimates.csv")), model, &error)) {
        *why = QStringLiteral("model-estimates.csv: ") + error;
        return false;
    }
    return true;
}

// found is false, with an empty list, when the folder holds neither provenance.json nor a page of
// this program. error is set only when provenance.json exists but cannot be opened. A
// provenance.json that is not valid JSON yields no outputs, so only provenance.json itself is
// listed.
QStringList StudyReport::earlierOutputs(bool *found, QString *error)
{
    *found = false;
    QFile provenance(dir.filePath(QLatin1String(provenanceFile)));
    if (provenance.exists()) {
        if (!provenance.open(QIODevice::ReadOnly)) {
            *error =
                QStringLiteral("cannot read the earlier report's %1: %2")
                    .arg(QDir::toNativeSeparators(provenance.fileName()), provenance.errorString());
            return {};
        }
        *found = true;
        QStringList outputs;
        for (const QJsonValue &output : QJsonDocument::fromJson(provenance.readAll())
                                            .object()
                                            .value(QStringLiteral("outputs"))
                                            .toArray())
            outputs << output.toString();
        return outputs << QLatin1String(provenanceFile);
    }
    // A report of the versions before provenance.json: its page, its four
    // tables, its plot, and the pictures its page shows.
    QFile page(dir.filePath(QLatin1String(pageFile)));
    if (!page.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(page.readAll());
    // Only a page that begins with exactly this head counts as a report's; any other report.html
    // is left alone.
    if (!html.startsWith(QLatin1String("<!DOCTYPE html>\n<html lang=\"en\"><head><meta "
                                       "charset=\"utf-8\"><title>Veltrano report</title>")))
        return {};
    *found = true;
    QStringList outputs{QLatin1String(pageFile),
                        QStringLiteral("runs.csv"),
                        QStringLiteral("groups.csv"),
                        QStringLiteral("commands.csv"),
                        QStringLiteral("trajectories.csv"),
                        QLatin1String(plotFile)};
    // Only pictures under runs/ with plain names are taken from the page.
    static const QRegularExpression picture(QStringLiteral("src=\"(runs/[A-Za-z0-9._-]+\\.png)\""));
    for (auto it = picture.globalMatch(html); it.hasNext();)
        outputs << it.next().captured(1);
    // A picture shown twice on the page would otherwise be removed twice, and the second removal
    // would fail.
    outputs.removeDuplicates();
    return outputs;
}

bool StudyReport::clearEarlierReport(QString *error)
{
    bool found = false;
    QString unread;
    const QStringList outputs = earlierOutputs(&found, &unread);
    if (!unread.isEmpty()) {
        *error = unread;
        return false;
    }
    if (!found)
        return true;
    // Paths are compared in canonical form, so a listed name that reaches outside the folder
    // through "..", or through a link, is skipped.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    for (const QString &file : outputs) {
        const QFileInfo info(dir.filePath(file));
        // Only files within the folder: the list is read, not trusted.
        if (file.isEmpty() || QDir::isAbsolutePath(file) || !info.isFile() ||
            !info.canonicalFilePath().startsWith(root + QLatin1Char('/')))
            continue;
        if (!QFile::remove(info.filePath())) {
            *error = QStringLiteral("cannot remove the earlier report's %1")
                         .arg(QDir::toNativeSeparators(info.filePath()));
            return false;
        }
    }
    // The removal fails, and the folder stays, if anything else remains in it.
    dir.rmdir(QLatin1String(pictureFolder)); // if the pictures were all it held
    return true;
}

// Runs in order: refuse a file at the path, make the folder, clear the earlier report, make the
// pictures' folder, then open the tables. Clearing comes before anything new is written, so only
// the earlier report's files are removed.
bool StudyReport::begin(QString *error)
{
    const QFileInfo folder(dir.path());
    if (folder.exists() && !folder.isDir()) {
        *error = QStringLiteral("%1 is a file; the report needs a folder of its own")
                     .arg(QDir::toNativeSeparators(dir.path()));
        return false;
    }
    if (!dir.mkpath(QStringLiteral("."))) {
        *error =
            QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(dir.path()));
        return false;
    }
    if (!clearEarlierReport(error))
        return false;
    if (!dir.mkpath(QLatin1String(pictureFolder))) {
        *error = QStringLiteral("cannot make the folder %1")
                     .arg(QDir::toNativeSeparators(dir.filePath(QLatin1String(pictureFolder))));
        return false;
    }
    // The tables' files are recorded here, since ReportTables writes them itself and never passes
    // through writeFile.
    for (const ReportTables::Table &table : ReportTables::tables())
        written << QLatin1String(table.file);
    return tables.open(dir.path(), error);
}

// Called on the calling thread before a run is queued, so pictureNames is never touched from the
// pool. Names are compared in lower case, so names that would collide on a case-insensitive system
// get numbers: "Run A" gives "Run_A", then "run a" gives "run_a-2". An empty name, or one starting
// with a dot, gets a prefix: ".log" becomes "run.log".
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

// Called from pool threads; the lock guards the cache, so each map is drawn once and then copied
// out. Runs whose conditions were not read share the entry under the empty name.
QImage StudyReport::mapPicture(const VerifiedRun &run)
{
    const QString map = run.conditionsRead ? run.conditions.mapName : QString();
    const std::lock_guard<std::mutex> locker(backgroundsLock);
    auto it = backgrounds.constFind(map);
    if (it == backgrounds.cend())
        it = backgrounds.insert(map, ReportPictures::mapPicture(map, PictureSide));
    return *it;
}

// Runs on a pool thread, or on the calling thread when only one is used. It only builds the Read
// and writes its own picture file; tables, summaries and written are left to write.
StudyReport::Read StudyReport::read(const QString &name, const QString &log, const QString &picture)
{
    Read read;
    read.run = RunVerifier::verify(name, log, &maps);
    read.replayed = RunReplay::replay(read.run, RunReplay::AtStep::StepFirst, &maps);
    read.logged = LoggedRun::read(StudyLogReader::read(log).events());
    read.summary = RunSummary::of(read.run, read.replayed, read.logged);
    // The trajectories are worked out here, off the calling thread, so that write only has to
    // append them.
    read.trajectories = ReportTables::trajectoryMember(
        read.run, read.replayed, VerifiedRun::integrityWord(read.run.integrity),
        trajectoryIntervalMs);
    // Only a run that reached a test arena gets a picture; its caption warns when the log stops
    // before the test's end.
    if (read.run.testArena() >= 0) {
        const QString endedEarly =
            read.logged.testEnded
                ? QString()
                : QStringLiteral("Ended early: the log stops before the test's end");
        // A run's picture has few colours but for the edges' smoothing: kept
        // in a palette of 256 it writes in a sixth of the time, a third the
        // size.
        const QByteArray png = pngOf(
            ReportPictures::runPicture(read.run, read.replayed, mapPicture(read.run), endedEarly)
                .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither));
        QFile file(dir.filePath(picture));
        // The summary names the picture only when the whole file was written, so write records it,
        // and the page shows it, only then.
        if (!png.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
            file.write(png) == png.size())
            read.summary.picture = picture;
    }
    return read;
}

// Called only on the calling thread, in the order the runs were added, so tables, written and
// summaries are never shared with the pool.
void StudyReport::write(const Read &read)
{
    if (!read.unreadable.isEmpty()) {
        tables.addUnreadable(read.summary.name, read.unreadable);
    } else {
        tables.add(read.run, read.replayed, read.logged,
                   VerifiedRun::integrityWord(read.run.integrity), read.trajectories);
    }
    if (!read.summary.picture.isEmpty())
        written << read.summary.picture;
    summaries << read.summary;
}

void StudyReport::add(const QString &name, const QString &log)
{
    const QString picture = pictureName(name);
    // With one thread, each log is read and written before add returns.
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

void StudyReport::addUnreadable(const QString &name, const QString &reason)
{
    Read read;
    read.unreadable = reason;
    read.summary = RunSummary::unreadable(name, reason);
    // When no run is pending, it is written at once; otherwise a ready future is queued behind the
    // pending runs so that it keeps its place.
    if (reading.empty()) {
        write(read);
        return;
    }
    // In its place among the runs still being read.
    std::promise<Read> ready;
    ready.set_value(read);
    reading.push_back(ready.get_future());
}

bool StudyReport::writeFile(const QString &name, const QByteArray &bytes, QString *error)
{
    QFile file(dir.filePath(name));
    // Empty bytes count as a failure, so a picture or page that could not be produced is reported
    // here.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        *error = QStringLiteral("cannot write %1: %2")
                     .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
        return false;
    }
    // Only a file written in full is recorded for provenance.
    written << name;
    return true;
}

bool StudyReport::writeConditions(QString *error)
{
    CsvWriter table;
    QStringList header;
    for (const ReportCodebook::Column &column :
         ReportCodebook::columnsOf(QStringLiteral("conditions.csv")))
        header << QLatin1String(column.name);
    const QString path = dir.filePath(QStringLiteral("conditions.csv"));
    if (!table.open(path, header)) {
        *error = QStringLiteral("cannot write %1: %2")
                     .arg(QDir::toNativeSeparators(path), table.errorString());
        return false;
    }
    written << QStringLiteral("conditions.csv");
    // Writes one row per condition, even one without runs. all counts the runs whose conditions
    // match, intact counts those that were verified, and only the non-negative medians of the
    // verified runs enter the statistics.
    for (const StudyConditions &condition : StudyConditions::all()) {
        int all = 0, intact = 0;
        QList<double> medians;
        for (const RunSummary &run : std::as_const(summaries)) {
            if (!run.conditionsRead || !(run.conditions == condition))
                continue;
            ++all;
            if (!run.verified)
                continue;
            ++intact;
            const double median = run.medianCompletionMs();
            if (median >= 0)
                medians << median;
        }
        const RunStatistics::Mean mean = RunStatistics::mean(medians);
        table << RunSummary::mapWord(condition.mapName)
              << RunSummary::selectionWord(condition.selectionMethod)
              << RunSummary::movementWord(condition.movementMethod) << all << intact
              << int(medians.size());
        for (double value : {RunStatistics::median(medians), mean.mean, mean.low, mean.high}) {
            // A negative value is left blank only when fewer than two medians were counted; for
            // instance, with one median it is left blank, while with two or more it is written as
            // it is.
            if (value < 0 && mean.n < 2)
                table.skip();
            else
                table << number(value);
        }
        table.endRow();
    }
    if (!table.close()) {
        *error = QStringLiteral("cannot write %1: %2")
                     .arg(QDir::toNativeSeparators(path), table.errorString());
        return false;
    }
    return true;
}

bool StudyReport::writeSources(QString *error)
{
    CsvWriter table;
    QStringList header;
    for (const ReportCodebook::Column &column :
         ReportCodebook::columnsOf(QStringLiteral("sources.csv")))
        header << QLatin1String(column.name);
    const QString path = dir.filePath(QStringLiteral("sources.csv"));
    if (!table.open(path, header)) {
        *error = QStringLiteral("cannot write %1: %2")
                     .arg(QDir::toNativeSeparators(path), table.errorString());
        return false;
    }
    written << QStringLiteral("sources.csv");
    QHash<QString, QString> integrity;
    // When two runs share a name, the later one's word is kept; a source whose run matches no
    // summary gets an empty cell.
    for (const RunSummary &run : std::as_const(summaries))
        integrity.insert(run.name, VerifiedRun::integrityWord(run.integrity));
    for (const LogSources::Source &source : std::as_const(sourceList)) {
        table << source.file << source.size << QString::fromLatin1(source.sha256)
              << LogSources::statusWord(source.status) << source.reason << source.duplicateOf
              << source.run << integrity.value(source.run);
        table.endRow();
    }
    if (!table.close()) {
        *error = QStringLiteral("cannot write %1: %2")
                     .arg(QDir::toNativeSeparators(path), table.errorString());
        return false;
    }
    return true;
}

bool StudyReport::writeCompletionFigure(QString *error)
{
    const PlotCanvas figure = ReportPictures::completionFigure(summaries);
    // The SVG is written only when the PNG was.
    return writeFile(QLatin1String(plotFile), pngOf(figure.image()), error) &&
           writeFile(QLatin1String(plotSvgFile), figure.svg(), error);
}

bool StudyReport::writeModel(ModelEstimates *model, bool *fitted, QString *error)
{
    *fitted = !modelScript.isEmpty() && fitModel(model, &modelFailure);
    if (!*fitted)
        return true;
    const PlotCanvas figure = ReportPictures::modelFigure(*model);
    return writeFile(QLatin1String(modelFigureFile), pngOf(figure.image()), error) &&
           writeFile(QStringLiteral("model-estimates.svg"), figure.svg(), error);
}

QStringList StudyReport::inputProblems() const
{
    // By reason; each file is in sources.csv.
    QMap<QString, int> byReason;
    for (const LogSources::Source &source : sourceList) {
        if (source.status == LogSources::Status::Skipped)
            ++byReason[QStringLiteral("skipped: ") + source.reason];
        else if (source.status == LogSources::Status::Duplicate)
            ++byReason[QStringLiteral("counted once, the same log as another file")];
    }
    QStringList problems;
    for (auto it = byReason.cbegin(); it != byReason.cend(); ++it)
        problems << QStringLiteral("%1 file%2 %3 (sources.csv)")
                        .arg(it.value())
                        .arg(it.value() == 1 ? "" : "s")
                        .arg(it.key());
    return problems;
}

bool StudyReport::writePage(const ModelEstimates *model, QString *error)
{
    QStringList tableFiles;
    for (const ReportTables::Table &table : ReportTables::tables())
        tableFiles << QLatin1String(table.file);
    // The page links codebook.json and provenance.json, though the provenance is written only
    // after the page.
    tableFiles << QStringLiteral("conditions.csv") << QStringLiteral("sources.csv")
               << QStringLiteral("codebook.json") << QLatin1String(provenanceFile);
    return writeFile(QLatin1String(pageFile),
                     ReportPage::html(summaries, QLatin1String(plotFile), tableFiles, model,
                                      QLatin1String(modelFigureFile), modelFailure, inputProblems())
                         .toUtf8(),
                     error);
}

bool StudyReport::writeProvenance(QString *error)
{
    QJsonArray inputs;
    for (const LogSources::Source &source : std::as_const(sourceList)) {
        inputs << QJsonObject{{"file", source.file},
                              {"sha256", QString::fromLatin1(source.sha256)},
                              {"size_bytes", double(source.size)},
                              {"status", LogSources::statusWord(source.status)}};
    }
    // Added before the object is built so that the list names provenance.json itself.
    written << QLatin1String(provenanceFile);
    const QJsonObject provenance{
        {"program", QStringLiteral("veltrano-report")},
        {"version", version},
        {"commit", commit},
        {"command_line", QJsonArray::fromStringList(commandLine)},
        {"made_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {"inputs", inputs},
        {"outputs", QJsonArray::fromStringList(written)},
    };
    // Taken off again, since writeFile appends the name once more on success; without this, the
    // name would appear twice.
    written.removeLast();
    return writeFile(QLatin1String(provenanceFile),
                     QJsonDocument(provenance).toJson(QJsonDocument::Indented), error);
}

bool StudyReport::finish(QString *error)
{
    // Pending runs are written first, in the order they were added, so that every table and figure
    // below sees every run.
    while (!reading.empty()) {
        write(reading.front().get());
        reading.pop_front();
    }
    // Stops at the first failure; provenance.json comes last, so its list of outputs holds every
    // file written before it.
    if (!tables.close(error) || !writeConditions(error) || !writeSources(error) ||
        !writeFile(QStringLiteral("codebook.json"),
                   QJsonDocument(ReportCodebook::json()).toJson(QJsonDocument::Indented), error) ||
        !writeCompletionFigure(error))
        return false;
    ModelEstimates model;
    bool fitted = false;
    // The page gets the model only when the fit succeeded.
    return writeModel(&model, &fitted, error) && writePage(fitted ? &model : nullptr, error) &&
           writeProvenance(error);
}
