#include "tlsfront.h"

#include "support/loopback.h"

#include <QFile>

TlsFront::TlsFront() = default;

TlsFront::~TlsFront()
{
    stop();
}

QString TlsFront::stunnelProgram()
{
    return HostProcess::find(QStringLiteral("stunnel4"));
}

bool TlsFront::start(quint16 backendPort, const QString &certificateFile, const QString &keyFile)
{
    stop();
    failure.clear();
    if (!dir.isValid()) {
        failure = QStringLiteral("no temporary directory");
        return false;
    }
    const QString stunnel = stunnelProgram();
    if (stunnel.isEmpty()) {
        failure = QStringLiteral("stunnel4 is not installed (scripts/setup installs it)");
        return false;
    }
    // In the foreground, so that it ends with this process; no pid file and
    // no syslog, which the tests have no business writing to. The connection
    // closes as soon as the server behind has closed its own, as a web
    // host's TLS front does: waiting for the client's close_notify would
    // leave an answer that runs to the end of the connection, as PHP's
    // built-in server sends it, without an end.
    const QString configuration = dir.filePath(QStringLiteral("stunnel.conf"));
    listeningPort = Loopback::start(
        process,
        [&](quint16 port) {
            QFile file(configuration);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(
                    QStringLiteral("foreground = yes\n"
                                   "pid =\n"
                                   "syslog = no\n"
                                   "debug = notice\n"
                                   "[https]\n"
                                   "accept = 127.0.0.1:%1\n"
                                   "connect = 127.0.0.1:%2\n"
                                   "cert = %3\n"
                                   "key = %4\n"
                                   "TIMEOUTclose = 0\n")
                        .arg(port)
                        .arg(backendPort)
                        .arg(HostProcess::hostPath(certificateFile), HostProcess::hostPath(keyFile))
                        .toUtf8()) < 0) {
                failure = QStringLiteral("could not write ") + configuration + '\n';
                return QStringList();
            }
            return QStringList{stunnel, HostProcess::hostPath(configuration)};
        },
        QProcessEnvironment::systemEnvironment(), dir.filePath(QStringLiteral("stunnel.log")));
    if (listeningPort != 0)
        return true;
    failure = QStringLiteral("stunnel did not start: ") + output();
    return false;
}

void TlsFront::stop()
{
    listeningPort = 0;
    process.stop();
}

quint16 TlsFront::port() const
{
    return listeningPort;
}

QString TlsFront::output() const
{
    QString text = failure;
    QFile file(dir.filePath(QStringLiteral("stunnel.log")));
    if (file.open(QIODevice::ReadOnly))
        text += QString::fromUtf8(file.readAll());
    return text;
}
