#ifndef ARENASCENE_H
#define ARENASCENE_H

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
class ArenaScene : public QGraphicsScene
{
    Q_OBJECT

public:
    static constexpr int TickInterval = 100;

    // A null map name gives an arena without a map picture and without walls.
    ArenaScene(MyLogger *log, double size, const QString &mapName, int selectionMethod,
               int movementMethod, int eventsLeft, QObject *parent = nullptr);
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

    // The arena's 100 ms tick; its timer calls it, or advanceClock() does.
    void tick();

    // Stops (or restarts) the real timers of the scene and of all its robots
    // and targets, including those created later, so that the arena moves
    // only when advanceClock() is called. Tests use it to step an arena
    // deterministically.
    void setManualClock(bool manual);
    bool hasManualClock() const { return manualClock; }
    // Runs the arena's timers by hand for the given time: on every 50 ms
    // boundary every robot takes its movement step in creation order; on
    // every 100 ms boundary, after that, every goal target checks its
    // occupancy (each group's linked targets before its anchor, groups in
    // the order of targets()) and then the scene ticks. Remainders carry over
    // to the next call.
    void advanceClock(int milliseconds);

    const QList<ArenaRobot *> &robots() const { return m_robots; }
    // The anchors of the groups on the map, in order of creation.
    const QList<GoalTarget *> &targets() const { return m_targets; }
    int eventsLeft() const { return m_eventsLeft; }
    ArenaMapItem *mapItem() const { return m_mapItem; }
    double arenaSize() const { return m_arenaSize; }
    MyLogger *log() const { return m_log; }
    int selectionMethod() const { return m_selectionMethod; }
    int movementMethod() const { return m_movementMethod; }

    // The selected robots in selection order, which is their creation order:
    // the order of the selection line and of a group command.
    QList<ArenaRobot *> selectedRobots() const;
    void deselectAll();
    // Writes the selection to the log when it differs from the one written
    // last.
    void logSelection();
    // The box of a box selection in progress, or null.
    QRubberBand *selectionBox() const { return rubberBand; }

signals:
    void targetsLeft(int newValue);
    // Declared for receivers; the arena itself never emits it.
    void targetCompleted();
    void finalTargetComplete();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void setUpTarget(GoalTarget *target);
    // The anchor's linked targets, made at their places, linked and added
    // to the scene.
    QList<GoalTarget *> addLinkedTargets(GoalTarget *anchor, int order);
    void commandSelection(const QPointF &point);
    void selectByClick(QGraphicsSceneMouseEvent *event);
    void openSelectionBox(QGraphicsSceneMouseEvent *event);

    QList<GoalTarget *> m_targets;
    QList<ArenaRobot *> m_robots;
    QSet<QGraphicsItem *> loggedSelection;
    int m_eventsLeft;
    ArenaMapItem *m_mapItem = nullptr;
    int m_selectionMethod;
    int m_movementMethod;
    double m_arenaSize;
    // The box lives on the view's viewport, which may go before the scene.
    QPointer<QRubberBand> rubberBand;
    QPointF bandOrigin;
    // Where the box was opened, in the scene: the box's fixed corner whatever
    // the button that opened it and whatever other button is pressed during
    // the drag.
    QPointF bandAnchor;
    MyLogger *m_log;

    QBasicTimer tickTimer;
    bool manualClock = false;
    qint64 manualElapsed = 0;
};

#endif
