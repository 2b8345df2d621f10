// Guards the study run driver: the consent gate, the log it creates and the
// conditions it draws and records, the survey and upload steps, the closing
// message with its uninstaller, and that the log file outlives a failed upload.
#include "app/studyrun.h"
#include "app/uninstallerlauncher.h"
#include "arena/arenamapitem.h"
#include "arena/arenascene.h"
#include "arena/studyconditions.h"
#include "base/mylogger.h"
#include "base/studyrandom.h"
#include "base/studysettings.h"
#include "forms/groupmethodtester.h"
#include "participant/scriptedparticipant.h"
#include "support/capturingserver.h"
#include "support/modalanswerer.h"
#include "support/studyserver.h"
#include "support/tempdiroverride.h"
#include "tutorial/tutorialdialog.h"
#include "tutorial/tutorialmultipleagentswidget.h"

#include <QAbstractButton>
#include <QDir>
#include <QGraphicsView>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

class RecordingLauncher : public UninstallerLauncher
{
public:
    void launch(const QString &commandLine) override { commands << commandLine; }
    QStringList commands;
};

QStringList logFilesIn(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("veltrano-log-*")}, QDir::Files);
}

// The survey's choice before each of its six presses (0: none).
const QList<int> surveyChoices = {0, 2, 0, 5, 7, 1};
const QStringList surveyLines = {
    "Survey: Question 0 answer: 0", "Survey: Question 1 answer: 2", "Survey: Question 2 answer: 2",
    "Survey: Question 3 answer: 5", "Survey: Question 4 answer: 7", "Survey: Question 5 answer: 1",
    "Survey is concluded.",
};

void answerSurvey(QWidget *survey)
{
    auto *button = survey->findChild<QPushButton *>(QStringLiteral("pushButton"));
    for (int choice : surveyChoices) {
        if (choice > 0)
            survey->findChild<QAbstractButton *>(QStringLiteral("Choice%1").arg(choice))->click();
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

// What the upload window showed, and what the log file held at that moment,
// read back as text and as the bytes on disk.
struct UploadWindow
{
    QString shown;
    QString file;
    QByteArray bytesOnDisk;
    QStringList filesInTemp;
};

// The log is written in text mode: on disk its lines end in the system's
// line end.
#ifdef Q_OS_WIN
const QByteArray lineEndOnDisk = "\r\n";
#else
const QByteArray lineEndOnDisk = "\n";
#endif

QString shownLog(QWidget *upload)
{
    return upload->findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText();
}

// The event texts of a log, without the header and the time stamps.
QStringList eventsOf(const QString &log)
{
    QStringList events;
    const QStringList lines = log.split('\n', Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i)
        events << lines[i].section(QStringLiteral(" : "), 1);
    return events;
}

// How the participant meets the windows after the consent form. Unless told
// otherwise: leaves the tutorial and the test at once, answers the survey,
// declines the upload and says no to the uninstaller.
struct Answers
{
    ModalAnswerer::Action tutorial = ModalAnswerer::closeWindow();
    ModalAnswerer::Action test = ModalAnswerer::closeWindow();
    ModalAnswerer::Action survey = answerSurvey;
    ModalAnswerer::Action upload = ModalAnswerer::clickButton(QStringLiteral("pushButton"));
    ModalAnswerer::Action closing = ModalAnswerer::clickMessageBoxButton(QMessageBox::No);
};

} // namespace

class TestStudyRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void refusingConsentEndsTheRunWithoutALog_data();
    void refusingConsentEndsTheRunWithoutALog();
    void consentingLogsTheHeaderAndTheThreeConditions();
    void tutorialFollowsTheDrawsWithTheRunsMethods();
    void testRunsBetweenTutorialAndSurveyWithTheRunsConditions_data();
    void testRunsBetweenTutorialAndSurveyWithTheRunsConditions();
    void headerTimeReproducesTheRunsDraws_data();
    void headerTimeReproducesTheRunsDraws();
    void everyConditionOccursWithItsShare();
    void closingMessageAsksToUninstall();
    void onlyYesStartsTheUninstaller_data();
    void onlyYesStartsTheUninstaller();
    void realLauncherStartsTheFixedPathQuietly();
    void defaultSettingsAreTheParticipantsProgram();

    void surveyAnswersAndItsEndAreLoggedBeforeTheUpload();
    void logFileIsRemovedOnlyWhenUploadedOrDeclined_data();
    void logFileIsRemovedOnlyWhenUploadedOrDeclined();
    void runWithoutATemporaryDirectoryUploadsTheWholeLog();

private:
    // Runs the study with consent given and every later window answered as
    // told; records what the upload window showed.
    void runWithConsent(StudyRun &run, const Answers &answers = Answers(),
                        UploadWindow *window = nullptr);

    // The system's temporary directory for every run: a user folder whose
    // name is not ASCII, as on Windows for a user such as this one.
    QTemporaryDir tempRoot;
    QDir tempDir;
    std::unique_ptr<TempDirOverride> tempOverride;
};

