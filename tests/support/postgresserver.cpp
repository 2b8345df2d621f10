/*
 * Runs a private PostgreSQL server for tests from a temporary folder: start writes the role's
 * password file, makes the cluster with initdb once, and starts it with pg_ctl on a free port of
 * 127.0.0.1. Every PostgreSQL program goes through run, which uses the programs programDirectory
 * finds, switches to the postgres user under root, and keeps the error text in failure for output.
 * createDatabase, execute and dump use the port kept in listeningPort, so they need a started
 * server.
 */
#include "postgresserver.h"

#include "support/loopback.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace {

const char *const serviceUser = "postgres";

bool runningAsRoot()
{
    return geteuid() == 0;
}

// Hands a file or folder to the service user, so that PostgreSQL run as
// that user may use it.
bool handOver(const QString &path)
{
    // False when there is no such account or chown fails.
    const passwd *account = getpwnam(serviceUser);
    return account &&
           chown(QFile::encodeName(path).constData(), account->pw_uid, account->pw_gid) == 0;
}

} // namespace

PostgresServer::PostgresServer() = default;

PostgresServer::~PostgresServer()
{
    stop();
}

QString PostgresServer::programDirectory()
{
    // Version folders such as 9.6 and 16 are sorted numerically, so 16 comes last and is tried
    // first; the first whose bin holds initdb is used.
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), numeric);
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        if (QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    // Without such a folder, the folder of initdb on the PATH; empty when PostgreSQL is not found,
    // which start reports.
    const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    return initdb.isEmpty() ? QString() : QFileInfo(initdb).absolutePath();
}

bool PostgresServer::run(const QString &program, const QStringList &arguments, QByteArray *output,
                         int timeout) const
{
    QString command = programDirectory() + '/' + program;
    QStringList line = arguments;
    if (runningAsRoot()) {
        line = QStringList{QStringLiteral("-u"), QString::fromLatin1(serviceUser),
                           QStringLiteral("--"), command} +
               arguments;
        command = QStringLiteral("runuser");
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // PGPASSWORD lets psql and pg_dump log in as the role without a prompt; LC_ALL=C runs the
    // programs in the C locale.
    environment.insert(QStringLiteral("PGPASSWORD"), password());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir.path());
    process.start(command, line);
    // Standard output is read even on failure, so that the failure text can include it; a program
    // still running after the timeout is killed.
    const bool finished = process.waitForFinished(timeout);
    const QByteArray text = process.readAllStandardOutput();
    if (output)
        *output = text;
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        failure = QStringLiteral("%1 %2 failed: %3%4")
                      .arg(program, arguments.join(' '), process.errorString(),
                           QString::fromLocal8Bit(text + process.readAllStandardError()));
        if (!finished)
            process.kill();
        return false;
    }
    return true;
}

bool PostgresServer::start()
{
    stop();
    failure.clear();
    if (programDirectory().isEmpty()) {
        failure = QStringLiteral("PostgreSQL is not installed (scripts/setup installs it)");
        return false;
    }
    // As root the folder is handed to postgres, since the server runs as that user and must write
    // the cluster into it.
    if (!dir.isValid() || (runningAsRoot() && !handOver(dir.path()))) {
        failure = QStringLiteral("no temporary folder for PostgreSQL (as root, the user "
                                 "\"postgres\" must exist)");
        return false;
    }
    const QString passwordFile = dir.filePath(QStringLiteral("password"));
    QFile file(passwordFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(password().toUtf8() + '\n') < 0)
        return false;
    file.close();
    if (runningAsRoot())
        handOver(passwordFile);

    const QString data = dir.filePath(QStringLiteral("data"));
    // initdb runs only once per folder; after stop, a later start reuses the cluster and the
    // databases made in it.
    if (!QFile::exists(data) &&
        !run(QStringLiteral("initdb"),
             {QStringLiteral("--pgdata=") + data, QStringLiteral("--username=") + user(),
              QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("--auth=scram-sha-256"),
              QStringLiteral("--encoding=UTF8"), QStringLiteral("--no-locale"),
              QStringLiteral("--no-sync")}))
        return false;

    // Another program may take the free port between the probe and the
    // server's bind; then another one is tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const quint16 port = Loopback::freePort();
        if (port == 0)
            continue;
        const QString options =
            QStringLiteral("-c listen_addresses=127.0.0.1 -c port=%1 -c unix_socket_directories=%2")
                .arg(port)
                .arg(dir.path());
        // --wait makes pg_ctl return only once the server accepts connections or 60 s pass; a
        // failure, such as the port taken meanwhile, leads to the next port.
        if (run(QStringLiteral("pg_ctl"),
                {QStringLiteral("start"), QStringLiteral("--pgdata=") + data,
                 QStringLiteral("--log=") + dir.filePath(QStringLiteral("server.log")),
                 QStringLiteral("--wait"), QStringLiteral("--timeout=60"),
                 QStringLiteral("--options=") + options})) {
            listeningPort = port;
            return true;
        }
    }
    return false;
}

