#ifndef SCRIPTEDPARTICIPANT_H
#define SCRIPTEDPARTICIPANT_H

#include "arena/goaltarget.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>

class ArenaRobot;
class ArenaScene;
class QGraphicsView;

// Does in an arena what a participant does, with nothing but mouse events on
// the viewport of the view that shows it: selects robots by the arena's
// selection method (clicks on each robot, or a box dragged around them, or a
// plain click for one), sends them with right clicks, and completes the
// arena's target groups, finding ways around the walls.
//
// The arena is stepped by hand through its clock seam (the participant turns
// the seam on), or runs on its real timers while the participant waits in the
// event loop. Either way the arena only moves while the participant waits.
class ScriptedParticipant
{
public:
    enum class Clock { Stepped, Real };

    explicit ScriptedParticipant(QGraphicsView *view, Clock clock = Clock::Stepped);

    QGraphicsView *view() const { return m_view; }
    ArenaScene *arena() const;
    Clock clock() const { return m_clock; }

    // Why the last high-level step (select, drive, achieve) failed.
    QString failure() const { return m_failure; }
    // Group move commands given so far (two or more robots at once).
    int groupCommands() const { return m_groupCommands; }

    // The mouse. Points are scene points: the view is scrolled to show them
    // if needed, and the event goes to the viewport pixel that shows them.
    // Every event carries the buttons held at that moment.
    QPoint pixelOf(const QPointF &scenePoint);
    // The scene point the view makes of the pixel that shows a scene point:
    // where a click aimed at the point really lands.
    QPointF landingPoint(const QPointF &scenePoint);
    void press(Qt::MouseButton button, const QPointF &scenePoint);
    void moveTo(const QPointF &scenePoint);
    void release(Qt::MouseButton button, const QPointF &scenePoint);
    void click(Qt::MouseButton button, const QPointF &scenePoint);
    // Press, release, double click and release, as the window system sends
    // a double click.
    void doubleClick(Qt::MouseButton button, const QPointF &scenePoint);
    // The same at a viewport pixel, which may lie anywhere, even outside.
    void pressPixel(Qt::MouseButton button, const QPoint &pixel);
    void clickPixel(Qt::MouseButton button, const QPoint &pixel);
    void movePixel(const QPoint &pixel);
    void releasePixel(Qt::MouseButton button, const QPoint &pixel);
    void doubleClickPixel(Qt::MouseButton button, const QPoint &pixel);
    Qt::MouseButtons heldButtons() const { return held; }
    // A left drag from one point to another through the given number of moves.
    void drag(const QPointF &from, const QPointF &to, int moves = 4);

    // Selection, by the arena's selection method. Exactly these robots are
    // selected afterwards, or failure() says why not.
    bool selectOnly(const QList<ArenaRobot *> &robots);
    // A left click on bare floor (no robot, target or wall under it).
    bool deselect();
    // A right click: the selected robots are sent there.
    void command(const QPointF &point);
    // Selects the robot alone and right-clicks at the point.
    bool send(ArenaRobot *robot, const QPointF &point);

    // Lets the arena run: stepped by hand, or real time in the event loop.
    void wait(int milliseconds);
    // A stepped participant adds the time it steps to this counter, which a
    // test may give the study log as the time of its lines, so that the same
    // input always writes the same log (see MyLogger::setTimeSource).
    void setSteppedTime(qint64 *time) { m_steppedTime = time; }
    // Waits until no robot moves; false if one still does after the time.
    bool waitUntilStopped(int milliseconds = 30000);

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

    QPoint visiblePixel(const QPointF &scenePoint);
    void sendMouse(int type, Qt::MouseButton button, const QPoint &pixel);
    // A point of the arena in view where a click meets no item at all.
    bool findBareFloor(QPointF *point);
    bool boxSelect(const QList<ArenaRobot *> &robots);
    bool clickSelect(const QList<ArenaRobot *> &robots);
    bool fail(const QString &why);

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
    bool groupDone() const { return m_working && !groupOnMap(); }
    bool groupOnMap() const;
    bool work(const QList<QPointF> &spots);

    QPointer<QGraphicsView> m_view;
    Clock m_clock;
    qint64 *m_steppedTime = nullptr;
    Qt::MouseButtons held = Qt::NoButton;
    QString m_failure;
    int m_groupCommands = 0;
    // The group being worked on, and its spots, which robots making way for
    // others keep clear of.
    GoalTarget *m_group = nullptr;
    QPointF m_groupAt;
    bool m_working = false;
    QList<QPointF> m_spots;
    // How deep robots making way for others are nested.
    int m_depth = 0;
};

#endif
