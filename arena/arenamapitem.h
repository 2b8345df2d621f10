#ifndef ARENAMAPITEM_H
#define ARENAMAPITEM_H

#include "arena/wallmap.h"

#include <QGraphicsPixmapItem>

// The arena's map picture. It lies, draws and collides like a pixmap item
// holding the picture scaled to the arena's side (its item coordinates are
// the scaled picture's pixels, its position the arena's top-left corner), but
// it keeps only the picture itself and answers every collision query from its
// WallMap: the scaled pixmap and its mask outline would cost 100 MB and most
// of a robot's step.
//
// The default item-to-item test asks the other item for its whole shape, so
// an item that tests itself against the map should let the map answer:
// map->collidesWithItem(item) (or walls() directly).
class ArenaMapItem : public QGraphicsPixmapItem
{
public:
    ArenaMapItem(const QString &mapName, double arenaSize);
    // The picture with its walls already worked out for the arena's size,
    // as another map item of that map and size holds them: a reader of many
    // logs works them out once.
    ArenaMapItem(const QPixmap &picture, const WallMap &walls, double arenaSize);

    const WallMap &walls() const;
    // The picture of a map name as compiled into the program, at its own size;
    // null for a name that names no picture.
    static QPixmap loadPicture(const QString &mapName);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool contains(const QPointF &point) const override;
    bool collidesWithPath(const QPainterPath &path,
                          Qt::ItemSelectionMode mode = Qt::IntersectsItemShape) const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    WallMap wallMap;
};

#endif
