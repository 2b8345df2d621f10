#include "studyserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool accepts(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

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

bool StudyServer::start(const QString &newDsn)
{
    stop();
    failure.clear();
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
    database = newDsn.isEmpty() ? dir.filePath("uploads.sqlite") : QString();
    dataSource =
        newDsn.isEmpty() ? QStringLiteral("sqlite:") + HostProcess::hostPath(database) : newDsn;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELTRANO_DSN"), dataSource);

    // Another program may take the free port between the probe and PHP's
    // bind; then PHP exits at once and another port is tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const quint16 port = freePort();
        if (port == 0)
            continue;
        if (!process.start(php,
                           {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(port),
                            QStringLiteral("-t"), sourceDirectory() + QStringLiteral("/server")},
                           environment, dir.filePath("server.log")))
            break;
        QElapsedTimer waited;
        waited.start();
        while (process.isRunning() && waited.elapsed() < 10000) {
            if (accepts(port)) {
                listeningPort = port;
                return true;
            }
            QThread::msleep(20);
        }
        stop();
    }
    failure = QStringLiteral("the PHP server did not start: ") + output();
    return false;
}

void StudyServer::stop()
{
    listeningPort = 0;
    process.stop();
}

bool StudyServer::isRunning() const
{
    return listeningPort != 0 && process.isRunning();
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
    url.setPath(QStringLiteral("/veltrano/upload.php"));
    return url;
}

QString StudyServer::dsn() const
{
    return dataSource;
}

QString StudyServer::databaseFile() const
{
    return database;
}

QString StudyServer::output() const
{
    QFile file(dir.filePath("server.log"));
    QString text = failure;
    if (file.open(QIODevice::ReadOnly))
        text += QString::fromUtf8(file.readAll());
    return text;
}

QList<StudyServer::StoredLog> StudyServer::storedLogs(bool *ok) const
{
    if (ok)
        *ok = false;
    QList<StoredLog> logs;
    const QString exportDir = dir.filePath(QStringLiteral("export"));
    QDir(exportDir).removeRecursively();

    // The database is created with the first stored log.
    if (!database.isEmpty() && !QFile::exists(database)) {
        if (ok)
            *ok = true;
        return logs;
    }

    QDir().mkpath(exportDir);
    HostProcess exporter;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELTRANO_DSN"), dataSource);
    const QString output = dir.filePath(QStringLiteral("export.log"));
    QFile::remove(output);
    if (!exporter.start(phpProgram(),
                        {sourceDirectory() + QStringLiteral("/tools/export-logs"),
                         HostProcess::hostPath(exportDir)},
                        environment, output) ||
        !exporter.waitForSuccess(30000)) {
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
        if (fields.size() != 4)
            continue;
        StoredLog log;
        log.file = QString::fromUtf8(fields[0]);
        log.receivedAt = QString::fromUtf8(fields[1]);
        log.size = fields[2].toLongLong();
        log.sha256 = fields[3];
        QFile text(exportDir + '/' + log.file);
        if (!text.open(QIODevice::ReadOnly))
            return {};
        log.text = text.readAll();
        logs << log;
    }
    if (ok)
        *ok = true;
    return logs;
}
