/*
 * Accepts connections on a local port picked by the system and pairs each one with a fresh
 * connection to the backend port, keeping each pair in a Link. Client bytes are gathered in the
 * link's held buffer, and pass forwards them unless the link is holding. release clears every hold
 * and flushes. Backend bytes go straight back to a client still connected, and a backend close
 * also closes the client.
 */
#include "holdingfront.h"

#include <QHostAddress>
#include <QTcpSocket>

HoldingFront::HoldingFront(QObject *parent) : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, &HoldingFront::accept);
}

HoldingFront::~HoldingFront()
{
    // The links own the sockets, so they are deleted here; disconnecting first keeps their signals
    // from reaching the lambdas during abort.
    for (Link *link : links) {
        for (QTcpSocket *socket : {link->client, link->backend}) {
            socket->disconnect(this);
            socket->abort();
            delete socket;
        }
        delete link;
    }
}

bool HoldingFront::listen(quint16 backendPort)
{
    backend = backendPort;
    // Port 0 lets the system choose a free port, which url reads back.
    return server.listen(QHostAddress::LocalHost, 0);
}

QUrl HoldingFront::url(const QByteArray &path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(server.serverPort());
    url.setPath(QString::fromUtf8(path));
    return url;
}

void HoldingFront::holdNext(int connections)
{
    toHold = connections;
}

void HoldingFront::release()
{
    toHold = 0;
    for (Link *link : links) {
        link->holding = false;
        pass(link);
    }
}

int HoldingFront::heldConnections() const
{
    int held = 0;
    for (const Link *link : links)
        held += link->held.isEmpty() ? 0 : 1;
    return held;
}

bool HoldingFront::serverDone() const
{
    for (const Link *link : links) {
        if (!link->serverGone && link->backend->state() != QAbstractSocket::UnconnectedState)
            return false;
    }
    return true;
}

void HoldingFront::accept()
{
    while (QTcpSocket *client = server.nextPendingConnection()) {
        auto *link = new Link;
        link->client = client;
        // From here the link owns the socket, and the destructor deletes it.
        client->setParent(nullptr);
        // Only connections accepted after holdNext are held, up to its count.
        if (toHold > 0) {
            link->holding = true;
            --toHold;
        }
        link->backend = new QTcpSocket;
        links << link;
        // Bytes join held even on a link that is not holding, so pass sends everything in arrival
        // order.
        connect(client, &QTcpSocket::readyRead, this, [this, link] {
            link->held += link->client->readAll();
            pass(link);
        });
        connect(client, &QTcpSocket::disconnected, this, [link] { link->clientGone = true; });
        // The server's answer goes back as it comes, to a client still there.
        connect(link->backend, &QTcpSocket::readyRead, this, [link] {
            const QByteArray answer = link->backend->readAll();
            if (!link->clientGone)
                link->client->write(answer);
        });
        connect(link->backend, &QTcpSocket::disconnected, this, [link] {
            link->serverGone = true;
            if (!link->clientGone)
                link->client->disconnectFromHost();
        });
        link->backend->connectToHost(QHostAddress::LocalHost, backend);
    }
}

void HoldingFront::pass(Link *link)
{
    if (link->holding || link->held.isEmpty())
        return;
    // This may block up to five seconds for the backend to connect; on failure the bytes stay held
    // for a later call.
    if (link->backend->state() != QAbstractSocket::ConnectedState &&
        !link->backend->waitForConnected(5000))
        return;
    link->backend->write(link->held);
    link->held.clear();
}
