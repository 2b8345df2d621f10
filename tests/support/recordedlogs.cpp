/*
 * Locates the recorded study logs under the source tree's tests/data folders and reads them. File
 * lists come from the folders, sorted by name. path finds a name in the recorded, real-timer or
 * earlier folders, in that order.
 */
#include "recordedlogs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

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

namespace {

QString realTimerFolder()
{
    return QStringLiteral(VELTRANO_SOURCE_DIR "/tests/data/realtimers");
}

QString earlierBuildFolder()
{
    return QStringLiteral(VELTRANO_SOURCE_DIR "/tests/data/earlier");
}

} // namespace

QStringList realTimerNames()
{
    QStringList names =
        QDir(realTimerFolder()).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    // Removed first so that it comes only once, at the front.
    names.removeOne(realTimerName());
    // The lookahead keeps every name that does not start with stalled-, so the stalled runs are
    // left to stalledRunNames.
    names = names.filter(QRegularExpression(QStringLiteral("^(?!stalled-)")));
    return QStringList{realTimerName()} + names;
}

QStringList stalledRunNames()
{
    return QDir(realTimerFolder())
        .entryList({QStringLiteral("stalled-*.log")}, QDir::Files, QDir::Name);
}

QStringList earlierBuildNames()
{
    return QDir(earlierBuildFolder()).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
}

QString path(const QString &name)
{
    for (const QString &folder :
         {RecordedLogs::folder(), realTimerFolder(), earlierBuildFolder()}) {
        const QString file = QDir(folder).filePath(name);
        if (QFile::exists(file))
            return file;
    }
    // A name found in no folder gives its path in the real-timer folder, so text then aborts
    // naming that file.
    return QDir(realTimerFolder()).filePath(name);
}

QString text(const QString &name)
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

} // namespace RecordedLogs
