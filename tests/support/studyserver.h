#ifndef STUDYSERVER_H
#define STUDYSERVER_H

#include "hostprocess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// The study's own upload endpoint (server/veltrano/upload.php), run for real
// by PHP's built-in web server on a free port of 127.0.0.1, with a fresh
// SQLite database in a temporary directory unless told otherwise. The stored
// logs are read back through tools/export-logs, as a researcher would.
class StudyServer
{
public:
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

    // Starts the server and waits until it accepts connections. An empty
    // data source means the temporary SQLite database.
    bool start(const QString &dsn = QString());
    void stop();
    bool isRunning() const;

    quint16 port() const;
    QUrl uploadUrl() const;
    QString dsn() const;
    // The SQLite database of a server started on the temporary one.
    QString databaseFile() const;
    // What the server wrote to its console, or why it did not start.
    QString output() const;

    // Every stored log, oldest first; empty (and ok false) when the export
    // failed.
    QList<StoredLog> storedLogs(bool *ok = nullptr) const;

    static QString sourceDirectory();
    static QString phpProgram();

private:
    QTemporaryDir dir;
    HostProcess process;
    QString dataSource;
    QString database;
    QString failure;
    quint16 listeningPort = 0;
};

#endif
