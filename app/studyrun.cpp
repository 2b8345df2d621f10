#include "studyrun.h"

#include "app/uninstallerlauncher.h"
#include "arena/studyconditions.h"
#include "base/mylogger.h"
#include "base/studylogevents.h"
#include "base/studyrandom.h"
#include "base/studysettings.h"
#include "forms/consentform.h"
#include "forms/groupmethodtester.h"
#include "forms/logdatasubmissionform.h"
#include "forms/surveyform.h"
#include "tutorial/tutorialdialog.h"

#include <QMessageBox>

StudyRun::StudyRun() : StudyRun(Settings()) {}

StudyRun::StudyRun(Settings runSettings) : settings(std::move(runSettings))
{
    if (!settings.launcher) {
        defaultLauncher = std::make_unique<UninstallerLauncher>();
        settings.launcher = defaultLauncher.get();
    }
}

StudyRun::~StudyRun() = default;

MyLogger *StudyRun::log() const
{
    return studyLog.get();
}

QString StudyRun::closingMessage()
{
    return QStringLiteral("Thank you very much for partcipating in this study.  If you have any "
                          "questions, feel free to email me at ") +
           StudySettings::contactAddress() +
           QStringLiteral(".  This concludes the study and you may remove the program from your "
                          "computer by running the uninstaller included.\n"
                          "(usually C:\\Program Files\\Veltrano\\Uninstall.exe)\n"
                          "Uninstall the program now?");
}

int StudyRun::exec()
{
    ConsentForm consent;
    if (consent.exec() != QDialog::Accepted)
        return 0;

    // One reading of the time of day both seeds the run and names the log's
    // start, so the header alone reproduces the run's draws.
    const QTime now = settings.clock();
    StudyRandom::seed(StudyConditions::seedOf(now));
    studyLog = std::make_unique<MyLogger>(QString(), now);
    if (settings.logTimeSource)
        studyLog->setTimeSource(settings.logTimeSource);

    const StudyConditions conditions = StudyConditions::draw();
    studyLog->logEvent(StudyLogEvents::mapChosen(conditions.mapName));
    studyLog->logEvent(StudyLogEvents::movementMethodChosen(int(conditions.movementMethod)));
    studyLog->logEvent(StudyLogEvents::selectionMethodChosen(int(conditions.selectionMethod)));

    TutorialDialog tutorial(studyLog.get(), conditions.selectionMethod, conditions.movementMethod);
    tutorial.exec();
    studyLog->logEvent(StudyLogEvents::tutorialConcluded());
    // Each window's part of the log is on the disk before the next window
    // opens, whatever happens to the machine later.
    studyLog->syncToDisk();

    GroupMethodTester tester(studyLog.get(), conditions.mapName, conditions.selectionMethod,
                             conditions.movementMethod);
    studyLog->logEvent(StudyLogEvents::testSetUp());
    tester.exec();
    studyLog->logEvent(StudyLogEvents::testConcluded());
    studyLog->syncToDisk();

    SurveyForm survey(studyLog.get());
    survey.exec();
    studyLog->logEvent(StudyLogEvents::surveyConcluded());
    studyLog->syncToDisk();

    LogDataSubmissionForm upload(studyLog.get(), nullptr, settings.uploadUrl);
    upload.exec();

    const int answer =
        QMessageBox::information(nullptr, QStringLiteral("Thank You!"), closingMessage(),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        settings.launcher->launch(UninstallerLauncher::commandLine());

    // The file is the participant's only copy until the server has the log,
    // or the participant saved it elsewhere; after a decline it goes once the
    // server has confirmed that it keeps nothing. The upload window does not
    // close while an exchange runs, so its outcome is final here.
    const LogDataSubmissionForm::Outcome outcome = upload.outcome();
    if (outcome == LogDataSubmissionForm::Outcome::Uploaded ||
        outcome == LogDataSubmissionForm::Outcome::Declined || !upload.savedFileName().isEmpty())
        studyLog->removeFile();
    return 0;
}
