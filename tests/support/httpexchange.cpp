/*
 * Runs one hand-built HTTP/1.1 request over a QTcpSocket and turns the raw bytes received into a
 * Reply. start connects and arms the deadline. Connecting sends the request, and arriving bytes
 * accumulate. The first of a server close, a socket error or the deadline calls finish, which
 * parses the status, headers and body once. send wraps this in a local event loop for a blocking
 * call.
 */
#include "httpexchange.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QUrl>

namespace {

// The body of a chunked answer, put back together.
QByteArray dechunked(const QByteArray &chunks)
{
    // Stops at a malformed size line or at the zero-size last chunk and returns what was gathered;
    // trailers are ignored. Example: "3\r\nabc\r\n0\r\n\r\n" gives "abc".
    QByteArray body;
    int at = 0;
    while (at < chunks.size()) {
        const int lineEnd = chunks.indexOf("\r\n", at);
        if (lineEnd < 0)
            break;
        bool ok = false;
        // Chunk extensions after ';' are dropped, and the size is read as hexadecimal.
        const int size = chunks.mid(at, lineEnd - at).split(';').first().trimmed().toInt(&ok, 16);
        if (!ok || size == 0)
            break;
        body += chunks.mid(lineEnd + 2, size);
        // Skips the chunk data and the CRLF after it.
        at = lineEnd + 2 + size + 2;
    }
    return body;
}

} // namespace

QByteArray HttpExchange::Reply::header(const QByteArray &name) const
{
    // Matches the name before each line's first colon; trimming the value also drops the line's
    // trailing carriage return.
    for (const QByteArray &line : headers.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

HttpExchange::HttpExchange(quint16 port, const Request &request, int timeout, QObject *parent)
    : QObject(parent), port(port), request(request)
{
    deadline.setSingleShot(true);
    deadline.setInterval(timeout);
    connect(&deadline, &QTimer::timeout, this, [this] { finish(QStringLiteral("timed out")); });
    connect(&socket, &QTcpSocket::connected, this, &HttpExchange::sendRequest);
    connect(&socket, &QTcpSocket::readyRead, this, [this] { received += socket.readAll(); });
    // The server closes the connection after its answer; a server that
    // answers before it has read the whole body may close it while we write.
    connect(&socket, &QTcpSocket::disconnected, this, [this] { finish(); });
    connect(&socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A remote close is left to the disconnected handler and does not count as an error.
        if (error != QAbstractSocket::RemoteHostClosedError)
            finish(socket.errorString());
    });
}

void HttpExchange::start()
{
    clock.start();
    deadline.start();
    socket.connectToHost(QHostAddress::LocalHost, port);
}

bool HttpExchange::isFinished() const
{
    return done;
}

const HttpExchange::Reply &HttpExchange::reply() const
{
    return answer;
}

void HttpExchange::sendRequest()
{
    QByteArray head = request.method + ' ' + request.path + " HTTP/1.1\r\n" +
                      "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n" +
                      "User-Agent: Veltrano-Server-Test\r\nConnection: close\r\n";
    if (!request.contentType.isEmpty())
        head += "Content-Type: " + request.contentType + "\r\n";
    QByteArray body;
    if (request.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
        // The body goes out in 64 KiB chunks, each preceded by its hex size, and ends with a
        // zero-size chunk.
        const int chunkSize = 64 * 1024;
        for (qsizetype at = 0; at < request.body.size(); at += chunkSize) {
            const QByteArray chunk = request.body.mid(at, chunkSize);
            body += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        }
        body += "0\r\n\r\n";
    } else {
        head += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
        body = request.body;
    }
    socket.write(head + "\r\n" + body);
}

void HttpExchange::finish(const QString &error)
{
    // The deadline, an error and a disconnect may all fire, but only the first one parses and
    // emits.
    if (done)
        return;
    done = true;
    deadline.stop();
    // Reads what is left before aborting, since abort discards unread data.
    received += socket.readAll();
    socket.abort();
    answer.milliseconds = clock.elapsed();
    const int end = received.indexOf("\r\n\r\n");
    const QList<QByteArray> statusLine = received.left(received.indexOf("\r\n")).split(' ');
    // Without a blank line ending the headers or a status line starting with HTTP/, the status
    // stays 0. The error is then the cause given, or "no answer" after a plain close.
    if (end < 0 || statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/")) {
        answer.error = error.isEmpty() ? QStringLiteral("no answer") : error;
    } else {
        answer.status = statusLine[1].toInt();
        // The headers are the lines between the status line and the blank line.
        answer.headers = received.mid(received.indexOf("\r\n") + 2, end - received.indexOf("\r\n"));
        answer.body = received.mid(end + 4);
        if (answer.header("Transfer-Encoding").toLower() == "chunked")
            answer.body = dechunked(answer.body);
    }
    emit finished();
}

HttpExchange::Reply HttpExchange::send(quint16 port, const Request &request, int timeout)
{
    HttpExchange exchange(port, request, timeout);
    QEventLoop loop;
    connect(&exchange, &HttpExchange::finished, &loop, &QEventLoop::quit);
    exchange.start();
    // finished may already have been emitted inside start; the loop would then never be told to
    // quit.
    if (!exchange.isFinished())
        loop.exec();
    return exchange.reply();
}

QByteArray HttpExchange::formBody(const QByteArray &log)
{
    // The log is percent-encoded as UTF-8 text.
    return "logdata=" + QUrl::toPercentEncoding(QString::fromUtf8(log));
}
