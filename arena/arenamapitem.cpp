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
    const QPixmap picture = loadPicture(mapName);
    if (!picture.isNull()) {
        wallMap = WallMap(picture.toImage(), arenaSize);
        setPixmap(picture);
    }
    setPos(-0.5 * arenaSize, -0.5 * arenaSize);
}

ArenaMapItem::ArenaMapItem(const QPixmap &picture, const WallMap &walls, double arenaSize)
    : wallMap(walls)
{
    if (!picture.isNull())
        setPixmap(picture);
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
    return QRectF(QPointF(0, 0), wallMap.scaledSize());
}

QPainterPath ArenaMapItem::shape() const
{
    return wallMap.outline();
}

bool ArenaMapItem::contains(const QPointF &point) const
{
    return wallMap.localContainsWall(point);
}

bool ArenaMapItem::collidesWithPath(const QPainterPath &path, Qt::ItemSelectionMode mode) const
{
    if (mode == Qt::IntersectsItemShape)
        return wallMap.localPathHitsWall(path);
    return QGraphicsPixmapItem::collidesWithPath(path, mode);
}

void ArenaMapItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    if (pixmap().isNull())
        return;
    // Nearest-pixel sampling, as the scaled pixmap would show. Where the
    // factor is not whole, Qt's scaled picture has pixels of two widths (6
    // and 7 for 6.5); the raster engine steps through this picture with the
    // same truncated fixed-point step, so it lands on the same pixels, save
    // where its start differs by a sliver and a screen pixel at a wall's edge
    // comes out one over.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawPixmap(boundingRect(), pixmap(), QRectF(pixmap().rect()));
}
