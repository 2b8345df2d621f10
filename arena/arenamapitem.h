#pragma once

#include "wallmap.h"

#include <QGraphicsPixmapItem>

// The arena's map picture. It shows and collides exactly like a pixmap item
// holding the picture scaled to the arena's side, but keeps only the picture
// itself and answers collision queries from its WallMap: the scaled pixmap
// and its mask path would cost 100 MB and most of a robot's step.
//
// Items that test themselves against the map should let the map answer, e.g.
// map->collidesWithItem(item, Qt::IntersectsItemShape), since the default
// item-to-item test asks the map for its whole outline.
class ArenaMapItem : public QGraphicsPixmapItem
{
public:
    ArenaMapItem(const QString &mapName, double arenaSize);

    const WallMap &walls() const;
    // The picture of a map name as compiled into the program, at its own size;
    // null for a name that names no picture.
    static QPixmap loadPicture(const QString &mapName);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool contains(const QPointF &point) const override;
    bool collidesWithPath(const QPainterPath &path,
                          Qt::ItemSelectionMode mode = Qt::IntersectsItemShape) const override;
    bool isObscuredBy(const QGraphicsItem *item) const override;
    QPainterPath opaqueArea() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    WallMap wallMap;
    int scaledSide = 0;
};