void TestStudyRun::initTestCase()
{
    QVERIFY(tempRoot.isValid());
    tempDir.setPath(tempRoot.filePath(QStringLiteral("Users/Zo\u00EB/AppData/Local/Temp")));
    QVERIFY(tempDir.mkpath(QStringLiteral(".")));
    tempOverride = std::make_unique<TempDirOverride>(tempDir.path());
}

void TestStudyRun::cleanup()
{
    for (const QString &name : logFilesIn(tempDir.path()))
        QFile::remove(tempDir.filePath(name));
}

void TestStudyRun::runWithConsent(StudyRun &run, const Answers &answers, UploadWindow *window)
{
    UploadWindow seen;
    ModalAnswerer answerer;
    answerer.expect(QStringLiteral("ConsentForm"),
                    ModalAnswerer::clickButton(QStringLiteral("YesIncludeButton")));
    answerer.expect(QStringLiteral("TutorialDialog"), answers.tutorial);
    answerer.expect(QStringLiteral("GroupMethodTester"), answers.test);
    answerer.expect(QStringLiteral("SurveyForm"), answers.survey);
    answerer.expect(QStringLiteral("LogDataSubmissionForm"), [&](QWidget *upload) {
        seen.shown = shownLog(upload);
        seen.filesInTemp = logFilesIn(tempDir.path());
        if (run.log()) {
            QFile file(run.log()->fileName());
            if (file.open(QIODevice::ReadOnly | QIODevice::Text))
                seen.file = QString::fromUtf8(file.readAll());
            file.close();
            if (file.open(QIODevice::ReadOnly))
                seen.bytesOnDisk = file.readAll();
        }
        answers.upload(upload);
    });
    answerer.expect(QStringLiteral("QMessageBox"), answers.closing);
    QCOMPARE(run.exec(), 0);
    QCOMPARE(answerer.pending(), 0);
    if (window)
        *window = seen;
}

void TestStudyRun::refusingConsentEndsTheRunWithoutALog_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("refusal button") << false;
    QTest::newRow("title-bar close") << true;
}

void TestStudyRun::refusingConsentEndsTheRunWithoutALog()
{
    QFETCH(bool, closeWindow);
    RecordingLauncher launcher;
    StudyRun::Settings settings;
    settings.launcher = &launcher;
    StudyRun run(settings);
    ModalAnswerer answerer;
    answerer.expect(QStringLiteral("ConsentForm"),
                    closeWindow ? ModalAnswerer::closeWindow()
                                : ModalAnswerer::clickButton(QStringLiteral("NoQuitButton")));
    // Anything shown after the consent form would be met here and fail the test.
    answerer.expect(QStringLiteral("QWidget"), ModalAnswerer::closeWindow());
    QCOMPARE(run.exec(), 0);
    QCOMPARE(answerer.seen(), QStringList{QStringLiteral("ConsentForm")});
    QVERIFY(run.log() == nullptr);
    QVERIFY(logFilesIn(tempDir.path()).isEmpty());
    QVERIFY(launcher.commands.isEmpty());
}

