#include "mylogger.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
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
        // lost rather than written to the root of the file system.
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
    auto *buffer = new QBuffer;
    const bool opened = buffer->open(QIODevice::ReadWrite);
    return std::unique_ptr<MyLogger>(new MyLogger(buffer, opened, startTime));
}

void MyLogger::begin(bool opened)
{
    if (opened)
        stream.setDevice(device);
    clock.start();
    if (!stream.device())
        return;
    stream << "Started at " << startTime.toString(QStringLiteral("hh:mm:ss.zzz")) << Qt::endl;
}

MyLogger::~MyLogger()
{
    stream.setDevice(nullptr);
    delete device;
}

void MyLogger::logEvent(const QString &text)
{
    if (!stream.device())
        return;
    stream << (timeSource ? timeSource() : clock.elapsed()) << " : " << text << Qt::endl;
}

QString MyLogger::contents()
{
    if (!device->isOpen())
        return QString();
    const qint64 writePosition = device->pos();
    device->seek(0);
    QByteArray bytes = device->readAll();
    device->seek(writePosition);
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

QString MyLogger::fileName() const
{
    if (!device->isOpen())
        return QString();
    if (auto *file = qobject_cast<QFile *>(device))
        return file->fileName();
    return QString();
}

void MyLogger::removeFile()
{
    stream.setDevice(nullptr);
    if (auto *file = qobject_cast<QFile *>(device)) {
        file->close();
        file->remove();
    }
}

void MyLogger::setTimeSource(TimeSource source)
{
    timeSource = std::move(source);
}

QString MyLogger::temporaryFileTemplate()
{
    return QDir::tempPath() + QStringLiteral("/veltrano-log-XXXXXX.txt");
}
