#ifndef ARENAROBOT_H
#define ARENAROBOT_H

#include <QColor>
#include <QGraphicsItem>
#include <QList>
#include <QPointF>

class ArenaWorld;

// One agent of the arena: a disc that drives toward its destination, up to 50
// units a step, and gives up (stopping the robots it was commanded with) when
// a step would take it into a wall or another robot of its world. The arena's
// clock steps it; it keeps no timer and writes nothing to the log.
class ArenaRobot : public QGraphicsItem
{
public:
    enum { Type = UserType + 1 };

    static constexpr double Radius = 50.0;
    // How far outside the disc the selection ring is drawn.
    static constexpr double RingMargin = 2.0;
    static constexpr double StepLength = 50.0;

    ArenaRobot(const QColor &color, const QString &name);

    void setDestination(const QPointF &point);
    void stop();
    void addGroupMember(ArenaRobot *robot);
    void clearGroup();

    QString name() const { return robotName; }
    QColor color() const { return fillColor; }
    bool isMoving() const { return moving; }
    QPointF destination() const { return destinationPoint; }
    QList<ArenaRobot *> group() const { return groupMates; }

    // One movement step among the world's walls and robots; the arena's clock
    // takes it every 50 ms.
    void step(const ArenaWorld &world);

    // Whether the robot, standing where it is, overlaps a wall or another
    // robot of the world (one in the same scene).
    bool isBlocked(const ArenaWorld &world) const;

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool atDestination() const;

    bool moving = false;
    QPointF destinationPoint;
    QColor fillColor;
    QString robotName;
    QList<ArenaRobot *> groupMates;
};

#endif
