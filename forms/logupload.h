#ifndef LOGUPLOAD_H
#define LOGUPLOAD_H

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>

#include <optional>

// The exchange with the study server that takes one participant's log: the
// upload of its bytes, and their withdrawal when the participant declines
// after the upload began. No window: whoever shows the exchange connects
// finished(), which reports every end once, with its reason in plain words.
//
// Each upload carries a withdrawal token that this object draws once, so that
// every try of the same log carries the same one; the study server keeps only
// the token's hash, and deletes the log it stored (or refuses it, should it
// arrive later) only for a request that names the log's SHA-256 and that
// token. An upload counts as delivered only on the server's receipt for
// exactly these bytes, a withdrawal only on its receipt for the withdrawal.
// Every exchange ends as a failure, whatever the server does, once its
// deadline has passed.
class LogUpload : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Delivered,             // the study server confirmed it stored exactly this log
        Failed,                // this try did not go through; send() may try again
        Withdrawn,             // the study server keeps nothing of it, or it never got any
        WithdrawalUnconfirmed, // no confirmation that the server deleted what it may have
    };
    Q_ENUM(Outcome)

    explicit LogUpload(const QUrl &server, QObject *parent = nullptr);
    ~LogUpload() override;

    static constexpr int defaultDeadline = 60000;
    static constexpr int defaultSilenceTimeout = 30000;

    // How long an exchange may take from its first byte sent to its last
    // byte received, and how long it may go without any progress, in
    // milliseconds.
    void setDeadline(int milliseconds);
    void setSilenceTimeout(int milliseconds);
    // For tests, which run a study server of their own over https: the only
    // authorities that may vouch for its certificate, in place of the
    // system's store, which the program itself always uses.
    void setCertificateAuthorities(const QList<QSslCertificate> &authorities);

    QUrl server() const;
    // Whether an upload or a withdrawal is on its way.
    bool isBusy() const;
    // Whether a withdrawal was asked for; send() does nothing after it.
    bool isWithdrawing() const;

    // The body of the upload and of the withdrawal, as sent.
    QByteArray uploadBody() const;
    QByteArray withdrawalBody() const;

    // Whether an answer is the study server's receipt for exactly these
    // bytes: a line "sha256: " and their SHA-256 in hexadecimal; and for
    // their withdrawal: a line "withdrawn: " and the same.
    static bool isReceiptFor(const QByteArray &answer, const QByteArray &log);
    static bool isWithdrawalReceiptFor(const QByteArray &answer, const QByteArray &log);

public slots:
    // Sends the log; again after a failed try (the bytes of the first try).
    void send(const QByteArray &log);
    // Makes sure the study server keeps nothing of the log: at once when no
    // try can have reached it, otherwise by asking it to delete the log, after
    // the upload on its way has ended. Again after an unconfirmed withdrawal.
    void withdraw();

signals:
    void finished(LogUpload::Outcome outcome, const QString &reason);

private:
    enum class Exchange { Upload, Withdrawal };

    void start(Exchange exchange);
    void exchangeFinished();
    void report(Outcome outcome, const QString &reason = QString());
    // Why an exchange that did not end in a receipt failed, in words for the
    // participant.
    QString reasonFor(QNetworkReply *reply, bool timedOut) const;
    // Whether a try that ended so may have put the log on the server: only
    // an exchange that never got to send a byte of it did not.
    static bool mayHaveReachedTheServer(QNetworkReply::NetworkError error);
    static bool isRedirectToHttps(const QUrl &sent, int status, const QUrl &target);

    QUrl endpoint;
    QByteArray token;
    QByteArray log;
    int deadline = defaultDeadline;
    int silenceTimeout = defaultSilenceTimeout;
    std::optional<QList<QSslCertificate>> authorities;
    bool reached = false;
    bool withdrawing = false;
    bool timedOut = false;
    Exchange running = Exchange::Upload;
    QTimer deadlineTimer;
    QNetworkAccessManager network;
    QPointer<QNetworkReply> reply;
};

#endif
