#ifndef STUDYSERVER_H
#define STUDYSERVER_H

#include "support/hostprocess.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// The study's own upload endpoint (server/veltrano/), deployed into a
// temporary document root and run for real by PHP's built-in web server on a
// free port of 127.0.0.1, with a fresh SQLite database in the temporary
// folder, beside (not inside) the document root, unless told otherwise. The
// stored logs are read back through tools/export-logs, as a researcher would.
class StudyServer
{
public:
    struct Options
    {
        // A PDO data source; empty: the fresh SQLite database.
        QString dsn;
        // No VELTRANO_DSN at all: the endpoint's own default database.
        bool defaultDatabase = false;
        QString user;
        QString password;
        // Where in the document root the endpoint's folder is deployed.
        QString folder = QStringLiteral("/veltrano");
        // Requests served at once (PHP_CLI_SERVER_WORKERS).
        int workers = 1;
        // Files of the deployed folder replaced by others: name -> path.
        QMap<QString, QString> replacements;
        // As root: PHP runs as the user "nobody", for whom the deployed files
        // and the temporary folder are readable but not writable.
        bool unprivileged = false;
        // PHP's file size limit in KiB (0: none), as a full disk would
        // limit the database.
        int fileSizeLimit = 0;
        // Further settings of the endpoint, e.g. VELTRANO_MAX_DB_BYTES.
        QMap<QString, QString> environment;
    };

    struct StoredLog
    {
        QString file;
        QString receivedAt;
        qint64 size = 0;
        QByteArray sha256;
        QByteArray text;
    };

    StudyServer();
    ~StudyServer();

    StudyServer(const StudyServer &) = delete;
    StudyServer &operator=(const StudyServer &) = delete;

    // Starts the server and waits until it accepts connections.
    bool start(const Options &options);
    // The fresh SQLite database, or the given data source.
    bool start(const QString &dsn = QString());
    void stop();
    bool isRunning() const;

    const Options &options() const;
    quint16 port() const;
    QUrl uploadUrl() const;
    // The endpoint's address on the server, e.g. "/veltrano/upload.php".
    QByteArray uploadPath() const;
    QString dsn() const;
    // The SQLite database of a server started on one, as a path of ours.
    QString databaseFile() const;
    QString documentRoot() const;
    // The temporary folder that holds the document root, the database and
    // the server's console.
    QString folder() const;
    // What the server wrote to its console and PHP's error log, or why it
    // did not start.
    QString output() const;

    // Every stored log, oldest first; empty (and ok false) when the export
    // failed.
    QList<StoredLog> storedLogs(bool *ok = nullptr) const;

    static QString sourceDirectory();
    static QString phpProgram();

private:
    bool deploy();

    QTemporaryDir dir;
    HostProcess process;
    Options settings;
    QString dataSource;
    QString database;
    QString failure;
    quint16 listeningPort = 0;
};

#endif
