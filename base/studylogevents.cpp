/*
 * Fills each wording of studylogevents.h with an event's fields through QString::arg. Points go
 * through point(), and a list field is its entries' filled wordings joined end to end, which then
 * fills one field of the event's wording.
 */
#include "studylogevents.h"

#include <algorithm>

namespace StudyLogEvents {

namespace {

// The wordings are plain Latin-1 char arrays; each writer turns its own into a QString here before
// filling it.
QString wording(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

QString point(const QPointF &at)
{
    // One number at a time: arg(double) is what formats the log's numbers.
    return wording(Wording::Point).arg(at.x()).arg(at.y());
}

QString mapChosen(const QString &mapName)
{
    return wording(Wording::MapChosen).arg(mapName);
}

QString movementMethodChosen(int method)
{
    return wording(Wording::MovementMethodChosen).arg(method);
}

QString selectionMethodChosen(int method)
{
    return wording(Wording::SelectionMethodChosen).arg(method);
}

QString arenaStarted()
{
    return wording(Wording::ArenaStarted);
}

QString robotCreated(const QString &robot)
{
    return wording(Wording::RobotCreated).arg(robot);
}

QString targetGroupCreated(int order, const QList<QPointF> &points, int eventsLeft)
{
    QString list;
    // Points (1, 2) and (3, 4), order 2 and 5 events left give "New Target Group of order 2: (1,
    // 2) (3, 4) 5 events left", since each entry brings its own trailing space.
    for (const QPointF &at : points)
        list += wording(Wording::TargetGroupPoint).arg(point(at));
    // One multi-argument arg() fills all three fields at once, so text already put into one field
    // is never searched for the next placeholder.
    return wording(Wording::TargetGroupCreated)
        .arg(QString::number(order), list, QString::number(eventsLeft));
}

QString targetGroupAchieved(const QPointF &anchor, int order)
{
    return wording(Wording::TargetGroupAchieved).arg(point(anchor), QString::number(order));
}

QString leftMouseDown(const QPointF &at)
{
    return wording(Wording::LeftMouseDown).arg(point(at));
}

QString rightMouseDown(const QPointF &at)
{
    return wording(Wording::RightMouseDown).arg(point(at));
}

QString leftMouseRelease(const QPointF &at)
{
    return wording(Wording::LeftMouseRelease).arg(point(at));
}

QString selectionChanged(const QStringList &robots, qsizetype size)
{
    QString list;
    // Robots "1" and "3" give "{1 3 } Size: 2"; no robots give "{}".
    for (const QString &robot : robots)
        list += wording(Wording::SelectionRobot).arg(robot);
    return wording(Wording::SelectionChanged).arg(list, QString::number(size));
}

QString robotMoveCommand(const QString &robot, const QPointF &destination)
{
    return wording(Wording::RobotMoveCommand).arg(robot, point(destination));
}

QString groupMoveCommand(const QStringList &robots, const QList<QPointF> &destinations)
{
    Q_ASSERT(robots.size() == destinations.size());
    QString list;
    // Q_ASSERT does nothing in release builds; there the loop stops at the shorter list, leaving
    // out any robot or destination without a partner.
    for (qsizetype i = 0; i < std::min(robots.size(), destinations.size()); ++i)
        list += wording(Wording::GroupMoveEntry).arg(robots[i], point(destinations[i]));
    return wording(Wording::GroupMoveCommand).arg(list);
}

QString tutorialConcluded()
{
    return wording(Wording::TutorialConcluded);
}

QString testSetUp()
{
    return wording(Wording::TestSetUp);
}

QString arenaComplete()
{
    return wording(Wording::ArenaComplete);
}

QString testConcluded()
{
    return wording(Wording::TestConcluded);
}

QString surveyAnswer(int question, int answer)
{
    return wording(Wording::SurveyAnswer).arg(QString::number(question), QString::number(answer));
}

QString surveyConcluded()
{
    return wording(Wording::SurveyConcluded);
}

} // namespace StudyLogEvents
