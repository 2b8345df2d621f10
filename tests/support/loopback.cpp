#include "loopback.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

quint16 Loopback::freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool Loopback::accepts(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

quint16 Loopback::start(QProcess &process,
                        const std::function<QStringList(quint16 port)> &commandLine,
                        const std::function<void()> &stop)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const quint16 port = freePort();
        if (port == 0)
            continue;
        QStringList line = commandLine(port);
        if (line.isEmpty())
            return 0;
        process.start(line.takeFirst(), line);
        if (!process.waitForStarted(5000))
            return 0;
        QElapsedTimer waited;
        waited.start();
        while (process.state() == QProcess::Running && waited.elapsed() < 10000) {
            if (accepts(port))
                return port;
            QThread::msleep(20);
        }
        stop();
    }
    return 0;
}
