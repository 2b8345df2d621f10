#include "recordedlogs.h"

#include <QDir>
#include <QFile>

namespace RecordedLogs {

QString folder()
{
    return QStringLiteral(VELTRANO_SOURCE_DIR "/tests/data/recorded");
}

QString damagedFolder()
{
    return QStringLiteral(VELTRANO_SOURCE_DIR "/tests/data/damaged");
}

QStringList names()
{
    return QDir(folder()).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
}

QString realTimerName()
{
    return QStringLiteral("simple-selection1-movement1-real.log");
}

QString path(const QString &name)
{
    const QString stepped = QDir(folder()).filePath(name);
    if (QFile::exists(stepped))
        return stepped;
    return QStringLiteral(VELTRANO_SOURCE_DIR "/tests/data/realtimers/") + name;
}

QString text(const QString &name)
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

} // namespace RecordedLogs
