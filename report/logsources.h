#ifndef LOGSOURCES_H
#define LOGSOURCES_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The logs a report reads, each with the name it goes by in the report: a
// log file (its file name), a folder of logs (their paths within it), or
// the study server's database (each log's upload id).
//
// Every file seen is accounted for (sources()): its size, its SHA-256, and
// whether it became a run, and if not, why. A log whose bytes equal those
// of one seen before (once a UTF-8 byte order mark is left out and Windows
// line ends are read as line feeds) is the same run: it counts once, and is
// listed as a duplicate of the first. That covers a file named twice, a file
// under two names, and a folder named together with a file inside it.
//
// The database is read through tools/export-logs, the study server's own
// export, run by PHP: it knows every database the server can store into
// (SQLite, with its write-ahead log, and PostgreSQL), and PHP with the
// database's driver is what the server runs on anyway. Its folder lists each
// log's upload id in index.csv, so an exported folder and the database give
// the same names.
class LogSources
{
public:
    enum class Status {
        Accepted,   // a run
        Unreadable, // a run whose log cannot be read as text
        Duplicate,  // the same log as an earlier file; counted once
        Skipped,    // not a run, though it may have been meant as one
        Ignored,    // plainly not a log: notes, the export's index
    };

    struct Log
    {
        QString name;
        QString path;
        // Why the log cannot be read; empty for one that can.
        QString unreadable;
    };

    struct Source
    {
        QString file; // as the researcher named it, or the upload it was
        qint64 size = 0;
        QByteArray sha256; // hex, of the bytes as stored
        Status status = Status::Accepted;
        QString reason;
        QString duplicateOf; // the file of the first copy
        QString run;         // the run's name, for an accepted or unreadable log
    };

    // Where export-logs lies and the PHP to run it with; the database
    // sources need both.
    void setExporter(const QString &exportLogs, const QString &php);

    // A log file, a folder, a SQLite database file, or a PDO data source
    // name such as "pgsql:host=db;dbname=veltrano" (with VELTRANO_DB_USER
    // and VELTRANO_DB_PASSWORD from the environment). False, with the
    // reason, for a source that cannot be opened at all.
    bool add(const QString &source, QString *error);
    const QList<Log> &logs() const { return list; }
    const QList<Source> &sources() const { return seen; }

    // A log's text as the report reads it: without a UTF-8 byte order mark.
    static QString text(const QByteArray &bytes);
    static QString statusWord(Status status);

    static bool isDataSourceName(const QString &source);
    static bool isSqliteFile(const QString &path);

private:
    // What a file is. A file the researcher named, or one that an export
    // lists, is meant as a log; a file found in a folder is one if it begins
    // as a log does.
    enum class Meant { Named, Found };

    bool addFolder(const QString &folder, const QString &shownAs, QString *error);
    bool addDatabase(const QString &dsn, QString *error);
    void addFile(const QString &path, const QString &name, const QString &shownAs, Meant meant);
    QString uniqueName(const QString &name);

    QList<Log> list;
    QList<Source> seen;
    QSet<QString> names;
    // The normalised content's hash of each log taken, and its file.
    QHash<QByteArray, QString> contents;
    QString exportLogs;
    QString php;
    std::vector<std::unique_ptr<QTemporaryDir>> exports;
};

#endif
