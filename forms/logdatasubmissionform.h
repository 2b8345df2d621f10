#ifndef LOGDATASUBMISSIONFORM_H
#define LOGDATASUBMISSIONFORM_H

#include "base/studysettings.h"
#include "forms/logupload.h"

#include <QDialog>
#include <QUrl>

#include <memory>

namespace Ui {
class LogDataSubmissionForm;
}
class MyLogger;

// The last window of a run: the whole study log, shown to the participant, and
// sent to the study server only if the participant agrees. The exchange with
// the server is the LogUpload's; the window shows what happens. It closes when
// the study server has confirmed that it stored exactly this log, or at once
// when the participant declines before anything was sent. A decline after
// sending began waits for the server to confirm that it keeps nothing, and
// says whether it did. A failed upload keeps the window open, says so, and
// offers to try again, since the log on this computer is then the only copy
// of the participant's data; a log that lives only in this window is not
// closed away without the offer to save it.
class LogDataSubmissionForm : public QDialog
{
    Q_OBJECT

public:
    enum class Outcome {
        NotSent,  // nothing has arrived yet, or the window was closed without a choice
        Uploaded, // the study server confirmed it stored exactly this log
        Declined, // the participant chose not to take part, and the server keeps nothing
        // The participant declined after the log was sent, and the server did
        // not confirm that it deleted it.
        WithdrawalUnconfirmed,
    };

    // The server defaults to the study server the program was built for.
    explicit LogDataSubmissionForm(MyLogger *log, QWidget *parent = nullptr,
                                   const QUrl &server = StudySettings::uploadUrl());
    ~LogDataSubmissionForm() override;

    // The exchange with the study server, for tests to set its deadlines and
    // the authorities they trust.
    LogUpload *upload() const;

    Outcome outcome() const;
    bool isSending() const;
    // Where the participant saved a log that lived only in this window.
    QString savedFileName() const;

public slots:
    void dontSubmit();
    void submitData();
    void reject() override;

private:
    void uploadFinished(LogUpload::Outcome outcome, const QString &reason);
    void showFailure(const QString &reason);
    void showUnconfirmedWithdrawal(const QString &reason);
    // Replaces the explanation above the log.
    void showText(const QString &html);
    // Whether the only copy of the log would go with this window.
    bool holdsTheOnlyCopy() const;
    // Offers to save a log that lives only in this window; whether the
    // window may close.
    bool offerToSave();
    bool save(const QString &fileName);

    std::unique_ptr<Ui::LogDataSubmissionForm> ui;
    MyLogger *log;
    LogUpload *exchange;
    Outcome result = Outcome::NotSent;
    bool declined = false;
    // The participant declined after the log was sent, and the study server
    // was asked to delete it.
    bool waitingForWithdrawal = false;
    QString savedFile;
};

#endif
