#include "logdatasubmissionform.h"

#include "base/escapekeyguard.h"
#include "base/mylogger.h"
#include "base/studysettings.h"
#include "ui_logdatasubmissionform.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString sendingText =
    QStringLiteral("<b>Please wait:</b> the study log is still being sent.&nbsp; This window "
                   "closes by itself as soon as the study server has confirmed that it has the "
                   "log.");
const QString withdrawingText =
    QStringLiteral("<b>Please wait:</b> the study log was already on its way, so the study server "
                   "is being asked to delete it.&nbsp; This window says here when the study "
                   "server has confirmed that it keeps nothing of it.");

} // namespace

LogDataSubmissionForm::LogDataSubmissionForm(MyLogger *log, QWidget *parent, const QUrl &server)
    : QDialog(parent), ui(std::make_unique<Ui::LogDataSubmissionForm>()),
      exchange(new LogUpload(server, this))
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
    connect(exchange, &LogUpload::finished, this, &LogDataSubmissionForm::uploadFinished);
    this->log = log;
}

LogDataSubmissionForm::~LogDataSubmissionForm() = default;

LogUpload *LogDataSubmissionForm::upload() const
{
    return exchange;
}

LogDataSubmissionForm::Outcome LogDataSubmissionForm::outcome() const
{
    return result;
}

bool LogDataSubmissionForm::isSending() const
{
    return exchange->isBusy();
}

QString LogDataSubmissionForm::savedFileName() const
{
    return savedFile;
}

void LogDataSubmissionForm::dontSubmit()
{
    // The withdrawal is confirmed and shown; the button now only closes.
    if (result == Outcome::Declined) {
        close();
        return;
    }
    // A decline is final: nothing is sent after it.
    declined = true;
    ui->pushButton_2->setEnabled(false);
    ui->pushButton_2->setText(QStringLiteral("Submit data to study"));
    // Ends at once (and closes the window) when nothing can have reached
    // the study server.
    exchange->withdraw();
    if (result == Outcome::Declined)
        return;
    waitingForWithdrawal = true;
    ui->pushButton->setEnabled(false);
    showText(withdrawingText);
}

// Closing by the title bar (or anything else that rejects the window) while
// the log is on its way waits for the answer: the participant must not leave
// without knowing whether the study server has the log, or whether it deleted
// it. Every exchange ends by its deadline, and then the window closes by
// itself or says what happened. A log that lives only in this window is
// offered to be saved first.
void LogDataSubmissionForm::reject()
{
    if (exchange->isBusy()) {
        showText(exchange->isWithdrawing() ? withdrawingText : sendingText);
        return;
    }
    if (holdsTheOnlyCopy() && !offerToSave())
        return;
    QDialog::reject();
}

void LogDataSubmissionForm::submitData()
{
    if (exchange->isBusy() || declined)
        return;
    ui->pushButton_2->setEnabled(false);
    ui->pushButton_2->setText(QStringLiteral("Submitting..."));
    // The log's text, not the view's.
    exchange->send(log->contents().toUtf8());
}

void LogDataSubmissionForm::uploadFinished(LogUpload::Outcome outcome, const QString &reason)
{
    switch (outcome) {
    case LogUpload::Outcome::Delivered:
        result = Outcome::Uploaded;
        close();
        return;
    case LogUpload::Outcome::Failed:
        showFailure(reason);
        return;
    case LogUpload::Outcome::Withdrawn:
        result = Outcome::Declined;
        // Nothing had left this computer: the decline simply closes.
        if (!waitingForWithdrawal) {
            close();
            return;
        }
        showText(QStringLiteral("<b>Withdrawn:</b> the study server has confirmed that it "
                                "deleted the study log and keeps nothing of it.&nbsp; The log "
                                "is removed from this computer as well.&nbsp; You can close "
                                "this window now."));
        ui->pushButton->setText(QStringLiteral("Close"));
        ui->pushButton->setEnabled(true);
        return;
    case LogUpload::Outcome::WithdrawalUnconfirmed:
        result = Outcome::WithdrawalUnconfirmed;
        showUnconfirmedWithdrawal(reason);
        ui->pushButton->setEnabled(true);
        return;
    }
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

void LogDataSubmissionForm::showUnconfirmedWithdrawal(const QString &reason)
{
    const QString file = log->fileName();
    QString next;
    if (!file.isEmpty()) {
        next = QStringLiteral("The log stays on this computer as <b>%1</b>.&nbsp; Press \"Do NOT "
                              "submit data to study\" to ask again, or write to %2 to have the "
                              "study server's copy deleted.")
                   .arg(QDir::toNativeSeparators(file).toHtmlEscaped(),
                        StudySettings::contactAddress());
    } else {
        // Without a file, the log's first line names it for the researcher.
        next = QStringLiteral("Press \"Do NOT submit data to study\" to ask again, or write to "
                              "%1 to have the study server's copy deleted, naming the log's "
                              "first line, \"%2\".")
                   .arg(StudySettings::contactAddress(),
                        log->contents().section(QLatin1Char('\n'), 0, 0).toHtmlEscaped());
    }
    showText(QStringLiteral("<b>The withdrawal could not be confirmed:</b> %1.&nbsp; The study "
                            "server may still have the log.&nbsp; %2")
                 .arg(reason.toHtmlEscaped(), next));
}

bool LogDataSubmissionForm::holdsTheOnlyCopy() const
{
    return result == Outcome::NotSent && !declined && log->fileName().isEmpty() &&
           savedFile.isEmpty();
}

bool LogDataSubmissionForm::offerToSave()
{
    for (;;) {
        QMessageBox question(
            QMessageBox::Warning, QStringLiteral("Save the study log?"),
            QStringLiteral("The study log is only in this window: it could not be saved on this "
                           "computer, and the study server does not have it.\n\nIf you close "
                           "the window without saving the log, it is lost for good, with "
                           "everything recorded during this study."),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        question.button(QMessageBox::Save)->setText(QStringLiteral("Save the log..."));
        question.button(QMessageBox::Discard)->setText(QStringLiteral("Close without saving"));
        question.setDefaultButton(QMessageBox::Cancel);
        const int answer = question.exec();
        if (answer == QMessageBox::Discard)
            return true;
        if (answer != QMessageBox::Save)
            return false;

        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::homePath();
        QFileDialog dialog(this, QStringLiteral("Save the study log"), folder,
                           QStringLiteral("Text files (*.txt)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.selectFile(QStringLiteral("veltrano-log.txt"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            continue;
        const QString file = dialog.selectedFiles().constFirst();
        if (save(file)) {
            savedFile = file;
            return true;
        }
        QMessageBox::warning(this, QStringLiteral("Save the study log?"),
                             QStringLiteral("The study log could not be written to %1.  Please "
                                            "choose another place.")
                                 .arg(QDir::toNativeSeparators(file)));
    }
}

// Written as the log file is, with the system's line ends.
bool LogDataSubmissionForm::save(const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(log->contents().toUtf8());
    return file.commit();
}
