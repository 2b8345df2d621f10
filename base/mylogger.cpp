#include "mylogger.h"

#include "base/filesync.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

MyLogger::MyLogger(const QString &fileName, const QTime &start) : startTime(start)
{
    bool opened = false;
    const QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Text;
    if (fileName.isEmpty()) {
        auto *file = new QTemporaryFile(temporaryFileTemplate());
        // The log must outlive the program when its upload fails: the
        // participant then still has the file to send by other means.
        file->setAutoRemove(false);
        device = file;
        // A missing temporary directory gives an empty path; the log is then
        // kept in memory only rather than written to the root of the file
        // system.
        if (!QDir::tempPath().isEmpty() && device->open(mode)) {
            // On Linux the file may be created without a name and only linked
            // into the directory when its name is asked for; ask now, so the
            // log is on disk from its first line.
            opened = !file->fileName().isEmpty();
        }
    } else {
        device = new QFile(fileName);
        opened = device->open(mode);
    }
    begin(opened);
}

MyLogger::MyLogger(QIODevice *device, bool opened, const QTime &start)
    : startTime(start), device(device)
{
    begin(opened);
}

std::unique_ptr<MyLogger> MyLogger::inMemory(const QTime &startTime)
{
    return std::unique_ptr<MyLogger>(new MyLogger(nullptr, false, startTime));
}

void MyLogger::begin(bool opened)
{
    if (opened)
        stream.setDevice(device);
    syncTimer.setSingleShot(true);
    syncTimer.setInterval(SyncDelay);
    syncTimer.callOnTimeout([this] { syncToDisk(); });
    clock.start();
    write(QStringLiteral("Started at ") + startTime.toString(QStringLiteral("hh:mm:ss.zzz")));
}

MyLogger::~MyLogger()
{
    stream.setDevice(nullptr);
    delete device;
}

void MyLogger::logEvent(const QString &text)
{
    const qint64 elapsed = timeSource ? timeSource() : clock.elapsed();
    write(QString::number(elapsed) + QStringLiteral(" : ") + text);
    // Without an event loop (a tool reading logs, say) there is no one to
    // sync later; the end of the run still does.
    if (stream.device() && !syncTimer.isActive() && QCoreApplication::instance())
        syncTimer.start();
}

void MyLogger::write(const QString &line)
{
    text += line;
    text += QLatin1Char('\n');
    if (!stream.device())
        return;
    stream << line << Qt::endl;
    // A file that missed a line no longer holds the log: the participant is
    // then pointed to the log in memory instead of to a file that lacks it.
    if (stream.status() != QTextStream::Ok) {
        dropFile();
        markIncomplete();
    }
}

// What a full disk leaves behind ends in a cut line: its name says so, so
// that no one takes it for the log. (Removed with removeFile() as before.)
void MyLogger::markIncomplete()
{
    // Only the file this log made: a file named by the caller keeps its name.
    auto *file = qobject_cast<QTemporaryFile *>(device);
    if (!file || file->fileName().isEmpty())
        return;
    file->close();
    const QFileInfo info(file->fileName());
    file->rename(info.path() + QLatin1Char('/') + info.completeBaseName() +
                 QStringLiteral("-incomplete.") + info.suffix());
}

void MyLogger::dropFile()
{
    stream.setDevice(nullptr);
    syncTimer.stop();
}

QString MyLogger::contents()
{
    return text;
}

QString MyLogger::fileName() const
{
    if (!stream.device())
        return QString();
    if (auto *file = qobject_cast<QFile *>(device))
        return file->fileName();
    return QString();
}

void MyLogger::removeFile()
{
    dropFile();
    if (auto *file = qobject_cast<QFile *>(device)) {
        file->close();
        file->remove();
    }
}

void MyLogger::syncToDisk()
{
    syncTimer.stop();
    auto *file = qobject_cast<QFileDevice *>(device);
    if (stream.device() && file)
        FileSync::toDisk(*file);
}

void MyLogger::setTimeSource(TimeSource source)
{
    timeSource = std::move(source);
}

QString MyLogger::temporaryFileTemplate()
{
    return QDir::tempPath() + QStringLiteral("/veltrano-log-XXXXXX.txt");
}
