#ifndef ARENASCENE_H
#define ARENASCENE_H

#include "arena/arenaworld.h"
#include "arena/controlmethods.h"

#include <QBasicTimer>
#include <QGraphicsScene>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRubberBand>
#include <QSet>

class ArenaMapItem;
class ArenaRobot;
class GoalTarget;
class MyLogger;
class QGraphicsView;

// One arena: the square world of the robots and goal targets over a map
// picture. Besides holding the items, the scene is the arena's only writer to
// the study log: it creates robots and target groups, and every 100 ms its
// tick removes the achieved groups, replaces them while its count of events
// lasts and reports when the last one is done.
//
// One clock drives the arena: every 50 ms every robot takes its step, in
// creation order; every second step each goal target then checks for robots
// (a group's linked targets before its anchor, groups in the order of
// targets()) and the scene ticks. The clock runs on a precise timer, or is
// stepped by hand (setManualClock(), advanceClock()); both take the same
// steps in the same order.
//
// The scene is the world of its items: its map's walls and its robots, handed
// to every step and check, so that the items never look up to the scene.
class ArenaScene : public QGraphicsScene, public ArenaWorld
{
    Q_OBJECT

public:
    // The robots step every StepInterval ms; the targets check and the scene
    // ticks every TickInterval ms.
    static constexpr int StepInterval = 50;
    static constexpr int TickInterval = 100;

    // A null map name gives an arena without a map picture and without walls.
    ArenaScene(MyLogger *log, double size, const QString &mapName, SelectionMethod selectionMethod,
               MovementMethod movementMethod, int eventsLeft, QObject *parent = nullptr);
    // The same with a map item made beforehand (or none), which the arena
    // takes over.
    ArenaScene(MyLogger *log, double size, ArenaMapItem *map, SelectionMethod selectionMethod,
               MovementMethod movementMethod, int eventsLeft, QObject *parent = nullptr);
    ~ArenaScene() override;

    // Returns the number of robots in the arena afterwards.
    int addRobot(const QString &colourName, int x, int y);
    // A group of the given order anchored at (x, y); neither logged nor counted.
    void addTargetGroupAt(int order, double x, double y);
    // A counted and logged group of the given order at a random place clear
    // of walls; when no events are left it only reports the count.
    void createTargetGroup(int order);

    // Every arena is shown alike: smoothed, its map picture cached, and at the
    // one scale of all the study's views, at which the test's 5000-unit arena
    // fills its 581-pixel view.
    void showIn(QGraphicsView *view);
    static constexpr double ViewScale = 0.1157;

    // Stops (or restarts) the clock's timer, so that the arena moves only
    // when advanceClock() is called. Tests, the benchmarks and the replay of
    // a log step an arena this way; a window stops its arena for good with it.
    void setManualClock(bool manual);
    // Runs the clock by hand for the given time, one 50 ms step on every
    // boundary it passes; remainders carry over to the next call.
    void advanceClock(int milliseconds);
    // The 50 ms steps the clock has taken since the arena was made.
    qint64 clockSteps() const { return steps; }
    // Time the clock stepped by hand must still run until its next step.
    int untilNextStep() const { return StepInterval - manualRemainder; }

    const QList<ArenaRobot *> &robots() const override { return robotList; }
    // The map's walls; an arena without a map has none.
    bool discHitsWall(const QPointF &centre, double radius) const override;
    bool polygonHitsWall(const QPolygonF &polygon) const override;
    // The anchors of the groups on the map, in order of creation.
    const QList<GoalTarget *> &targets() const { return targetList; }
    int eventsLeft() const { return remainingEvents; }
    ArenaMapItem *mapItem() const { return mapPicture; }
    double arenaSize() const { return side; }
    MyLogger *log() const { return studyLog; }
    SelectionMethod selectionMethod() const { return selectionKind; }
    MovementMethod movementMethod() const { return movementKind; }

    // The selected robots in selection order, which is their creation order:
    // the order of the selection line and of a group command.
    QList<ArenaRobot *> selectedRobots() const;
    // The box of a box selection in progress, or null.
    QRubberBand *selectionBox() const { return rubberBand; }

signals:
    void targetsLeft(int newValue);
    void finalTargetComplete();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    // One 50 ms step of the arena's clock.
    void stepClock();
    // The arena's 100 ms tick, after the targets' checks.
    void tick();
    void deselectAll();
    // Writes the selection to the log when it differs from the one written
    // last.
    void logSelection();
    // The anchor's linked targets, made at their places, linked and added
    // to the scene.
    QList<GoalTarget *> addLinkedTargets(GoalTarget *anchor, int order);
    void commandSelection(const QPointF &point);
    void selectByClick(QGraphicsSceneMouseEvent *event);
    void openSelectionBox(QGraphicsSceneMouseEvent *event);

    QList<GoalTarget *> targetList;
    QList<ArenaRobot *> robotList;
    QSet<QGraphicsItem *> loggedSelection;
    int remainingEvents;
    ArenaMapItem *mapPicture = nullptr;
    SelectionMethod selectionKind;
    MovementMethod movementKind;
    double side;
    // The box lives on the view's viewport, which may go before the scene.
    QPointer<QRubberBand> rubberBand;
    QPointF bandOrigin;
    // Where the box was opened, in the scene: the box's fixed corner whatever
    // the button that opened it and whatever other button is pressed during
    // the drag.
    QPointF bandAnchor;
    MyLogger *studyLog;

    QBasicTimer clock;
    bool manualClock = false;
    qint64 steps = 0;
    // Time stepped by hand that has not yet made up a whole step.
    int manualRemainder = 0;
};

#endif
