#ifndef ARENAROBOT_H
#define ARENAROBOT_H

#include <QBasicTimer>
#include <QColor>
#include <QGraphicsItem>
#include <QList>
#include <QObject>
#include <QPointF>

// One agent of the arena: a disc that drives itself toward its destination,
// up to 50 units per 50 ms tick, and gives up (stopping the robots it was
// commanded with) when a step would take it into a wall or another robot.
// It writes nothing to the log; the scene does all the logging.
class ArenaRobot : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    enum { Type = UserType + 1 };

    static constexpr double Radius = 50.0;
    static constexpr double StepLength = 50.0;
    static constexpr int TickInterval = 50;

    ArenaRobot(const QColor &color, const QString &name);

    void setDestination(const QPointF &point);
    void stop();
    void addGroupMember(ArenaRobot *robot);
    void clearGroup();

    QString name() const { return m_name; }
    QColor color() const { return m_color; }
    bool isMoving() const { return m_moving; }
    QPointF destination() const { return m_destination; }
    QList<ArenaRobot *> group() const { return m_group; }

    // One movement tick. The robot's own timer calls it every 50 ms; an arena
    // stepped by hand calls it instead (see ArenaScene::setManualClock).
    void moveStep();
    // Starts or stops the robot's own 50 ms timer.
    void setClockRunning(bool running);
    bool isClockRunning() const { return clock.isActive(); }

    // Whether the robot, standing where it is, overlaps a wall or another robot.
    bool isBlocked() const;

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool atDestination() const;

    bool m_moving = false;
    QPointF m_destination;
    QColor m_color;
    QString m_name;
    QList<ArenaRobot *> m_group;
    QBasicTimer clock;
};

#endif