void TestStudyRun::consentingLogsTheHeaderAndTheThreeConditions()
{
    RecordingLauncher launcher;
    StudyRun::Settings settings;
    settings.launcher = &launcher;
    settings.clock = [] { return QTime(13, 4, 5, 67); };
    StudyRun run(settings);
    UploadWindow window;
    runWithConsent(run, Answers(), &window);

    QVERIFY(run.log());
    const QStringList lines = window.shown.split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 4);
    QCOMPARE(lines[0], QStringLiteral("Started at 13:04:05.067"));
    const QStringList patterns = {
        QStringLiteral("^\\d+ : Chose map type (simple|cavesq|rooms)\\.png$"),
        QStringLiteral("^\\d+ : Chose movement method [12]$"),
        QStringLiteral("^\\d+ : Chose selection method [12]$"),
    };
    for (int i = 0; i < patterns.size(); ++i)
        QVERIFY2(QRegularExpression(patterns[i]).match(lines[i + 1]).hasMatch(),
                 qPrintable(lines[i + 1]));
    QCOMPARE(window.filesInTemp.size(), 1);
}

// The tutorial comes right after the draws, teaches the drawn methods (the
// selection method first, as the dialog takes them) and is followed by the
// driver's line however the participant left it.
void TestStudyRun::tutorialFollowsTheDrawsWithTheRunsMethods()
{
    // A time of day whose draws tell the two methods apart.
    QTime timeOfDay(10, 0);
    StudyConditions drawn;
    do {
        timeOfDay = timeOfDay.addMSecs(1);
        StudyRandom::seed(quint32(QTime(0, 0).msecsTo(timeOfDay)));
        drawn = StudyConditions::draw();
    } while (int(drawn.selectionMethod) == int(drawn.movementMethod));

    RecordingLauncher launcher;
    StudyRun::Settings settings;
    settings.launcher = &launcher;
    settings.clock = [timeOfDay] { return timeOfDay; };
    StudyRun run(settings);
    SelectionMethod pageSelection = SelectionMethod::Off;
    MovementMethod pageMovement = MovementMethod::Off;
    int logLinesBeforeTutorial = 0;
    Answers answers;
    answers.tutorial = [&](QWidget *window) {
        logLinesBeforeTutorial = run.log()->contents().count('\n');
        auto *tutorial = qobject_cast<TutorialDialog *>(window);
        for (int step = 1; step < 4; ++step)
            tutorial->nextTutorialStep();
        auto *page = qobject_cast<TutorialMultipleAgentsWidget *>(tutorial->currentPage());
        if (page) {
            pageSelection = page->selectionMethod();
            pageMovement = page->movementMethod();
        }
        window->close();
    };
    answers.survey = ModalAnswerer::closeWindow();
    UploadWindow window;
    runWithConsent(run, answers, &window);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(pageSelection, drawn.selectionMethod);
    QCOMPARE(pageMovement, drawn.movementMethod);
    const QStringList lines = window.shown.split('\n', Qt::SkipEmptyParts);
    // The introduction's pictures are logged as the dialog is built, before
    // it shows: three arenas and their five robots.
    QCOMPARE(logLinesBeforeTutorial, 1 + 3 + 8);
    QCOMPARE(lines[3].section(" : ", 1),
             QString("Chose selection method %1").arg(int(drawn.selectionMethod)));
    QCOMPARE(lines[4].section(" : ", 1), QStringLiteral("ArenaScene Started"));
    QCOMPARE(lines.filter(QStringLiteral("Tutorial is concluded.")).size(), 1);
    QCOMPARE(lines.last().section(" : ", 1), QStringLiteral("Survey is concluded."));
}

void TestStudyRun::testRunsBetweenTutorialAndSurveyWithTheRunsConditions_data()
{
    QTest::addColumn<QTime>("timeOfDay");
    QTest::addColumn<bool>("complete");
    QTest::newRow("closed by its title-bar button") << QTime(11, 22, 33, 444) << false;
    QTest::newRow("completed with the mouse") << QTime(16, 5, 9, 21) << true;
}