void PostgresServer::stop()
{
    if (listeningPort == 0)
        return;
    // Cleared first so that a second stop, including the destructor's, does nothing even if pg_ctl
    // fails.
    listeningPort = 0;
    // At once, without the closing checkpoint: the folder goes next.
    run(QStringLiteral("pg_ctl"),
        {QStringLiteral("stop"), QStringLiteral("--pgdata=") + dir.filePath(QStringLiteral("data")),
         QStringLiteral("--mode=immediate"), QStringLiteral("--wait")});
}

QString PostgresServer::createDatabase()
{
    // Names count up from veltrano_1 for each server object; being letters, digits and an
    // underscore, the name needs no quoting in CREATE DATABASE.
    const QString name = QStringLiteral("veltrano_%1").arg(++databases);
    const QString dsn =
        QStringLiteral("pgsql:host=127.0.0.1;port=%1;dbname=%2").arg(listeningPort).arg(name);
    if (!execute(QStringLiteral("pgsql:host=127.0.0.1;port=%1;dbname=postgres").arg(listeningPort),
                 QStringLiteral("CREATE DATABASE %1").arg(name)))
        return QString();
    return dsn;
}

QString PostgresServer::databaseOf(const QString &dsn)
{
    for (const QString &part : dsn.mid(dsn.indexOf(':') + 1).split(';')) {
        if (part.startsWith(QStringLiteral("dbname=")))
            return part.mid(7);
    }
    return QString();
}

bool PostgresServer::execute(const QString &dsn, const QString &sql) const
{
    // ON_ERROR_STOP makes psql exit non-zero when the statement fails, so run returns false; only
    // the dbname of dsn is used.
    return run(QStringLiteral("psql"),
               {QStringLiteral("--host=127.0.0.1"), QStringLiteral("--port=%1").arg(listeningPort),
                QStringLiteral("--username=") + user(),
                QStringLiteral("--dbname=") + databaseOf(dsn), QStringLiteral("--no-psqlrc"),
                QStringLiteral("--set=ON_ERROR_STOP=1"), QStringLiteral("--quiet"),
                QStringLiteral("--command=") + sql});
}

QByteArray PostgresServer::dump(const QString &dsn) const
{
    QByteArray text;
    // The result does not show a failed pg_dump: whatever output it wrote is returned, possibly
    // empty, and failure holds the reason.
    run(QStringLiteral("pg_dump"),
        {QStringLiteral("--host=127.0.0.1"), QStringLiteral("--port=%1").arg(listeningPort),
         QStringLiteral("--username=") + user(), QStringLiteral("--dbname=") + databaseOf(dsn)},
        &text);
    return text;
}

quint16 PostgresServer::port() const
{
    return listeningPort;
}

QString PostgresServer::user() const
{
    return QStringLiteral("veltrano");
}

QString PostgresServer::password() const
{
    return QStringLiteral("study-server-test");
}

QString PostgresServer::output() const
{
    QFile log(dir.filePath(QStringLiteral("server.log")));
    QString text = failure;
    if (log.open(QIODevice::ReadOnly))
        text += '\n' + QString::fromUtf8(log.readAll());
    return text;
}
