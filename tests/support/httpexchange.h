#ifndef HTTPEXCHANGE_H
#define HTTPEXCHANGE_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

// One HTTP/1.1 request to a server on 127.0.0.1, over a connection of its
// own that the server closes after answering. Sends what QNetworkAccessManager
// will not: a body in chunks of unannounced length; and any number at once,
// where QNetworkAccessManager keeps six connections to a host.
class HttpExchange : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method = "POST";
        QByteArray path = "/veltrano/upload.php";
        QByteArray contentType = "application/x-www-form-urlencoded";
        QByteArray body;
        // Transfer-Encoding: chunked instead of Content-Length.
        bool chunked = false;
    };

    struct Reply
    {
        // 0 when no answer came; then error says why.
        int status = 0;
        QByteArray headers;
        QByteArray body;
        QString error;
        qint64 milliseconds = 0;

        // The value of the first header field of this name, compared without
        // case.
        QByteArray header(const QByteArray &name) const;
    };

    HttpExchange(quint16 port, const Request &request, int timeout = 30000,
                 QObject *parent = nullptr);

    void start();
    bool isFinished() const;
    const Reply &reply() const;

    // Sends the request and waits for the answer in an event loop of its own.
    static Reply send(quint16 port, const Request &request, int timeout = 30000);
    // The form body of one "logdata" field, encoded as the program encodes it.
    static QByteArray formBody(const QByteArray &log);

signals:
    void finished();

private:
    void sendRequest();
    void finish(const QString &error = QString());

    quint16 port;
    Request request;
    QTcpSocket socket;
    QTimer deadline;
    QElapsedTimer clock;
    QByteArray received;
    Reply answer;
    bool done = false;
};

#endif