// The test window comes between the tutorial and the survey, with the run's
// map and methods; the driver's lines frame it whether the participant
// leaves it or it closes itself after the last group.
void TestStudyRun::testRunsBetweenTutorialAndSurveyWithTheRunsConditions()
{
    QFETCH(QTime, timeOfDay);
    QFETCH(bool, complete);
    StudyRandom::seed(quint32(QTime(0, 0).msecsTo(timeOfDay)));
    const StudyConditions drawn = StudyConditions::draw();

    RecordingLauncher launcher;
    StudyRun::Settings settings;
    settings.launcher = &launcher;
    settings.clock = [timeOfDay] { return timeOfDay; };
    StudyRun run(settings);
    bool sameConditions = false;
    QString counter;
    bool completed = false;
    QString failure;
    Answers answers;
    answers.test = [&](QWidget *window) {
        auto *tester = qobject_cast<GroupMethodTester *>(window);
        ArenaScene *arena = tester->arena();
        sameConditions = arena->selectionMethod() == drawn.selectionMethod &&
                         arena->movementMethod() == drawn.movementMethod &&
                         arena->mapItem()->pixmap().toImage() ==
                             ArenaMapItem::loadPicture(drawn.mapName).toImage();
        counter = tester->findChild<QLabel *>(QStringLiteral("eventsLeftNumber"))->text();
        if (!complete) {
            window->close();
            return;
        }
        ScriptedParticipant participant(
            tester->findChild<QGraphicsView *>(QStringLiteral("arenaView")));
        completed = participant.achieveAll();
        failure = participant.failure();
    };
    answers.survey = ModalAnswerer::closeWindow();
    UploadWindow window;
    runWithConsent(run, answers, &window);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(sameConditions);
    QCOMPARE(counter, QStringLiteral("8"));

    const QStringList events = eventsOf(window.shown);
    QStringList test = events.mid(events.indexOf(QStringLiteral("Tutorial is concluded.")) + 1);
    QCOMPARE(test.mid(0, 5),
             (QStringList{"ArenaScene Started", "Created Robot Name 0", "Created Robot Name 1",
                          "Created Robot Name 2", "Created Robot Name 3"}));
    for (int i = 0; i < 3; ++i)
        QVERIFY2(QRegularExpression(QStringLiteral("^New Target Group of order [1-4]: .* %1 "
                                                   "events left$")
                                        .arg(9 - i))
                     .match(test[5 + i])
                     .hasMatch(),
                 qPrintable(test[5 + i]));
    QCOMPARE(test[8], QStringLiteral("ArenaScene Setup, execing sim.."));
    QCOMPARE(test.last(), QStringLiteral("Survey is concluded."));
    QCOMPARE(test[test.size() - 2], QStringLiteral("Test is concluded."));
    const QString closing = QStringLiteral("Arena complete, Group Method Tester window closing.");
    if (complete) {
        QVERIFY2(completed, qPrintable(failure));
        QCOMPARE(test[test.size() - 3], closing);
        QCOMPARE(test.filter(QRegularExpression(" achieved\\.$")).size(), 10);
    } else {
        QCOMPARE(test.size(), 11);
    }
    QCOMPARE(test.count(closing), complete ? 1 : 0);
}

void TestStudyRun::headerTimeReproducesTheRunsDraws_data()
{
    QTest::addColumn<QTime>("timeOfDay");
    QTest::newRow("midnight") << QTime(0, 0, 0, 0);
    QTest::newRow("morning") << QTime(9, 41, 7, 311);
    QTest::newRow("last millisecond of the day") << QTime(23, 59, 59, 999);
}

// A researcher holding only a log can seed the generator from its header and
// get the same conditions that the log names.
void TestStudyRun::headerTimeReproducesTheRunsDraws()
{
    QFETCH(QTime, timeOfDay);
    RecordingLauncher launcher;
    StudyRun::Settings settings;
    settings.launcher = &launcher;
    settings.clock = [timeOfDay] { return timeOfDay; };
    StudyRun run(settings);
    UploadWindow window;
    runWithConsent(run, Answers(), &window);

    const QStringList lines = window.shown.split('\n', Qt::SkipEmptyParts);
    const QTime header =
        QTime::fromString(lines[0].mid(QStringLiteral("Started at ").size()), "hh:mm:ss.zzz");
    QVERIFY(header.isValid());
    StudyRandom::seed(quint32(QTime(0, 0).msecsTo(header)));
    const StudyConditions c = StudyConditions::draw();
    QCOMPARE(lines[1].section(" : ", 1), "Chose map type " + c.mapName);
    QCOMPARE(lines[2].section(" : ", 1),
             QString("Chose movement method %1").arg(int(c.movementMethod)));
    QCOMPARE(lines[3].section(" : ", 1),
             QString("Chose selection method %1").arg(int(c.selectionMethod)));
}

