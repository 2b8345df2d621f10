#ifndef POSTGRESSERVER_H
#define POSTGRESSERVER_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A PostgreSQL server of its own, made with initdb in a temporary folder and
// run by pg_ctl on a free port of 127.0.0.1, its one role logging in with a
// password. PostgreSQL will not run as root: as root, the server and its
// tools run as the user "postgres" that Debian's package creates.
class PostgresServer
{
public:
    PostgresServer();
    ~PostgresServer();

    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    bool start();
    void stop();

    // A new, empty database; its PDO data source, or nothing on failure.
    QString createDatabase();
    // The whole database as SQL text (pg_dump).
    QByteArray dump(const QString &dsn) const;
    // Runs one SQL statement in the database.
    bool execute(const QString &dsn, const QString &sql) const;

    quint16 port() const;
    QString user() const;
    QString password() const;
    // Why the last step failed, and the server's own log.
    QString output() const;

    // Debian's newest PostgreSQL programs, or those on the PATH.
    static QString programDirectory();

private:
    // Runs a PostgreSQL program (as "postgres" when we are root) and waits.
    bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
             int timeout = 60000) const;
    static QString databaseOf(const QString &dsn);

    QTemporaryDir dir;
    quint16 listeningPort = 0;
    int databases = 0;
    mutable QString failure;
};

#endif
