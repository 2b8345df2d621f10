#include "logupload.h"

#include <QCryptographicHash>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSslConfiguration>

namespace {

QByteArray sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

bool hasLine(const QByteArray &answer, const QByteArray &expected)
{
    for (const QByteArray &line : answer.split('\n')) {
        if (line.trimmed() == expected)
            return true;
    }
    return false;
}

} // namespace

LogUpload::LogUpload(const QUrl &server, QObject *parent) : QObject(parent), endpoint(server)
{
    // Drawn from the system's generator, not the run's: the run's draws
    // must stay those its seed gives.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    token = QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
    deadlineTimer.setSingleShot(true);
    connect(&deadlineTimer, &QTimer::timeout, this, [this] {
        if (!reply)
            return;
        timedOut = true;
        reply->abort();
    });
}

LogUpload::~LogUpload()
{
    // The network manager goes down with this object; its abort must not
    // call back into a half-destroyed one.
    if (reply) {
        reply->disconnect(this);
        reply->abort();
    }
}

void LogUpload::setDeadline(int milliseconds)
{
    deadline = milliseconds;
}

void LogUpload::setSilenceTimeout(int milliseconds)
{
    silenceTimeout = milliseconds;
}

void LogUpload::setCertificateAuthorities(const QList<QSslCertificate> &trusted)
{
    authorities = trusted;
}

QUrl LogUpload::server() const
{
    return endpoint;
}

bool LogUpload::isBusy() const
{
    return reply != nullptr;
}

bool LogUpload::isWithdrawing() const
{
    return withdrawing;
}

// Every character outside the unreserved set is percent-encoded, "+" too, so
// that any form decoder gives back exactly the log's text.
QByteArray LogUpload::uploadBody() const
{
    return QByteArrayLiteral("logdata=") + QByteArray(log).toPercentEncoding() +
           QByteArrayLiteral("&token=") + token;
}

QByteArray LogUpload::withdrawalBody() const
{
    return QByteArrayLiteral("withdraw=") + sha256Hex(log) + QByteArrayLiteral("&token=") + token;
}

void LogUpload::send(const QByteArray &bytes)
{
    if (reply || withdrawing)
        return;
    // A try again sends what the first try sent: the receipt and a
    // withdrawal name those bytes.
    if (log.isEmpty())
        log = bytes;
    start(Exchange::Upload);
}

void LogUpload::withdraw()
{
    if (withdrawing && reply)
        return;
    withdrawing = true;
    // The upload on its way ends first: a withdrawal that overtook it could
    // find nothing to delete, and the log would arrive after it.
    if (reply)
        return;
    if (!reached) {
        report(Outcome::Withdrawn);
        return;
    }
    start(Exchange::Withdrawal);
}

void LogUpload::start(Exchange exchange)
{
    const QByteArray body = exchange == Exchange::Upload ? uploadBody() : withdrawalBody();
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("User-Agent", "Veltrano");
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A redirected POST may be turned into a GET whose success stores nothing;
    // only the endpoint's own answer counts.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(silenceTimeout);
    if (authorities) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(*authorities);
        request.setSslConfiguration(tls);
    }

    running = exchange;
    timedOut = false;
    reply = network.post(request, body);
    connect(reply, &QNetworkReply::finished, this, &LogUpload::exchangeFinished);
    // From sending on, whatever the server does: a server that trickles its
    // answer a byte at a time never falls silent for long.
    deadlineTimer.start(deadline);
}

void LogUpload::exchangeFinished()
{
    QNetworkReply *finished = reply;
    reply = nullptr;
    if (!finished)
        return;
    deadlineTimer.stop();
    finished->deleteLater();

    const QVariant statusAttribute = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const bool answered =
        !timedOut && finished->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    const QByteArray answer = answered ? finished->readAll() : QByteArray();
    if (timedOut || mayHaveReachedTheServer(finished->error()))
        reached = true;

    if (running == Exchange::Withdrawal) {
        if (answered && isWithdrawalReceiptFor(answer, log))
            report(Outcome::Withdrawn);
        else if (answered)
            report(Outcome::WithdrawalUnconfirmed,
                   QStringLiteral("the answer did not confirm that the study server deleted "
                                  "the log"));
        else
            report(Outcome::WithdrawalUnconfirmed, reasonFor(finished, timedOut));
        return;
    }
    // Declined while the log was on its way: whatever the answer, the
    // server is asked to delete what it may have.
    if (withdrawing) {
        withdraw();
        return;
    }
    if (answered && isReceiptFor(answer, log)) {
        report(Outcome::Delivered);
        return;
    }
    if (answered) {
        // Something answered, but not the study server taking this log: a
        // network's login page, a parked domain, another site on the host.
        report(Outcome::Failed, QStringLiteral("the answer did not confirm that the study "
                                               "server stored the log"));
        return;
    }
    report(Outcome::Failed, reasonFor(finished, timedOut));
}

void LogUpload::report(Outcome outcome, const QString &reason)
{
    emit finished(outcome, reason);
}

QString LogUpload::reasonFor(QNetworkReply *finished, bool overDeadline) const
{
    if (overDeadline)
        return QStringLiteral("the study server did not answer in time");
    const QVariant statusAttribute = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    // The researcher has to build the program for https; the participant
    // only needs to know that it is not their connection's fault.
    if (isRedirectToHttps(endpoint, status,
                          finished->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl()))
        return QStringLiteral("the study server asked for a secure connection, which this copy "
                              "of the program is not set up to make");
    const QNetworkReply::NetworkError error = finished->error();
    switch (error) {
    // A certificate that has expired, names another host or is vouched for
    // by no authority this computer trusts: the log must not go there.
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("the study server's identity could not be checked");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("the study server could not be reached");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("the study server did not answer in time");
    default:
        break;
    }
    // Errors below 100 are the connection's; with a status the answer had
    // begun, and it is the answer that was cut short, not an error it named
    // (a body shorter than its Content-Length ends so).
    const bool connectionError =
        error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
    if (status > 0 && !connectionError && !(status >= 200 && status < 300))
        return QStringLiteral("the study server answered with error %1").arg(status);
    if (status > 0)
        return QStringLiteral("the connection broke off before the whole answer arrived");
    return QStringLiteral("the connection to the study server broke off");
}

bool LogUpload::mayHaveReachedTheServer(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return false;
    default:
        return true;
    }
}

bool LogUpload::isReceiptFor(const QByteArray &answer, const QByteArray &log)
{
    return hasLine(answer, QByteArrayLiteral("sha256: ") + sha256Hex(log));
}

bool LogUpload::isWithdrawalReceiptFor(const QByteArray &answer, const QByteArray &log)
{
    return hasLine(answer, QByteArrayLiteral("withdrawn: ") + sha256Hex(log));
}

bool LogUpload::isRedirectToHttps(const QUrl &sent, int status, const QUrl &target)
{
    const bool redirect =
        status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!redirect || sent.scheme() != QLatin1String("http"))
        return false;
    // A relative Location stays on http; the secure port may be named or not.
    const QUrl secure = sent.resolved(target);
    return secure.scheme() == QLatin1String("https") && secure.host() == sent.host() &&
           secure.path() == sent.path();
}
