#ifndef LOGSOURCES_H
#define LOGSOURCES_H

#include <QList>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The logs a report reads, each with the name it goes by in the report: a
// log file (its file name), a folder of logs (their paths within it), or
// the study server's database (each log's upload id).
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
    struct Log
    {
        QString name;
        QString path;
    };

    // Where export-logs lies and the PHP to run it with; the database
    // sources need both.
    void setExporter(const QString &exportLogs, const QString &php);

    // A log file, a folder, a SQLite database file, or a PDO data source
    // name such as "pgsql:host=db;dbname=veltrano" (with VELTRANO_DB_USER
    // and VELTRANO_DB_PASSWORD from the environment).
    bool add(const QString &source, QString *error);
    const QList<Log> &logs() const { return list; }

    static bool isDataSourceName(const QString &source);
    static bool isSqliteFile(const QString &path);

private:
    bool addFolder(const QString &folder, QString *error);
    bool addDatabase(const QString &dsn, QString *error);
    void append(const QString &name, const QString &path);

    QList<Log> list;
    QSet<QString> names;
    QString exportLogs;
    QString php;
    std::vector<std::unique_ptr<QTemporaryDir>> exports;
};

#endif
