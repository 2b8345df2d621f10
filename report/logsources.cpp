/*
 * Gathers a study's logs from files, folders and databases and sorts every file it meets into
 * accepted, unreadable, duplicate, skipped or ignored, with its size and SHA-256. add() picks the
 * path: a data source name goes to addDatabase(), which runs export-logs with PHP into a temporary
 * folder and hands that folder to addFolder(); a folder goes to addFolder(), which reads the
 * export's index.csv for upload ids and calls addFile() on each file. All of them share the names
 * already given to runs, the hashes of the contents already taken, and the exports' temporary
 * folders. setExporter() must come before any database source.
 */
#include "logsources.h"

#include "report/csvwriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

// The upload id of each file of a folder that export-logs wrote.
QMap<QString, QString> uploadIds(const QString &folder)
{
    // The index's rows are split on line feeds with empty lines dropped; trimmed() below also
    // removes a Windows carriage return.
    QMap<QString, QString> ids;
    QFile index(QDir(folder).filePath(QStringLiteral("index.csv")));
    if (!index.open(QIODevice::ReadOnly))
        return ids;
    const QStringList lines =
        QString::fromUtf8(index.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return ids;
    const QStringList header = CsvWriter::fieldsOf(lines.first().trimmed());
    // The columns are found by their header names, so their order is free; without either column
    // the map stays empty.
    const qsizetype file = header.indexOf(QStringLiteral("file"));
    const qsizetype id = header.indexOf(QStringLiteral("id"));
    if (file < 0 || id < 0)
        return ids;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = CsvWriter::fieldsOf(lines[i].trimmed());
        // A row too short for both columns is dropped; a later row with the same file name
        // replaces the earlier id.
        if (fields.size() > qMax(file, id))
            ids.insert(fields[file], fields[id]);
    }
    return ids;
}

// The start of a log's first line, also used through QLatin1String when a UTF-16 file is decoded.
const char header[] = "Started at ";

// The bytes without a UTF-8 byte order mark and with Windows line ends read
// as line feeds: two logs are the same run if these are equal.
QByteArray normalised(const QByteArray &bytes, bool *hadMark)
{
    *hadMark = bytes.startsWith("\xef\xbb\xbf");
    // For example, a BOM followed by "Started at ...\r\n" becomes "Started at ...\n".
    QByteArray text = *hadMark ? bytes.mid(3) : bytes;
    return text.replace("\r\n", "\n");
}

QByteArray sha256(const QByteArray &bytes)
{
    // A 64-character hex digest, kept as bytes for the contents hash and each source's record.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A file's bytes, or why they cannot be had: opened is false for a file
// that cannot be opened, error is set for one that cannot be read whole.
struct FileBytes
{
    bool opened = false;
    QByteArray bytes;
    QString error;
};

// A file that opens but fails partway has opened true, the bytes read so far and an error, so its
// size and hash are still recorded.
FileBytes readWhole(const QString &path)
{
    FileBytes read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.error = QStringLiteral("cannot be opened: ") + file.errorString();
        return read;
    }
    read.opened = true;
    read.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        read.error = QStringLiteral("cannot be read: ") + file.errorString();
    return read;
}

bool isUtf16(const QByteArray &bytes)
{
    // The byte order marks of little- and big-endian UTF-16.
    return bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff");
}

// Why the bytes are not the 8-bit text the program writes; empty where they
// are. A zero byte is in no log it writes, and a file saved again as UTF-16
// holds one in every other byte.
QString notText(const QByteArray &bytes)
{
    if (isUtf16(bytes))
        return QStringLiteral("UTF-16 text, not the 8-bit text the program writes");
    // Checked after UTF-16, so a UTF-16 file gets the more specific reason even though it also
    // holds zero bytes.
    if (bytes.contains('\0'))
        return QStringLiteral("binary: holds zero bytes, not text");
    return QString();
}

// Whether the file's first line begins as a log's does, read as UTF-16 where
// it was saved so.
bool startsAsLog(const QByteArray &bytes, const QByteArray &content)
{
    // content is already normalised; a UTF-16 file is decoded from its first 64 bytes only, which
    // hold the whole "Started at" prefix.
    if (!isUtf16(bytes))
        return content.startsWith(header);
    QStringDecoder decoder(QStringConverter::Utf16);
    return QString(decoder(bytes.left(64))).startsWith(QLatin1String(header));
}

// Why a file that does not begin as a log is not taken: binary, a log's
// first line in the wrong case, or plainly something else.
std::pair<LogSources::Status, QString> whyNotALog(const QByteArray &content, const QString &binary)
{
    if (!binary.isEmpty())
        return {LogSources::Status::Skipped, binary};
    // A case-insensitive match, such as "started at 10:00:00.000", is skipped with a reason
    // instead of being ignored as something else.
    if (content.left(64).toLower().startsWith(QByteArray(header).toLower()))
        return {LogSources::Status::Skipped,
                QStringLiteral("its first line is not \"Started at hh:mm:ss.zzz\" as the "
                               "program writes it")};
    return {LogSources::Status::Ignored,
            QStringLiteral("not a log: does not begin with \"Started at\"")};
}

} // namespace

