#include "arenamapitem.h"

#include <QPainter>

// The pictures are compiled into the static core library; this reference to
// their initialiser keeps the linker from leaving them out of a program.
static void registerMapPictures()
{
    Q_INIT_RESOURCE(maps);
}

QPixmap ArenaMapItem::loadPicture(const QString &mapName)
{
    static const bool registered = (registerMapPictures(), true);
    Q_UNUSED(registered);
    if (mapName.isEmpty())
        return QPixmap();
    return QPixmap(QStringLiteral(":/maps/") + mapName);
}

ArenaMapItem::ArenaMapItem(const QString &mapName, double arenaSize)
{
    QPixmap picture = loadPicture(mapName);
    scaledSide = int(arenaSize);
    if (!picture.isNull()) {
        wallMap = WallMap(picture.toImage(), arenaSize);
        setPixmap(picture);
    }
    setPos(-0.5 * arenaSize, -0.5 * arenaSize);
}

const WallMap &ArenaMapItem::walls() const
{
    return wallMap;
}

QRectF ArenaMapItem::boundingRect() const
{
    if (pixmap().isNull())
        return QRectF();
    return QRectF(0, 0, scaledSide, scaledSide);
}

QPainterPath ArenaMapItem::shape() const
{
    return QPainterPath();
}

bool ArenaMapItem::contains(const QPointF &point) const
{
    return wallMap.containsWall(mapToScene(point));
}

bool ArenaMapItem::collidesWithPath(const QPainterPath &path, Qt::ItemSelectionMode mode) const
{
    Q_UNUSED(path);
    Q_UNUSED(mode);
    return false;
}

bool ArenaMapItem::isObscuredBy(const QGraphicsItem *item) const
{
    Q_UNUSED(item);
    return false;
}

QPainterPath ArenaMapItem::opaqueArea() const
{
    return QPainterPath();
}

void ArenaMapItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    if (pixmap().isNull())
        return;
    painter->drawPixmap(QRectF(boundingRect()), pixmap(), QRectF(pixmap().rect()));
}
