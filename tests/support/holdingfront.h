#ifndef HOLDINGFRONT_H
#define HOLDINGFRONT_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// What stands between a program and a study server that answers late: a busy
// database, a slow network, a proxy. A TCP front on 127.0.0.1 that passes each
// connection on to the server, but keeps what the client sends on the
// connections it was told to hold; released, it passes it on, even for a
// client that has given up meanwhile (a proxy that has read a request
// delivers it), and hands the server's answer back to a client still there.
class HoldingFront : public QObject
{
    Q_OBJECT

public:
    explicit HoldingFront(QObject *parent = nullptr);
    ~HoldingFront() override;

    bool listen(quint16 backendPort);
    QUrl url(const QByteArray &path) const;

    // Holds what clients send on the next connections, as many as given.
    void holdNext(int connections);
    // Passes on what was held, and all that comes later.
    void release();
    // Connections whose client has sent something that is held.
    int heldConnections() const;
    // Whether the server has closed every connection it was passed.
    bool serverDone() const;

private:
    struct Link
    {
        QTcpSocket *client = nullptr;
        QTcpSocket *backend = nullptr;
        QByteArray held;
        bool holding = false;
        bool clientGone = false;
        bool serverGone = false;
    };

    void accept();
    void pass(Link *link);

    QTcpServer server;
    quint16 backend = 0;
    int toHold = 0;
    QList<Link *> links;
};

#endif