void TestStudyRun::everyConditionOccursWithItsShare()
{
    QMap<QString, int> maps;
    QMap<int, int> movement, selection;
    const int runs = 30000;
    // Seeds spread over the whole day, as participants start at any time.
    for (int i = 0; i < runs; ++i) {
        StudyRandom::seed(quint32(qint64(i) * 86399999 / (runs - 1)));
        const StudyConditions c = StudyConditions::draw();
        ++maps[c.mapName];
        ++movement[int(c.movementMethod)];
        ++selection[int(c.selectionMethod)];
    }
    QCOMPARE(maps.keys(), (QStringList{"cavesq.png", "rooms.png", "simple.png"}));
    QCOMPARE(movement.keys(), (QList<int>{1, 2}));
    QCOMPARE(selection.keys(), (QList<int>{1, 2}));
    for (int count : maps)
        QVERIFY2(qAbs(count - runs / 3) < runs / 30, qPrintable(QString::number(count)));
    for (int count : movement)
        QVERIFY2(qAbs(count - runs / 2) < runs / 30, qPrintable(QString::number(count)));
    for (int count : selection)
        QVERIFY2(qAbs(count - runs / 2) < runs / 30, qPrintable(QString::number(count)));
}

void TestStudyRun::closingMessageAsksToUninstall()
{
    RecordingLauncher launcher;
    StudyRun::Settings settings;
    settings.launcher = &launcher;
    StudyRun run(settings);
    QString title, text;
    QMessageBox::StandardButtons buttons;
    QAbstractButton *defaultButton = nullptr, *yesButton = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Answers answers;
    answers.closing = [&](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        title = box->windowTitle();
        text = box->text();
        buttons = box->standardButtons();
        defaultButton = box->defaultButton();
        yesButton = box->button(QMessageBox::Yes);
        icon = box->icon();
        box->button(QMessageBox::No)->click();
    };
    runWithConsent(run, answers);
    QCOMPARE(title, QStringLiteral("Thank You!"));
    // The address is the one this build was configured with: the study's
    // own build is tested as it ships.
    QCOMPARE(text, QStringLiteral(
                       "Thank you very much for partcipating in this study.  If you have any "
                       "questions, feel free to email me at %1.  This concludes "
                       "the study and you may remove the program from your computer by running "
                       "the uninstaller included.\n(usually C:\\Program "
                       "Files\\Veltrano\\Uninstall.exe)\nUninstall the program now?")
                       .arg(StudySettings::contactAddress()));
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(int(buttons), 0x14000);
    QVERIFY(defaultButton && defaultButton == yesButton);
    QCOMPARE(icon, QMessageBox::Information);
}

void TestStudyRun::onlyYesStartsTheUninstaller_data()
{
    QTest::addColumn<int>("answer"); // a standard button, or 0 to close the box
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("yes") << int(QMessageBox::Yes)
                         << QStringList{"\"C:\\Program Files\\Veltrano\\Uninstall.exe\""};
    QTest::newRow("no") << int(QMessageBox::No) << QStringList();
    QTest::newRow("dismissed") << 0 << QStringList();
}

void TestStudyRun::onlyYesStartsTheUninstaller()
{
    QFETCH(int, answer);
    QFETCH(QStringList, commands);
    RecordingLauncher launcher;
    StudyRun::Settings settings;
    settings.launcher = &launcher;
    StudyRun run(settings);
    Answers answers;
    answers.closing =
        answer ? ModalAnswerer::clickMessageBoxButton(answer) : ModalAnswerer::closeWindow();
    runWithConsent(run, answers);
    QCOMPARE(launcher.commands, commands);
}

