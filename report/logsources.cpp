#include "logsources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <algorithm>

namespace {

// The fields of one line of a CSV file as PHP's fputcsv writes it.
QStringList csvFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

// The upload id of each file of a folder that export-logs wrote.
QMap<QString, QString> uploadIds(const QString &folder)
{
    QMap<QString, QString> ids;
    QFile index(QDir(folder).filePath(QStringLiteral("index.csv")));
    if (!index.open(QIODevice::ReadOnly))
        return ids;
    const QStringList lines =
        QString::fromUtf8(index.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return ids;
    const QStringList header = csvFields(lines.first().trimmed());
    const qsizetype file = header.indexOf(QStringLiteral("file"));
    const qsizetype id = header.indexOf(QStringLiteral("id"));
    if (file < 0 || id < 0)
        return ids;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = csvFields(lines[i].trimmed());
        if (fields.size() > qMax(file, id))
            ids.insert(fields[file], fields[id]);
    }
    return ids;
}

// A file named as a log is one, however damaged; any other file is one if it
// begins as a log does, so that notes and tables beside the logs stay out.
bool looksLikeLog(const QString &path)
{
    if (QFileInfo(path).suffix().toLower() == QLatin1String("log"))
        return true;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(11) == "Started at ";
}

} // namespace

void LogSources::setExporter(const QString &newExportLogs, const QString &newPhp)
{
    exportLogs = newExportLogs;
    php = newPhp;
}

bool LogSources::isDataSourceName(const QString &source)
{
    for (const char *driver : {"sqlite:", "pgsql:", "mysql:"}) {
        if (source.startsWith(QLatin1String(driver)))
            return true;
    }
    return false;
}

bool LogSources::isSqliteFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

void LogSources::append(const QString &name, const QString &path)
{
    // Two sources may hold logs of the same name; each run keeps its own.
    QString unique = name;
    for (int n = 2; names.contains(unique); ++n)
        unique = QStringLiteral("%1 (%2)").arg(name).arg(n);
    names.insert(unique);
    list << Log{unique, path};
}

bool LogSources::add(const QString &source, QString *error)
{
    if (isDataSourceName(source))
        return addDatabase(source, error);
    const QFileInfo info(source);
    if (!info.exists()) {
        *error = QStringLiteral("%1: no such file or folder").arg(source);
        return false;
    }
    if (info.isDir())
        return addFolder(info.absoluteFilePath(), error);
    if (!info.isReadable()) {
        *error = QStringLiteral("%1: cannot be read").arg(source);
        return false;
    }
    if (isSqliteFile(source))
        return addDatabase(QStringLiteral("sqlite:") + info.absoluteFilePath(), error);
    append(info.fileName(), info.absoluteFilePath());
    return true;
}

bool LogSources::addFolder(const QString &folder, QString *error)
{
    const QDir dir(folder);
    const QMap<QString, QString> ids = uploadIds(folder);
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = dir.relativeFilePath(path);
        // Every upload that export-logs wrote out is a run, whatever it holds.
        if (ids.contains(file) || looksLikeLog(path))
            files << file;
    }
    if (files.isEmpty()) {
        *error = QStringLiteral("%1: no logs in this folder").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // An exported folder in the order of the uploads, any other by name.
    const auto id = [&ids](const QString &file) { return ids.value(file).toLongLong(); };
    std::sort(files.begin(), files.end(), [&](const QString &a, const QString &b) {
        return id(a) != id(b) ? id(a) < id(b) : a < b;
    });
    for (const QString &file : std::as_const(files))
        append(ids.value(file, file), dir.filePath(file));
    return true;
}

bool LogSources::addDatabase(const QString &dsn, QString *error)
{
    if (php.isEmpty() || exportLogs.isEmpty() || !QFileInfo::exists(exportLogs)) {
        *error =
            QStringLiteral("%1: reading the study server's database needs PHP with the database's "
                           "driver (Debian: php-cli and php-sqlite3 or php-pgsql) and export-logs "
                           "beside this program; or export the logs on the server with "
                           "export-logs and give their folder")
                .arg(dsn);
        return false;
    }
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) {
        *error = QStringLiteral("cannot make a temporary folder for the export: ") +
                 folder->errorString();
        return false;
    }
    QProcess exporter;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELTRANO_DSN"), dsn);
    exporter.setProcessEnvironment(environment);
    exporter.start(php, {exportLogs, folder->path()});
    if (!exporter.waitForStarted() || !exporter.waitForFinished(-1) ||
        exporter.exitStatus() != QProcess::NormalExit) {
        *error = QStringLiteral("%1: export-logs did not run: %2").arg(dsn, exporter.errorString());
        return false;
    }
    // 1: written, but some uploads do not match their hash; the report
    // shows what they hold.
    const QString said = QString::fromLocal8Bit(exporter.readAllStandardError()).trimmed();
    if (exporter.exitCode() > 1) {
        *error = QStringLiteral("%1: %2").arg(dsn, said);
        return false;
    }
    const QString path = folder->path();
    exports.push_back(std::move(folder));
    if (!QFileInfo::exists(QDir(path).filePath(QStringLiteral("index.csv")))) {
        *error = QStringLiteral("%1: export-logs wrote no index: %2").arg(dsn, said);
        return false;
    }
    if (!addFolder(path, error)) {
        *error = QStringLiteral("%1: the database holds no logs").arg(dsn);
        return false;
    }
    return true;
}
