/*
 * Runs a loopback HTTP endpoint for tests. accept() gives each new socket an entry in connections.
 * read() cuts whole requests out of that entry's buffer, records them in received, then answers,
 * holds, drips or cuts off according to the behaviour in force at that moment. answerWith() and
 * answerWithReceipt() set what answer() sends, and answerWaiting() releases the requests that
 * NeverAnswer held. Everything happens in the event loop, so waitForRequests() only sees a request
 * while that loop spins.
 */
#include "capturingserver.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

QList<QByteArray> CapturingServer::Request::header(const QByteArray &name) const
{
    QList<QByteArray> values;
    // Every matching field is kept, so a repeated header yields each of its values in request
    // order.
    for (const auto &field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            values << field.second;
    }
    return values;
}

CapturingServer::CapturingServer(QObject *parent) : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, &CapturingServer::accept);
}

CapturingServer::~CapturingServer()
{
    // The sockets belong to the QTcpServer member and would otherwise report
    // their disconnection to a server whose bookkeeping is already gone.
    for (QTcpSocket *socket : connections.keys()) {
        socket->disconnect(this);
        delete socket;
    }
}

bool CapturingServer::listen(quint16 port)
{
    // With port 0 the system picks a free port, and port() then reports the one bound.
    return server.listen(QHostAddress::LocalHost, port);
}

void CapturingServer::close()
{
    server.close();
    // Each abort() emits disconnected, whose handler removes the socket from connections. The loop
    // walks a copy of the keys, so that removal does not disturb it.
    for (QTcpSocket *socket : connections.keys())
        socket->abort();
}

quint16 CapturingServer::port() const
{
    return server.serverPort();
}

QUrl CapturingServer::url(const QString &path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    url.setPath(path);
    return url;
}

void CapturingServer::setBehaviour(Behaviour newBehaviour)
{
    behaviour = newBehaviour;
}

void CapturingServer::answerWith(int newStatus, const QByteArray &body,
                                 const QByteArray &extraHeaders)
{
    behaviour = Behaviour::Answer;
    status = newStatus;
    // With receipts off, answer() sends this body as given rather than a computed receipt.
    receipts = false;
    answerBody = body;
    answerHeaders = extraHeaders;
}

int CapturingServer::connectionCount() const
{
    return accepted;
}

QList<CapturingServer::Request> CapturingServer::requests() const
{
    return received;
}

bool CapturingServer::waitForRequests(int count, int timeout)
{
    // qWaitFor spins the event loop, which is what lets accept() and read() run while the test
    // waits. It returns false once timeout milliseconds pass.
    return QTest::qWaitFor([&] { return received.size() >= count; }, timeout);
}

void CapturingServer::accept()
{
    // One newConnection signal may stand for several connections, so every pending one is taken.
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        ++accepted;
        connections.insert(socket, Connection());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Once the socket is out of connections, read() ignores it. deleteLater waits until
            // this signal has returned.
            connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void CapturingServer::read(QTcpSocket *socket)
{
    auto found = connections.find(socket);
    if (found == connections.end())
        return;
    Connection &connection = *found;
    // Data can arrive in pieces, so it builds up here until a whole request is present.
    connection.buffer += socket->readAll();

    // One request at a time per connection; the client may keep it open for
    // another after the answer.
    for (;;) {
        const int headEnd = connection.buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // This check comes only once the head is whole, so the client has sent its request but
        // gets neither an answer nor a record of it.
        if (behaviour == Behaviour::CloseMidRequest) {
            socket->abort();
            return;
        }
        Request request;
        // Lines are split on newline alone; trimmed() then drops each carriage return.
        const QList<QByteArray> lines = connection.buffer.left(headEnd).split('\n');
        request.requestLine = lines.value(0).trimmed();
        qint64 length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        const qint64 bodyStart = headEnd + 4;
        // If the body is not all here yet, nothing is consumed, and the head is parsed again on
        // the next readyRead.
        if (connection.buffer.size() < bodyStart + length)
            return;
        request.body = connection.buffer.mid(bodyStart, length);
        // Removing exactly this request leaves a pipelined next one at the start of the buffer for
        // the next turn of the loop.
        connection.buffer.remove(0, bodyStart + length);
        // Kept for answer(), which may run later through answerWaiting() and needs the body to
        // build a receipt.
        connection.lastBody = request.body;
        received << request;
        emit requestReceived();

        if (behaviour == Behaviour::Drip) {
            // The header promises far more bytes than will ever come, so the client keeps waiting
            // for the rest.
            socket->write("HTTP/1.1 200 Status\r\nContent-Type: text/plain\r\n"
                          "Content-Length: 1000000\r\n\r\n");
            // The timer is parented to the socket, so the drip stops when the socket is deleted.
            auto *drip = new QTimer(socket);
            connect(drip, &QTimer::timeout, socket, [socket] { socket->write("."); });
            drip->start(dripInterval);
            return;
        }
        if (behaviour == Behaviour::ShortAnswer) {
            const QByteArray body = receiptFor(formField(request.body, "logdata"));
            // The header claims 100 bytes more than are sent, then the connection closes, so the
            // client sees the body end early.
            socket->write("HTTP/1.1 200 Status\r\nContent-Type: text/plain\r\nContent-Length: " +
                          QByteArray::number(body.size() + 100) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
            return;
        }
        if (behaviour == Behaviour::NeverAnswer) {
            // Only the connection's latest body is kept in lastBody, so answerWaiting() answers
            // each held connection once.
            connection.waiting = true;
            return;
        }
        answer(socket);
    }
}

void CapturingServer::answerWaiting()
{
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        if (it->waiting) {
            it->waiting = false;
            answer(it.key());
        }
    }
}

void CapturingServer::answerWithReceipt()
{
    answerWith(200, QByteArray());
    receipts = true;
}

QByteArray CapturingServer::receiptFor(const QByteArray &log)
{
    // The receipt gives the log's size in bytes and its SHA-256 in lower-case hex. A 3-byte log,
    // for example, gives "bytes: 3".
    return "OK, stored\nbytes: " + QByteArray::number(log.size()) +
           "\nsha256: " + QCryptographicHash::hash(log, QCryptographicHash::Sha256).toHex() +
           "\nreceived: 2026-01-01T00:00:00Z\n";
}

QByteArray CapturingServer::formField(const QByteArray &body, const QByteArray &name)
{
    for (const QByteArray &pair : body.split('&')) {
        // Plus signs become spaces before percent-decoding, so an encoded plus still comes out as
        // '+'. The '=' after the name means only a whole field name matches.
        if (pair.startsWith(name + '='))
            return QByteArray::fromPercentEncoding(pair.mid(name.size() + 1).replace('+', ' '));
    }
    return QByteArray();
}

void CapturingServer::answer(QTcpSocket *socket)
{
    QByteArray body = answerBody;
    if (receipts) {
        const QByteArray request = connections.value(socket).lastBody;
        // A request with a withdraw field gets the withdrawal text; any other gets the receipt for
        // its logdata.
        const QByteArray withdrawn = formField(request, "withdraw");
        body = withdrawn.isEmpty() ? receiptFor(formField(request, "logdata"))
                                   : "OK, withdrawn\nwithdrawn: " + withdrawn + '\n';
    }
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    text += "Content-Type: text/plain\r\n";
    text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Extra headers are inserted verbatim before the blank line, so they must carry their own CRLF
    // endings.
    text += answerHeaders;
    text += "\r\n" + body;
    socket->write(text);
}
