#include "logdatasubmissionform.h"

#include "base/mylogger.h"
#include "base/studysettings.h"
#include "ui_logdatasubmissionform.h"

#include <QDir>
#include <QNetworkReply>
#include <QNetworkRequest>

LogDataSubmissionForm::LogDataSubmissionForm(MyLogger *log, QWidget *parent, const QUrl &server)
    : QDialog(parent), ui(std::make_unique<Ui::LogDataSubmissionForm>()), server(server)
{
    ui->setupUi(this);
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
    if (reply)
        reply->abort();
    close();
}

void LogDataSubmissionForm::submitData()
{
    if (reply)
        return;
    ui->pushButton_2->setEnabled(false);
    ui->pushButton_2->setText(QStringLiteral("Submitting..."));

    // The file's text, not the view's: edits made in the view are not sent.
    // Every character outside the unreserved set is percent-encoded, "+" too,
    // so that any form decoder gives back exactly this text.
    const QByteArray body =
        QByteArrayLiteral("logdata=") + QUrl::toPercentEncoding(log->contents());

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
    if (finished->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        result = Outcome::Uploaded;
        close();
        return;
    }

    QString reason;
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
        keep = QStringLiteral("The study log could not be saved on this computer, so please do "
                              "not close this window yet.&nbsp; You can press \"Try again\", or "
                              "copy the log shown below and send it by e-mail to %1.")
                   .arg(StudySettings::contactAddress());
    }
    // In the explanation's own place and size, so that it is read where the
    // participant was just told what the buttons do.
    ui->textEdit_2->setHtml(
        QStringLiteral("<html><body style=\"font-size:8pt;\"><p style=\"margin:0px;\">"
                       "<b>The upload did not go through:</b> %1.&nbsp; %2</p></body></html>")
            .arg(reason.toHtmlEscaped(), keep));
    ui->pushButton_2->setText(QStringLiteral("Try again"));
    ui->pushButton_2->setEnabled(true);
}