void LogSources::setExporter(const QString &newExportLogs, const QString &newPhp)
{
    exportLogs = newExportLogs;
    php = newPhp;
}

bool LogSources::isDataSourceName(const QString &source)
{
    // Only these driver prefixes make a data source name; any other text is taken as a path.
    for (const char *driver : {"sqlite:", "pgsql:", "mysql:"}) {
        if (source.startsWith(QLatin1String(driver)))
            return true;
    }
    return false;
}

bool LogSources::isSqliteFile(const QString &path)
{
    QFile file(path);
    // An SQLite database begins with these 16 bytes, the text and its terminating zero byte.
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

QString LogSources::text(const QByteArray &bytes)
{
    // Unlike normalised(), Windows line ends are kept here.
    return QString::fromUtf8(bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes);
}

QString LogSources::statusWord(Status status)
{
    switch (status) {
    case Status::Accepted:
        return QStringLiteral("accepted");
    case Status::Unreadable:
        return QStringLiteral("unreadable");
    case Status::Duplicate:
        return QStringLiteral("duplicate");
    case Status::Skipped:
        return QStringLiteral("skipped");
    case Status::Ignored:
        return QStringLiteral("ignored");
    }
    return QString();
}

QString LogSources::uniqueName(const QString &name)
{
    // Two sources may hold logs of the same name; each run keeps its own.
    QString unique = name;
    // With "a.log" taken, the next is "a.log (2)", then "a.log (3)"; each name given is reserved
    // at once.
    for (int n = 2; names.contains(unique); ++n)
        unique = QStringLiteral("%1 (%2)").arg(name).arg(n);
    names.insert(unique);
    return unique;
}

bool LogSources::add(const QString &source, QString *error)
{
    // Checked before the file system, so a data source name is never looked up as a path.
    if (isDataSourceName(source))
        return addDatabase(source, error);
    const QFileInfo info(source);
    if (!info.exists()) {
        *error = QStringLiteral("%1: no such file or folder").arg(source);
        return false;
    }
    if (info.isDir())
        return addFolder(info.absoluteFilePath(), QDir::toNativeSeparators(source), error);
    QFile file(info.absoluteFilePath());
    // The open is only to report an unreadable file as a failed source; addFile() reads it again.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot be read: %2").arg(source, file.errorString());
        return false;
    }
    file.close();
    // An SQLite file given by path is read through export-logs like any database.
    if (isSqliteFile(source))
        return addDatabase(QStringLiteral("sqlite:") + info.absoluteFilePath(), error);
    // A file named by itself is Meant::Named: taken as a log without the first-line check.
    addFile(info.absoluteFilePath(), info.fileName(), QDir::toNativeSeparators(source),
            Meant::Named);
    return true;
}

void LogSources::addFile(const QString &path, const QString &name, const QString &shownAs,
                         Meant meant)
{
    Source source;
    source.file = shownAs;
    // The suffix test is case-insensitive, so "RUN.LOG" found in a folder also counts as meant to
    // be a log.
    const bool namedAsLog =
        meant == Meant::Named || QFileInfo(path).suffix().toLower() == QLatin1String("log");
    // Every status goes into seen, but only accepted and unreadable files become runs with a name
    // and an entry in list; an unreadable run carries its reason.
    const auto take = [&](Status status, const QString &reason) {
        source.status = status;
        source.reason = reason;
        if (status == Status::Accepted || status == Status::Unreadable) {
            source.run = uniqueName(name);
            list << Log{source.run, path, status == Status::Unreadable ? reason : QString()};
        }
        seen << source;
    };

    const FileBytes read = readWhole(path);
    if (read.opened) {
        source.size = read.bytes.size();
        source.sha256 = sha256(read.bytes);
    }
    if (!read.error.isEmpty()) {
        // A read failure makes a run only for a file meant as a log; any other is just skipped.
        take(namedAsLog ? Status::Unreadable : Status::Skipped, read.error);
        return;
    }
    const QByteArray &bytes = read.bytes;
    if (bytes.isEmpty()) {
        take(Status::Skipped, QStringLiteral("empty file"));
        return;
    }
    bool hadMark = false;
    const QByteArray content = normalised(bytes, &hadMark);
    const QString binary = notText(bytes);
    // Only files found in a folder without a .log suffix must begin as a log to be taken.
    if (!namedAsLog && !startsAsLog(bytes, content)) {
        const auto [status, reason] = whyNotALog(content, binary);
        take(status, reason);
        return;
    }
    // The hash is of the normalised bytes, so a copy that differs only by a byte order mark or
    // Windows line ends is a duplicate, noted against the first file's shown name and given no
    // run.
    const QByteArray identity = sha256(content);
    const auto first = contents.constFind(identity);
    if (first != contents.cend()) {
        source.status = Status::Duplicate;
        source.reason = QStringLiteral("the same log as an earlier file; counted once");
        source.duplicateOf = *first;
        seen << source;
        return;
    }
    // Registered before the binary check, so a second copy of an unreadable log is a duplicate,
    // not a second run.
    contents.insert(identity, shownAs);
    if (!binary.isEmpty())
        take(Status::Unreadable, binary);
    else
        take(Status::Accepted,
             hadMark ? QStringLiteral("a UTF-8 byte order mark, left out") : QString());
}