// Where there is no uninstaller, starting it fails without a word and the
// program goes on.
void TestStudyRun::realLauncherStartsTheFixedPathQuietly()
{
    UninstallerLauncher launcher;
    launcher.launch(UninstallerLauncher::commandLine());
    QCOMPARE(QProcess::splitCommand(UninstallerLauncher::commandLine()),
             QStringList{"C:\\Program Files\\Veltrano\\Uninstall.exe"});
}

// A run made without settings is the participant's: the time of day, the real
// uninstaller, the study server the program was built for and the log's own
// times.
void TestStudyRun::defaultSettingsAreTheParticipantsProgram()
{
    const StudyRun::Settings settings;
    const QTime before = QTime::currentTime();
    const QTime read = settings.clock();
    const QTime after = QTime::currentTime();
    // Around midnight the readings wrap; only a reading between the two
    // others is asked for.
    if (before <= after)
        QVERIFY(before <= read && read <= after);
    QVERIFY(settings.launcher == nullptr);
    QCOMPARE(settings.uploadUrl, StudySettings::uploadUrl());
    QVERIFY(!settings.logTimeSource);
}

// The upload window shows the whole log as it is on disk, ending with the
// survey's answers and the driver's line after them.
void TestStudyRun::surveyAnswersAndItsEndAreLoggedBeforeTheUpload()
{
    RecordingLauncher launcher;
    StudyRun::Settings settings;
    settings.launcher = &launcher;
    StudyRun run(settings);
    UploadWindow window;
    runWithConsent(run, Answers(), &window);
    QCOMPARE(window.shown, window.file);
    const QStringList events = eventsOf(window.shown);
    QVERIFY(events.size() >= surveyLines.size());
    QCOMPARE(events.mid(events.size() - surveyLines.size()), surveyLines);
}

void TestStudyRun::logFileIsRemovedOnlyWhenUploadedOrDeclined_data()
{
    QTest::addColumn<QString>("upload");
    QTest::addColumn<bool>("kept");
    QTest::newRow("declined") << "decline" << false;
    QTest::newRow("uploaded to the study server") << "upload" << false;
    QTest::newRow("upload failed, window closed") << "fail and close" << true;
    QTest::newRow("upload failed, then declined") << "fail and decline" << false;
    QTest::newRow("window closed without a choice") << "close" << true;
    QTest::newRow("declined while sending, the server confirms it keeps nothing")
        << "withdraw" << false;
    QTest::newRow("declined while sending, no confirmation") << "withdraw unconfirmed" << true;
}

