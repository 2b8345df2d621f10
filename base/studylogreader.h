#ifndef STUDYLOGREADER_H
#define STUDYLOGREADER_H

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTime>

// Reads a study log back into typed events, the way a researcher's analysis
// does. Every line it cannot read is reported with its line number; no input,
// however damaged, makes it fail in any other way.
class StudyLogReader
{
public:
    enum Kind {
        MapChosen,             // name
        MovementMethodChosen,  // number
        SelectionMethodChosen, // number
        ArenaStarted,
        RobotCreated,        // robots: the one name
        TargetGroupCreated,  // number: order; points: anchor first; value: events left
        TargetGroupAchieved, // position: anchor; number: order
        LeftMouseDown,       // position
        RightMouseDown,      // position
        LeftMouseRelease,    // position
        SelectionChanged,    // robots, in selection order; value: size
        RobotMoveCommand,    // robots: the one name; position: destination
        GroupMoveCommand,    // robots and points: each robot's destination
        SurveyAnswer,        // number: question; value: answer
        TutorialConcluded,
        TestSetUp,
        ArenaComplete,
        TestConcluded,
        SurveyConcluded,
    };

    struct Event
    {
        int line = 0; // 1-based line number in the log
        qint64 milliseconds = 0;
        Kind kind = ArenaStarted;
        QString text; // the event text as written
        QString name;
        int number = 0;
        int value = 0;
        QPointF position;
        QList<QPointF> points;
        QStringList robots;
    };

    struct Problem
    {
        int line = 0;
        QString text;
        QString reason;
    };

    static StudyLogReader read(const QString &log);
    // Reads one event text (without the time stamp); false if it is none of
    // the log's events.
    static bool readEventText(const QString &text, Event *event);

    QTime startTime() const { return start; }
    QList<Event> events() const { return eventList; }
    QList<Problem> problems() const { return problemList; }
    bool isClean() const { return start.isValid() && problemList.isEmpty(); }

private:
    QTime start;
    QList<Event> eventList;
    QList<Problem> problemList;
};

#endif
