#include "loopback.h"

#include "support/hostprocess.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

quint16 Loopback::freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose; the port is released again when probe is destroyed, so
    // nothing holds it for the caller.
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

quint16 Loopback::start(HostProcess &process,
                        const std::function<QStringList(quint16 port)> &commandLine,
                        const QProcessEnvironment &environment, const QString &outputFile)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const quint16 port = freePort();
        if (port == 0)
            continue;
        QStringList line = commandLine(port);
        if (line.isEmpty())
            return 0;
        const QString program = line.takeFirst();
        if (!process.start(program, line, environment, outputFile))
            return 0;
        QElapsedTimer waited;
        waited.start();
        // Up to 10 s per attempt; a program that exits meanwhile ends the wait, and the next port
        // is tried.
        while (process.isRunning() && waited.elapsed() < 10000) {
            if (accepts(port))
                return port;
            QThread::msleep(20);
        }
        process.stop();
    }
    return 0;
}
