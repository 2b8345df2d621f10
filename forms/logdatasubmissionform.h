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
// on a successful upload or when the participant declines; a failed upload
// keeps it open, says so, and offers to try again, since the log file on this
// computer is then the only copy of the participant's data.
class LogDataSubmissionForm : public QDialog
{
    Q_OBJECT

public:
    enum class Outcome {
        NotSent,  // nothing has arrived yet, or the window was closed without a choice
        Uploaded, // the server took the log (a 2xx answer)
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

    // Still changes after the window was closed by its title bar while a
    // transfer was running.
    Outcome outcome() const;

public slots:
    void dontSubmit();
    void submitData();

private:
    void transferFinished();
    void showFailure(const QString &reason);

    std::unique_ptr<Ui::LogDataSubmissionForm> ui;
    MyLogger *log;
    QUrl server;
    int transferTimeout = defaultTransferTimeout;
    Outcome result = Outcome::NotSent;
    QNetworkAccessManager network;
    QPointer<QNetworkReply> reply;
};

#endif
