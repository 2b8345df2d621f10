#ifndef SCRIPTEDPARTICIPANT_H
#define SCRIPTEDPARTICIPANT_H

#include "arena/goaltarget.h"
#include "participant/viewmouse.h"

#include <QList>
#include <QPointF>
#include <QString>

class ArenaRobot;
class ArenaScene;
class PlayStyle;
class QGraphicsView;
class RoutePlanner;

// Does in an arena what a participant does, with nothing but its mouse on the
// view that shows it: selects robots by the arena's selection method (clicks
// on each robot, or a box dragged around them, or a plain click for one),
// sends them with right clicks, and completes the arena's target groups,
// finding ways around the walls. The arena moves only while the mouse waits.
//
// Without a play style it clicks exactly where it aims and at once, as the
// tests want it; with one it pauses before each click, scatters its clicks
// and now and then clicks astray, and puts right what that did.
class ScriptedParticipant
{
public:
    explicit ScriptedParticipant(QGraphicsView *view,
                                 ViewMouse::Clock clock = ViewMouse::Clock::Stepped);

    // Not owned; null for exact and instant play.
    void setPlayStyle(PlayStyle *style) { playStyle = style; }

    // The mouse it plays with, also for the steps of a test in between.
    ViewMouse &mouse() { return viewMouse; }
    ArenaScene *arena() const { return viewMouse.arena(); }

    // Why the last high-level step (select, drive, achieve) failed, or why
    // the last events went nowhere, whichever came later.
    QString failure() const;
    // Group move commands given so far (two or more robots at once).
    int groupCommands() const { return groupCommandCount; }

    // Selection, by the arena's selection method. Exactly these robots are
    // selected afterwards, or failure() says why not.
    bool selectOnly(const QList<ArenaRobot *> &robots);
    // A left click on bare floor (no robot, target or wall under it).
    bool deselect();
    // A right click: the selected robots are sent there, or where the click
    // really landed, which it returns.
    QPointF command(const QPointF &point);
    // Selects the robot alone and right-clicks at the point; where the click
    // landed goes to *landed.
    bool send(ArenaRobot *robot, const QPointF &point, QPointF *landed = nullptr);

    // Brings the robot to the goal by right clicks, one leg of the way at a
    // time around walls and other robots. The goal is met when the robot
    // stands within the tolerance of it.
    bool drive(ArenaRobot *robot, const QPointF &goal, double tolerance = 12.0);
    // Puts robots on every target of the group until the arena removes it as
    // achieved; under movement method 1 or 2 a whole group is sent with one
    // command where that works.
    bool achieve(GoalTarget *anchor);
    // Achieves groups until the arena has none left and none to come (or,
    // for an arena with endless events, until the given number is done).
    bool achieveAll(int maxGroups = 1000);

private:
    struct Assignment
    {
        QList<ArenaRobot *> robots; // one per spot
        double cost = 0;
    };

    // A click aimed at the point as the play style makes it: after a pause,
    // scattered, or astray. Returns where it landed.
    QPointF clickAt(Qt::MouseButton button, const QPointF &aim);
    // Selection by the arena's method, once.
    bool selectOnce(const QList<ArenaRobot *> &robots);
    // How far from a goal a scattered click may leave a robot.
    double slack() const;
    // A point of the arena in view where a click meets no item at all.
    bool findBareFloor(QPointF *point);
    bool boxSelect(const QList<ArenaRobot *> &robots);
    bool clickSelect(const QList<ArenaRobot *> &robots);
    bool fail(const QString &why);
    void clearFailure();
    // Ways as the clicks that send robots along them really land.
    RoutePlanner planRoutes();
    // Where the robot, sent there, stands on the spot's target with room
    // around it; false when every such place is taken.
    bool spotGoal(ArenaRobot *robot, const QPointF &spot, QPointF *goal);
    bool covers(const ArenaRobot *robot, const QPointF &spot) const;
    // Robots for the spots: those already on a spot keep it, the others are
    // chosen for the least total travel.
    Assignment assign(const QList<QPointF> &spots) const;
    // One right click for the whole group, if the movement method can put
    // the robots on the spots with it and nothing is in their way.
    bool tryGroupCommand(const QList<QPointF> &spots);
    // Drives the robot to a free place well away from the given points.
    bool moveAside(ArenaRobot *robot, const QList<QPointF> &avoid);
    // Moves the robots standing on a way through the walls out of it; true
    // if any moved.
    bool clearWay(ArenaRobot *robot, const QList<QPointF> &way);
    // Whether the group being worked on has been achieved meanwhile.
    bool groupDone() const { return working && !groupOnMap(); }
    bool groupOnMap() const;
    bool work(const QList<QPointF> &spots);

    ViewMouse viewMouse;
    PlayStyle *playStyle = nullptr;
    QString failureReason;
    int groupCommandCount = 0;
    // The group being worked on, and its spots, which robots making way for
    // others keep clear of.
    GoalTarget *currentGroup = nullptr;
    QPointF currentGroupAt;
    bool working = false;
    QList<QPointF> currentSpots;
    // How deep robots making way for others are nested.
    int asideDepth = 0;
};

#endif