void TestStudyRun::logFileIsRemovedOnlyWhenUploadedOrDeclined()
{
    QFETCH(QString, upload);
    QFETCH(bool, kept);
    RecordingLauncher launcher;
    StudyRun::Settings settings;
    settings.launcher = &launcher;

    StudyServer server;
    CapturingServer closed;
    CapturingServer late;
    if (upload == QLatin1String("upload")) {
        QVERIFY2(server.start(), qPrintable(server.output()));
        settings.uploadUrl = server.uploadUrl();
    } else if (upload.startsWith(QLatin1String("withdraw"))) {
        // Answers the upload only after the participant declined.
        QVERIFY(late.listen());
        late.setBehaviour(CapturingServer::Behaviour::NeverAnswer);
        settings.uploadUrl = late.url();
    } else {
        // A port that refuses: nothing listens there any more.
        QVERIFY(closed.listen());
        settings.uploadUrl = closed.url();
        closed.close();
    }
    StudyRun run(settings);

    bool failureShown = false;
    QString failureText;
    ModalAnswerer::Action answer = ModalAnswerer::closeWindow();
    if (upload == QLatin1String("decline")) {
        answer = ModalAnswerer::clickButton(QStringLiteral("Do NOT submit data to study"));
    } else if (upload == QLatin1String("upload")) {
        answer = ModalAnswerer::clickButton(QStringLiteral("Submit data to study"));
    } else if (upload.startsWith(QLatin1String("withdraw"))) {
        const bool confirmed = upload == QLatin1String("withdraw");
        answer = [&late, &failureShown, confirmed](QWidget *window) {
            auto *decline = window->findChild<QPushButton *>(QStringLiteral("pushButton"));
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pushButton_2")),
                              Qt::LeftButton);
            late.waitForRequests(1);
            QTest::mouseClick(decline, Qt::LeftButton);
            late.answerWithReceipt();
            late.answerWaiting();
            if (!confirmed)
                late.answerWith(403, "no\n");
            // The window's word on the withdrawal, confirmed or not.
            failureShown = QTest::qWaitFor([decline] { return decline->isEnabled(); }, 10000);
            window->close();
        };
    } else if (upload.startsWith(QLatin1String("fail"))) {
        const bool decline = upload.endsWith(QLatin1String("decline"));
        answer = [&failureShown, &failureText, decline](QWidget *window) {
            auto *submit = window->findChild<QPushButton *>(QStringLiteral("pushButton_2"));
            QTest::mouseClick(submit, Qt::LeftButton);
            failureShown = QTest::qWaitFor(
                [submit] { return submit->text() == QLatin1String("Try again"); }, 10000);
            failureText =
                window->findChild<QTextEdit *>(QStringLiteral("textEdit_2"))->toPlainText();
            if (decline)
                QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pushButton")),
                                  Qt::LeftButton);
            else
                window->close();
        };
    }
    Answers answers;
    answers.upload = answer;
    UploadWindow window;
    runWithConsent(run, answers, &window);

    if (upload.startsWith(QLatin1String("withdraw")))
        QVERIFY(failureShown);
    QCOMPARE(window.filesInTemp.size(), 1);
    QCOMPARE(window.bytesOnDisk, window.shown.toUtf8().replace("\n", lineEndOnDisk));
    if (upload.startsWith(QLatin1String("fail"))) {
        QVERIFY(failureShown);
        // The participant is told where the file is, in the system's own
        // spelling of the path.
        const QString path = QDir::toNativeSeparators(tempDir.filePath(window.filesInTemp[0]));
        QVERIFY2(failureText.contains(path), qPrintable(failureText));
    }
    const QStringList files = logFilesIn(tempDir.path());
    QCOMPARE(files.size(), kept ? 1 : 0);
    if (kept) {
        // Nothing is written after the upload window: the kept file is the
        // log the participant saw.
        QFile file(tempDir.filePath(files[0]));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QCOMPARE(QString::fromUtf8(file.readAll()), window.shown);
    }
    if (upload == QLatin1String("upload")) {
        bool ok = false;
        const QList<StudyServer::StoredLog> stored = server.storedLogs(&ok);
        QVERIFY(ok);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].text, window.shown.toUtf8());
    }
}

// The log file cannot be created: the run goes on, and the upload carries
// every line of it to the study server.
void TestStudyRun::runWithoutATemporaryDirectoryUploadsTheWholeLog()
{
    StudyServer server;
    QVERIFY2(server.start(), qPrintable(server.output()));
    RecordingLauncher launcher;
    StudyRun::Settings settings;
    settings.launcher = &launcher;
    settings.uploadUrl = server.uploadUrl();
    StudyRun run(settings);
    Answers answers;
    answers.upload = ModalAnswerer::clickButton(QStringLiteral("Submit data to study"));
    UploadWindow window;
    {
        TempDirOverride missing(QStringLiteral("/nonexistent/veltrano-test-dir"));
        runWithConsent(run, answers, &window);
    }

    QCOMPARE(run.log()->fileName(), QString());
    const QStringList events = eventsOf(window.shown);
    QVERIFY(window.shown.startsWith(QLatin1String("Started at ")));
    QVERIFY(events.first().startsWith(QLatin1String("Chose map type ")));
    QVERIFY(events.contains(QStringLiteral("ArenaScene Setup, execing sim..")));
    QCOMPARE(events.mid(events.size() - surveyLines.size()), surveyLines);
    bool ok = false;
    const QList<StudyServer::StoredLog> stored = server.storedLogs(&ok);
    QVERIFY(ok);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].text, window.shown.toUtf8());
}

QTEST_MAIN(TestStudyRun)
#include "tst_studyrun.moc"
