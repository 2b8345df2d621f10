#include "logdatasubmissionform.h"

#include "base/escapekeyguard.h"
#include "base/mylogger.h"
#include "base/studysettings.h"
#include "ui_logdatasubmissionform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QNetworkReply>
#include <QNetworkRequest>

LogDataSubmissionForm::LogDataSubmissionForm(MyLogger *log, QWidget *parent, const QUrl &server)
    : QDialog(parent), ui(std::make_unique<Ui::LogDataSubmissionForm>()), server(server)
{
    ui->setupUi(this);
    new EscapeKeyGuard(this);
    // What is shown is what is sent: the view only lets the participant
    // select and copy, which a log kept in memory alone may need.
    ui->textEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Plain, not setText: a log line that happens to look like markup must be
    // shown as the characters that will be sent.
    ui->textEdit->setPlainText(log->contents());
    connect(ui->pushButton, &QPushButton::clicked, this, &LogDataSubmissionForm::dontSubmit);
    connect(ui->pushButton_2, &QPushButton::clicked, this, &LogDataSubmissionForm::submitData);
    this->log = log;
}

LogDataSubmissionForm::~LogDataSubmissionForm()
{
    // The network manager goes down with this window; its abort must not call
    // back into a half-destroyed form.
    if (reply) {
        reply->disconnect(this);
        reply->abort();
    }
}

void LogDataSubmissionForm::setTransferTimeout(int milliseconds)
{
    transferTimeout = milliseconds;
}

LogDataSubmissionForm::Outcome LogDataSubmissionForm::outcome() const
{
    return result;
}

void LogDataSubmissionForm::dontSubmit()
{
    result = Outcome::Declined;
    // The participant has withdrawn: a transfer still running is not let finish.
    if (QNetworkReply *running = reply) {
        reply = nullptr;
        running->disconnect(this);
        running->abort();
        running->deleteLater();
    }
    close();
}

// Closing by the title bar (or anything else that rejects the window) while
// the log is on its way waits for the answer: the participant must not leave
// without knowing whether the study server has the log. The transfer ends
// within its timeout, and then the window closes by itself or says what
// went wrong.
void LogDataSubmissionForm::reject()
{
    if (!reply) {
        QDialog::reject();
        return;
    }
    showText(QStringLiteral("<b>Please wait:</b> the study log is still being sent.&nbsp; This "
                            "window closes by itself as soon as the study server has "
                            "confirmed that it has the log."));
}

bool LogDataSubmissionForm::isSending() const
{
    return reply != nullptr;
}

void LogDataSubmissionForm::submitData()
{
    if (reply)
        return;
    ui->pushButton_2->setEnabled(false);
    ui->pushButton_2->setText(QStringLiteral("Submitting..."));

    // The log's text, not the view's. Every character outside the unreserved
    // set is percent-encoded, "+" too, so that any form decoder gives back
    // exactly this text.
    sentLog = log->contents().toUtf8();
    const QByteArray body = QByteArrayLiteral("logdata=") + QUrl::toPercentEncoding(sentLog);

    QNetworkRequest request(server);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("User-Agent", "Veltrano");
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A redirected POST may be turned into a GET whose success stores nothing;
    // only the endpoint's own answer counts.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(transferTimeout);

    reply = network.post(request, body);
    connect(reply, &QNetworkReply::finished, this, &LogDataSubmissionForm::transferFinished);
}

void LogDataSubmissionForm::transferFinished()
{
    QNetworkReply *finished = reply;
    reply = nullptr;
    if (!finished)
        return;
    finished->deleteLater();
    if (result == Outcome::Declined)
        return;

    const QVariant statusAttribute = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const bool answered =
        finished->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    if (answered && isReceiptFor(finished->readAll(), sentLog)) {
        result = Outcome::Uploaded;
        close();
        return;
    }

    QString reason;
    if (answered) {
        // Something answered, but not the study server taking this log: a
        // network's login page, a parked domain, another site on the host.
        showFailure(QStringLiteral("the answer did not confirm that the study server stored "
                                   "the log"));
        return;
    }
    switch (finished->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        reason = QStringLiteral("the study server could not be reached");
        break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::ProxyTimeoutError:
        reason = QStringLiteral("the study server did not answer in time");
        break;
    default:
        if (status > 0)
            reason = QStringLiteral("the study server answered with error %1").arg(status);
        else
            reason = QStringLiteral("the connection to the study server broke off");
        break;
    }
    showFailure(reason);
}

bool LogDataSubmissionForm::isReceiptFor(const QByteArray &answer, const QByteArray &log)
{
    const QByteArray expected = QByteArrayLiteral("sha256: ") +
                                QCryptographicHash::hash(log, QCryptographicHash::Sha256).toHex();
    for (const QByteArray &line : answer.split('\n')) {
        if (line.trimmed() == expected)
            return true;
    }
    return false;
}

void LogDataSubmissionForm::showText(const QString &html)
{
    ui->textEdit_2->setHtml(
        QStringLiteral("<html><body style=\"font-size:8pt;\"><p style=\"margin:0px;\">%1</p>"
                       "</body></html>")
            .arg(html));
}

void LogDataSubmissionForm::showFailure(const QString &reason)
{
    const QString file = log->fileName();
    QString keep;
    if (!file.isEmpty()) {
        keep = QStringLiteral("Nothing is lost: the study log is saved on this computer as "
                              "<b>%1</b>.&nbsp; You can press \"Try again\", or send that file by "
                              "e-mail to %2.")
                   .arg(QDir::toNativeSeparators(file).toHtmlEscaped(),
                        StudySettings::contactAddress());
    } else {
        keep = QStringLiteral("The study log could not be saved on this computer: it is only in "
                              "this window, so please do not close it yet.&nbsp; You can press "
                              "\"Try again\", or copy the log shown below (click into it, press "
                              "Ctrl+A, then Ctrl+C) and send it by e-mail to %1.")
                   .arg(StudySettings::contactAddress());
    }
    // In the explanation's own place and size, so that it is read where the
    // participant was just told what the buttons do.
    showText(QStringLiteral("<b>The upload did not go through:</b> %1.&nbsp; %2")
                 .arg(reason.toHtmlEscaped(), keep));
    ui->pushButton_2->setText(QStringLiteral("Try again"));
    ui->pushButton_2->setEnabled(true);
}