bool LogSources::addFolder(const QString &folder, const QString &shownAs, QString *error)
{
    const QDir dir(folder);
    const QMap<QString, QString> ids = uploadIds(folder);
    QStringList files;
    // Hidden files (a desktop's folder settings) are no one's logs.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << dir.relativeFilePath(it.next());
    if (files.isEmpty()) {
        *error = QStringLiteral("%1: no logs in this folder").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // An exported folder in the order of the uploads, any other by name.
    const auto id = [&ids](const QString &file) { return ids.value(file).toLongLong(); };
    // Files without an id, or with one that is not a number, count as id 0 and come first; ties go
    // by name.
    std::sort(files.begin(), files.end(), [&](const QString &a, const QString &b) {
        return id(a) != id(b) ? id(a) < id(b) : a < b;
    });
    // When addDatabase() calls this, shownAs is the data source name, not a path.
    const bool database = isDataSourceName(shownAs);
    for (const QString &file : std::as_const(files)) {
        // Every upload that export-logs wrote out is a run, whatever it holds.
        if (ids.contains(file)) {
            // A database's upload is shown as "<source> upload <id>" and its run is named by the
            // upload id.
            const QString shown = database ? QStringLiteral("%1 upload %2").arg(shownAs, ids[file])
                                           : QDir(shownAs).filePath(file);
            addFile(dir.filePath(file), ids[file], QDir::toNativeSeparators(shown), Meant::Named);
        } else if (!ids.isEmpty() && file == QLatin1String("index.csv")) {
            Source index;
            index.file = database ? shownAs + QStringLiteral(" index.csv")
                                  : QDir::toNativeSeparators(QDir(shownAs).filePath(file));
            QFile bytes(dir.filePath(file));
            if (bytes.open(QIODevice::ReadOnly)) {
                const QByteArray all = bytes.readAll();
                index.size = all.size();
                index.sha256 = sha256(all);
            }
            index.status = Status::Ignored;
            index.reason = QStringLiteral("the export's list of uploads");
            seen << index;
        } else {
            addFile(dir.filePath(file), file,
                    QDir::toNativeSeparators(QDir(shownAs).filePath(file)), Meant::Found);
        }
    }
    return true;
}

bool LogSources::addDatabase(const QString &dsn, QString *error)
{
    // Both setExporter() values are needed, and the export-logs script must exist.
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
    // The data source name reaches export-logs through the environment, not its arguments.
    environment.insert(QStringLiteral("VELTRANO_DSN"), dsn);
    exporter.setProcessEnvironment(environment);
    exporter.start(php, {exportLogs, folder->path()});
    // The export is waited for with no time limit; a crash counts as not having run.
    if (!exporter.waitForStarted() || !exporter.waitForFinished(-1) ||
        exporter.exitStatus() != QProcess::NormalExit) {
        *error = QStringLiteral("%1: export-logs did not run: %2").arg(dsn, exporter.errorString());
        return false;
    }
    // 1: written, but some uploads do not match their hash; the report
    // shows what they hold.
    const QString said = QString::fromLocal8Bit(exporter.readAllStandardError()).trimmed();
    // Exit codes 0 and 1 go on; above 1, what export-logs wrote to standard error is the reason.
    if (exporter.exitCode() > 1) {
        *error = QStringLiteral("%1: %2").arg(dsn, said);
        return false;
    }
    const QString path = folder->path();
    // The temporary folder is kept from here on, even when the steps below fail, so its files stay
    // on disk while this object holds it.
    exports.push_back(std::move(folder));
    if (!QFileInfo::exists(QDir(path).filePath(QStringLiteral("index.csv")))) {
        *error = QStringLiteral("%1: export-logs wrote no index: %2").arg(dsn, said);
        return false;
    }
    // addFolder()'s own message is replaced by one that names the data source.
    if (!addFolder(path, dsn, error)) {
        *error = QStringLiteral("%1: the database holds no logs").arg(dsn);
        return false;
    }
    return true;
}
