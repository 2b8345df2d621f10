#ifndef LOGDATASUBMISSIONFORM_H
#define LOGDATASUBMISSIONFORM_H

#include "base/studysettings.h"

#include <QDialog>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace Ui {
class LogDataSubmissionForm;
}
class MyLogger;
class QNetworkReply;

// The last window of a run: the whole study log, shown to the participant, and
// sent to the study server only if the participant agrees. The window closes
// when the study server has confirmed, by the SHA-256 of the log in its
// receipt, that it stored exactly this log, or when the participant declines.
// It stays while a transfer runs, and a failed upload keeps it open, says so,
// and offers to try again, since the log file on this computer is then the
// only copy of the participant's data.
class LogDataSubmissionForm : public QDialog
{
    Q_OBJECT

public:
    enum class Outcome {
        NotSent,  // nothing has arrived yet, or the window was closed without a choice
        Uploaded, // the study server confirmed it stored exactly this log
        Declined, // the participant chose not to take part
    };

    // The server defaults to the study server the program was built for.
    explicit LogDataSubmissionForm(MyLogger *log, QWidget *parent = nullptr,
                                   const QUrl &server = StudySettings::uploadUrl());
    ~LogDataSubmissionForm() override;

    static constexpr int defaultTransferTimeout = 30000;

    // How long a transfer may go without any progress before it counts as
    // failed, in milliseconds.
    void setTransferTimeout(int milliseconds);

    Outcome outcome() const;
    bool isSending() const;

    // Whether an answer is the study server's receipt for exactly these bytes:
    // a line "sha256: " and their SHA-256 in hexadecimal.
    static bool isReceiptFor(const QByteArray &answer, const QByteArray &log);

public slots:
    void dontSubmit();
    void submitData();
    void reject() override;

private:
    void transferFinished();
    void showFailure(const QString &reason);
    // Replaces the explanation above the log.
    void showText(const QString &html);

    std::unique_ptr<Ui::LogDataSubmissionForm> ui;
    MyLogger *log;
    QUrl server;
    int transferTimeout = defaultTransferTimeout;
    Outcome result = Outcome::NotSent;
    QByteArray sentLog;
    QNetworkAccessManager network;
    QPointer<QNetworkReply> reply;
};

#endif
