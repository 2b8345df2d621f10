#ifndef TLSFRONT_H
#define TLSFRONT_H

#include "support/hostprocess.h"

#include <QString>
#include <QTemporaryDir>

// The TLS front of a web host: stunnel on a free port of 127.0.0.1 takes
// TLS connections with the given certificate and passes what they carry on,
// as plain TCP, to a server on another port of 127.0.0.1 that speaks only
// plain HTTP.
class TlsFront
{
public:
    TlsFront();
    ~TlsFront();

    TlsFront(const TlsFront &) = delete;
    TlsFront &operator=(const TlsFront &) = delete;

    // Starts stunnel and waits until it accepts connections.
    bool start(quint16 backendPort, const QString &certificateFile, const QString &keyFile);
    void stop();

    quint16 port() const;
    // What stunnel wrote, or why it did not start.
    QString output() const;

    static QString stunnelProgram();

private:
    QTemporaryDir dir;
    HostProcess process;
    QString failure;
    quint16 listeningPort = 0;
};

#endif
