#ifndef GOALTARGET_H
#define GOALTARGET_H

#include <QGraphicsItem>
#include <QList>

class ArenaWorld;

// One spot of a task: a triangle that counts as occupied while a robot of its
// world overlaps it. The first target of a group, its anchor, owns the others
// while it is in a scene and decides whether the whole group is achieved. The
// arena's clock has it check every 100 ms; it keeps no timer and writes
// nothing to the log.
class GoalTarget : public QGraphicsItem
{
public:
    enum { Type = UserType + 2 };

    static constexpr double HalfSize = 50.0;

    // At a random place in the square of side arenaSize centred on the origin.
    explicit GoalTarget(double arenaSize);
    explicit GoalTarget(const QPointF &position);
    // Takes the linked targets along only while in a scene: an anchor taken
    // out of its scene first leaves its linked targets to the caller.
    ~GoalTarget() override;

    void addLinkedTarget(GoalTarget *target);

    bool achieved() const { return wasAchieved; }
    bool isOccupied() const { return occupied; }
    QList<GoalTarget *> linkedTargets() const { return linkedList; }
    // The number of targets in the group this target anchors.
    int order() const { return int(linkedList.size()) + 1; }

    // One occupancy check against the world's robots. An anchor sees its
    // linked targets as they were at their own last check, so the arena
    // checks them first.
    void check(const ArenaWorld &world);
    // Whether the triangle, where the target stands, overlaps a wall of the
    // world.
    bool hitsWall(const ArenaWorld &world) const;

    // Whether a disc overlaps the triangle, both in this item's coordinates
    // (the triangle centred on the origin).
    static bool discOverlapsTriangle(const QPointF &centre, double radius);
    static QPolygonF triangle();

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    // Whether a robot of the world, in the target's scene, overlaps it.
    bool robotOverlaps(const ArenaWorld &world) const;

    bool occupied = false;
    bool wasAchieved = false;
    QList<GoalTarget *> linkedList;
};

#endif
