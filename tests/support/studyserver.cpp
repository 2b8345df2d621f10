/*
 * Deploys the endpoint's PHP files into a temporary document root, runs PHP's built-in server on a
 * loopback port with a chosen database, and reads stored logs back through the export tool.
 * start() stops any earlier server, records the options, deploys, builds the environment and an
 * optional wrapper (file size limit, dropped privileges), then hands the command to
 * Loopback::start; stop() and the destructor end it. The options saved by start() also steer
 * storedLogs(), which runs export-logs with the same data source and credentials into a fresh
 * export folder and parses its index.
 */
#include "studyserver.h"

#include "support/loopback.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>

namespace {

// Owner read and write, read only for group and others: PHP running as another user can read the
// deployed files but not change them.
const QFileDevice::Permissions readableByAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther;
// Folders also need the execute bits, or the other user cannot enter them.
const QFileDevice::Permissions enterableByAll =
    readableByAll | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

} // namespace

StudyServer::StudyServer() = default;

StudyServer::~StudyServer()
{
    stop();
}

QString StudyServer::sourceDirectory()
{
    return QStringLiteral(VELTRANO_SOURCE_DIR);
}

QString StudyServer::phpProgram()
{
    return HostProcess::find(QStringLiteral("php"));
}

// Copies the endpoint's folder, hidden files included, to its place in the
// document root, as a researcher deploys it.
bool StudyServer::deploy()
{
    const QString target = documentRoot() + settings.folder;
    // The whole document root is wiped, so files of an earlier start never linger beside the new
    // deployment.
    QDir(documentRoot()).removeRecursively();
    if (!QDir().mkpath(target))
        return false;
    QDir source(sourceDirectory() + QStringLiteral("/server/veltrano"));
    for (const QFileInfo &file : source.entryInfoList(QDir::Files | QDir::Hidden)) {
        // A replacement is looked up by file name; a file without one is copied from the source
        // folder itself.
        const QString from = settings.replacements.value(file.fileName(), file.filePath());
        if (!QFile::copy(from, target + '/' + file.fileName()))
            return false;
    }
    if (settings.unprivileged) {
        // Opens the temporary folder for traversal by others, so the user PHP runs as can reach
        // the document root and the error log inside it.
        QFile::setPermissions(dir.path(), enterableByAll);
        // The error log is created here and made writable by group and others, because PHP running
        // as another user could not create it in a folder it may not write.
        QFile errors(dir.filePath(QStringLiteral("php-errors.log")));
        if (!errors.open(QIODevice::Append) ||
            !errors.setPermissions(readableByAll | QFileDevice::WriteGroup |
                                   QFileDevice::WriteOther))
            return false;
        // Every entry below the document root, hidden ones included: folders become enterable,
        // files readable, neither writable by others.
        QDirIterator it(documentRoot(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QFile::setPermissions(documentRoot(), enterableByAll);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            QFile::setPermissions(entry.filePath(), entry.isDir() ? enterableByAll : readableByAll);
        }
    }
    return true;
}

bool StudyServer::start(const QString &newDsn)
{
    Options options;
    options.dsn = newDsn;
    return start(options);
}

bool StudyServer::start(const Options &options)
{
    // A running server is ended first, so calling start() twice replaces the old one rather than
    // leaving it behind.
    stop();
    failure.clear();
    settings = options;
    if (!dir.isValid()) {
        failure = QStringLiteral("no temporary directory");
        return false;
    }
    const QString php = phpProgram();
    if (php.isEmpty()) {
        failure = QStringLiteral("php is not installed (scripts/setup installs php-cli and "
                                 "php-sqlite3)");
        return false;
    }
    if (!deploy()) {
        failure = QStringLiteral("could not deploy the endpoint into ") + documentRoot();
        return false;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the default database, VELTRANO_DSN is removed even when the test process's own
    // environment has it, so the endpoint falls back to its own choice.
    if (settings.defaultDatabase) {
        database = dir.filePath("veltrano-data/uploads.sqlite");
        dataSource = QStringLiteral("sqlite:") + HostProcess::hostPath(database);
        environment.remove(QStringLiteral("VELTRANO_DSN"));
    } else {
        // With an explicit dsn, databaseFile() is empty, because no local SQLite file belongs to
        // the server; an empty dsn gives uploads.sqlite in the temporary folder.
        database = settings.dsn.isEmpty() ? dir.filePath("uploads.sqlite") : QString();
        dataSource = settings.dsn.isEmpty()
                         ? QStringLiteral("sqlite:") + HostProcess::hostPath(database)
                         : settings.dsn;
        environment.insert(QStringLiteral("VELTRANO_DSN"), dataSource);
    }
    if (!settings.user.isEmpty())
        environment.insert(QStringLiteral("VELTRANO_DB_USER"), settings.user);
    if (!settings.password.isEmpty())
        environment.insert(QStringLiteral("VELTRANO_DB_PASSWORD"), settings.password);
    for (auto it = settings.environment.cbegin(); it != settings.environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    // One worker is PHP's own default, so the variable is only set for more.
    if (settings.workers > 1)
        environment.insert(QStringLiteral("PHP_CLI_SERVER_WORKERS"),
                           QString::number(settings.workers));

    // The limits go through a shell: it ignores the signal a write past the
    // file size limit raises, so that the write fails as on a full disk.
    QStringList wrapper;
    // The trailing "bash" becomes $0, so "$@" holds the PHP command that follows; a limit of 64
    // runs "ulimit -f 64" before exec.
    if (settings.fileSizeLimit > 0) {
        wrapper
            << QStringLiteral("bash") << QStringLiteral("-c")
            << QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$@\"").arg(settings.fileSizeLimit)
            << QStringLiteral("bash");
    }
    // Only as root is there a user to switch to; otherwise unprivileged changes only the
    // permissions. setpriv comes after the limit shell, so the limit is set first and setpriv then
    // starts PHP.
    if (settings.unprivileged && HostProcess::hostIsRoot()) {
        wrapper << QStringLiteral("setpriv") << QStringLiteral("--reuid=nobody")
                << QStringLiteral("--regid=nogroup") << QStringLiteral("--clear-groups");
    }

    // Quiet: no line per request, which would hold the client's address;
    // PHP's errors go to a file of their own.
    listeningPort = Loopback::start(
        process,
        [&](quint16 port) {
            // Loopback::start supplies the port and takes the full command line from this lambda;
            // a result of 0 means no server is listening.
            return wrapper + QStringList{php,
                                         QStringLiteral("-S"),
                                         QStringLiteral("127.0.0.1:%1").arg(port),
                                         QStringLiteral("-q"),
                                         QStringLiteral("-d"),
                                         QStringLiteral("error_log=") +
                                             HostProcess::hostPath(
                                                 dir.filePath(QStringLiteral("php-errors.log"))),
                                         QStringLiteral("-t"),
                                         HostProcess::hostPath(documentRoot())};
        },
        environment, dir.filePath(QStringLiteral("server.log")));
    if (listeningPort != 0)
        return true;
    // output() then holds this failure text followed by both log files, so the caller sees why.
    failure = QStringLiteral("the PHP server did not start: ") + output();
    return false;
}

// PHP's workers outlive their parent when only it is ended: the server runs
// in a process group of its own, and the whole group is ended.
void StudyServer::stop()
{
    // The port is zeroed first, so port() and isRunning() report a stopped server right away.
    listeningPort = 0;
    process.stop();
}

bool StudyServer::isRunning() const
{
    // Both are needed: a port is kept after start even if the process has since died.
    return listeningPort != 0 && process.isRunning();
}

const StudyServer::Options &StudyServer::options() const
{
    return settings;
}

quint16 StudyServer::port() const
{
    return listeningPort;
}

QUrl StudyServer::uploadUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(listeningPort);
    url.setPath(QString::fromUtf8(uploadPath()));
    return url;
}

QByteArray StudyServer::uploadPath() const
{
    // With the default folder "/veltrano" this gives "/veltrano/upload.php".
    return settings.folder.toUtf8() + "/upload.php";
}

QString StudyServer::dsn() const
{
    return dataSource;
}

QString StudyServer::databaseFile() const
{
    return database;
}

QString StudyServer::documentRoot() const
{
    return dir.filePath(QStringLiteral("www"));
}

QString StudyServer::folder() const
{
    return dir.path();
}

QString StudyServer::output() const
{
    QString text = failure;
    // The console log comes before PHP's error log; a file that cannot be opened is skipped.
    for (const char *name : {"server.log", "php-errors.log"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

QList<StudyServer::StoredLog> StudyServer::storedLogs(bool *ok) const
{
    if (ok)
        *ok = false;
    QList<StoredLog> logs;
    const QString exportDir = dir.filePath(QStringLiteral("export"));
    // Removed before every export, so files of an earlier call are never read as current logs.
    QDir(exportDir).removeRecursively();

    // The database is created with the first stored log.
    if (!database.isEmpty() && !QFile::exists(database)) {
        // The existence check applies only to an SQLite file of ours; an empty database path (an
        // explicit dsn) always runs the export.
        if (ok)
            *ok = true;
        return logs;
    }

    QDir().mkpath(exportDir);
    HostProcess exporter;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList arguments{HostProcess::hostPath(sourceDirectory()) +
                          QStringLiteral("/tools/export-logs")};
    // For the default database, the tool is told the document root instead of a DSN.
    if (settings.defaultDatabase) {
        environment.remove(QStringLiteral("VELTRANO_DSN"));
        arguments << QStringLiteral("--document-root=") + HostProcess::hostPath(documentRoot());
    } else {
        environment.insert(QStringLiteral("VELTRANO_DSN"), dataSource);
    }
    if (!settings.user.isEmpty())
        environment.insert(QStringLiteral("VELTRANO_DB_USER"), settings.user);
    if (!settings.password.isEmpty())
        environment.insert(QStringLiteral("VELTRANO_DB_PASSWORD"), settings.password);
    const QString output = dir.filePath(QStringLiteral("export.log"));
    QFile::remove(output);
    // The export folder is appended as the last argument. A failed start or a run longer than 60
    // seconds logs the tool's messages and returns an empty list with ok still false.
    if (!exporter.start(phpProgram(), arguments << HostProcess::hostPath(exportDir), environment,
                        output) ||
        !exporter.waitForSuccess(60000)) {
        QFile messages(output);
        messages.open(QIODevice::ReadOnly);
        qWarning("export-logs failed: %s", messages.readAll().constData());
        return logs;
    }

    QFile index(exportDir + QStringLiteral("/index.csv"));
    if (!index.open(QIODevice::ReadOnly))
        return logs;
    const QList<QByteArray> lines = index.readAll().split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(',');
        // Lines with fewer than four fields, the empty one after the final newline among them, are
        // skipped.
        if (fields.size() < 4)
            continue;
        StoredLog log;
        log.file = QString::fromUtf8(fields[0]);
        log.receivedAt = QString::fromUtf8(fields[1]);
        log.size = fields[2].toLongLong();
        log.sha256 = fields[3];
        QFile text(exportDir + '/' + log.file);
        // One unreadable exported file makes the whole result empty, with ok left false.
        if (!text.open(QIODevice::ReadOnly))
            return {};
        log.text = text.readAll();
        logs << log;
    }
    if (ok)
        *ok = true;
    return logs;
}
