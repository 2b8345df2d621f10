#ifndef STUDYLOGEVENTS_H
#define STUDYLOGEVENTS_H

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// The study log's vocabulary: one writer per event, each giving the event's
// text (its line without the time stamp) exactly as the log holds it. The
// log's lines are the study's data, so their wording lives here once:
// StudyLogReader builds its patterns from the same wordings.
//
// Numbers are written as QString::arg(double) writes them: 'g' format with
// six significant digits, in exponent form below 0.0001 and from a million
// up (1e-05, 1.23457e+06), negative zero as 0.
namespace StudyLogEvents {

// Each event's wording; %1, %2, ... stand for its fields, in the order its
// writer below takes them. A list field is its entries' wordings, one after
// the other.
namespace Wording {
constexpr char Point[] = "(%1, %2)"; // x, y

constexpr char MapChosen[] = "Chose map type %1";
constexpr char MovementMethodChosen[] = "Chose movement method %1";
constexpr char SelectionMethodChosen[] = "Chose selection method %1";
constexpr char ArenaStarted[] = "ArenaScene Started";
constexpr char RobotCreated[] = "Created Robot Name %1";
// Order, the points (anchor first), the events left after this group.
constexpr char TargetGroupCreated[] = "New Target Group of order %1: %2%3 events left";
constexpr char TargetGroupPoint[] = "%1 ";
constexpr char TargetGroupAchieved[] = "Target with anchor at %1 and order %2 achieved.";
constexpr char LeftMouseDown[] = "Left Mouse Down at Position: %1";
constexpr char RightMouseDown[] = "Right Mouse Down at Position: %1";
constexpr char LeftMouseRelease[] = "Left Mouse Release at Position: %1";
// The robots, the number of items selected.
constexpr char SelectionChanged[] = "New Robot Selection: {%1} Size: %2";
constexpr char SelectionRobot[] = "%1 ";
constexpr char RobotMoveCommand[] = "Robot %1 ordered to move to %2";
constexpr char GroupMoveCommand[] = "Robot Group move command: %1";
constexpr char GroupMoveEntry[] = " %1 to %2, "; // robot, destination
constexpr char SurveyAnswer[] = "Survey: Question %1 answer: %2";
constexpr char TutorialConcluded[] = "Tutorial is concluded.";
constexpr char TestSetUp[] = "ArenaScene Setup, execing sim..";
constexpr char ArenaComplete[] = "Arena complete, Group Method Tester window closing.";
constexpr char TestConcluded[] = "Test is concluded.";
constexpr char SurveyConcluded[] = "Survey is concluded.";
} // namespace Wording

// A point as every event writes it: "(x, y)".
QString point(const QPointF &at);

// The run's conditions, as drawn from its seed.
QString mapChosen(const QString &mapName);
QString movementMethodChosen(int method);
QString selectionMethodChosen(int method);

// An arena's own events.
QString arenaStarted();
QString robotCreated(const QString &robot);
// The points are the anchor's and then its linked targets'.
QString targetGroupCreated(int order, const QList<QPointF> &points, int eventsLeft);
QString targetGroupAchieved(const QPointF &anchor, int order);
QString leftMouseDown(const QPointF &at);
QString rightMouseDown(const QPointF &at);
QString leftMouseRelease(const QPointF &at);
// The selected robots in their order of creation, and how many items the
// scene has selected (its robots are the only items that can be).
QString selectionChanged(const QStringList &robots, qsizetype size);
QString robotMoveCommand(const QString &robot, const QPointF &destination);
// Robot i goes to destination i.
QString groupMoveCommand(const QStringList &robots, const QList<QPointF> &destinations);

// The windows around the arenas.
QString tutorialConcluded();
QString testSetUp();
QString arenaComplete();
QString testConcluded();
QString surveyAnswer(int question, int answer);
QString surveyConcluded();

} // namespace StudyLogEvents

#endif
