#ifndef CAPTURINGSERVER_H
#define CAPTURINGSERVER_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A bare HTTP/1.1 endpoint on 127.0.0.1 that records each request byte for
// byte (request line, header fields in order, body) and answers as told: as
// the study server does, with the receipt for the uploaded log or for its
// withdrawal (the default),
// with a given status and body, never, by dropping the connection before
// answering, a byte at a time, or cut short. The behaviour in force when a request has arrived
// whole applies to it.
class CapturingServer : public QObject
{
    Q_OBJECT

public:
    enum class Behaviour {
        Answer,
        NeverAnswer,
        CloseMidRequest,
        // A 200 whose body comes a byte at a time, every dripInterval, and
        // never ends.
        Drip,
        // The answer's first part, then the connection closed: a body shorter
        // than its Content-Length.
        ShortAnswer,
    };
    static constexpr int dripInterval = 100;

    struct Request
    {
        QByteArray requestLine;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // The values of every field of this name, compared without case.
        QList<QByteArray> header(const QByteArray &name) const;
    };

    explicit CapturingServer(QObject *parent = nullptr);
    ~CapturingServer() override;

    // Listens on 127.0.0.1, on the given port or a free one.
    bool listen(quint16 port = 0);
    void close();
    quint16 port() const;
    QUrl url(const QString &path = QStringLiteral("/veltrano/upload.php")) const;

    void setBehaviour(Behaviour behaviour);
    // Answers later requests with this status and body (sets Answer).
    void answerWith(int status, const QByteArray &body = QByteArrayLiteral("OK\n"),
                    const QByteArray &extraHeaders = QByteArray());
    // Answers later requests as the study server does: 200 and the receipt
    // for the form field "logdata" of each (sets Answer).
    void answerWithReceipt();
    // The study server's receipt for a log.
    static QByteArray receiptFor(const QByteArray &log);
    // A field of a form-encoded body, decoded as any form decoder does;
    // empty if there is none.
    static QByteArray formField(const QByteArray &body, const QByteArray &name);

    // Answers, as answerWith() set, the requests held by NeverAnswer so far.
    void answerWaiting();

    int connectionCount() const;
    // Requests received whole, in order.
    QList<Request> requests() const;
    bool waitForRequests(int count, int timeout = 10000);

signals:
    void requestReceived();

private:
    void accept();
    void read(QTcpSocket *socket);
    void answer(QTcpSocket *socket);

    struct Connection
    {
        QByteArray buffer;
        QByteArray lastBody;
        bool waiting = false;
    };

    QTcpServer server;
    QHash<QTcpSocket *, Connection> connections;
    QList<Request> received;
    Behaviour behaviour = Behaviour::Answer;
    int status = 200;
    bool receipts = true;
    QByteArray answerBody;
    QByteArray answerHeaders;
    int accepted = 0;
};

#endif
