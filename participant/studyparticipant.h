#ifndef STUDYPARTICIPANT_H
#define STUDYPARTICIPANT_H

#include "app/studyrun.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class ArenaScene;
class PlayStyle;
class QGraphicsView;
class QWidget;
class ScriptedParticipant;
class TutorialDialog;

// One participant going through a whole run of the study with the mouse:
// consent, the tutorial's pages, the test, the survey, the upload window and
// the closing message, each answered as it opens. The arenas run on their
// stepped clocks, and the run's log takes its times from the same steps, so
// a run of many minutes takes a few seconds. What it did and saw is kept for
// whoever checks the run afterwards.
class StudyParticipant : public QObject
{
    Q_OBJECT

public:
    // What it does with its log in the upload window: sends it to the study
    // server, or declines (after keeping the text shown).
    enum class Delivery { Upload, Decline };

    // A group the participant saw the arena remove as achieved, at the
    // stepped time of that step.
    struct Achievement
    {
        QString arena; // "tutorial-3", "tutorial-5", "tutorial-6" or "test"
        int index = 0; // in the order achieved within the arena
        QPointF anchor;
        qint64 ms = 0;
    };

    // The style is not owned; null plays exactly and at once. Answers are
    // the five survey answers, 1 to 7.
    StudyParticipant(PlayStyle *style, const QList<int> &answers, Delivery delivery);
    ~StudyParticipant() override;

    // Answers the windows of the run made with these settings; call before
    // the run is made. The run's log takes its times from the participant's
    // steps.
    void attach(StudyRun::Settings &settings);

    qint64 steppedTime() const { return steppedMs; }
    // Why the run got stuck; empty when it went through.
    QString failure() const { return failureReason; }
    // The log as the upload window showed it.
    QString shownLog() const { return logAsShown; }
    // Whether the study server confirmed that it stored exactly the log.
    bool uploaded() const { return uploadConfirmed; }
    // Why the last try to upload failed.
    QString uploadProblem() const { return lastUploadProblem; }
    int uploadTries() const { return uploadTryCount; }
    const QList<Achievement> &achievements() const { return achievementsSeen; }
    // The methods of the test's arena as the participant found them.
    int testSelectionMethod() const { return testSelection; }
    int testMovementMethod() const { return testMovement; }

private:
    void poll();
    bool fail(QWidget *window, const QString &why);
    // A participant for the arena the view shows, whose achievements are
    // recorded under the given name.
    std::unique_ptr<ScriptedParticipant> playIn(QGraphicsView *view, const QString &arena);
    // Time passing with no arena to step (the survey).
    void pause(int milliseconds);
    bool waitForArena(ScriptedParticipant &player, const std::function<bool()> &done);

    void consent(QWidget *window);
    void tutorial(QWidget *window);
    bool next(TutorialDialog *dialog, int expectedStep);
    bool completeTasks(TutorialDialog *dialog, const QString &arena);
    void test(QWidget *window);
    void survey(QWidget *window);
    void upload(QWidget *window);
    void closing(QWidget *window);

    PlayStyle *playStyle;
    QList<int> surveyAnswers;
    Delivery chosenDelivery;
    QTimer pollTimer;
    QPointer<QWidget> lastAnswered;
    int windowsAnswered = 0;
    bool busy = false;

    qint64 steppedMs = 0;
    QString failureReason;
    QString logAsShown;
    bool uploadConfirmed = false;
    QString lastUploadProblem;
    int uploadTryCount = 0;
    QList<Achievement> achievementsSeen;
    int testSelection = 0;
    int testMovement = 0;
};

#endif
