/*
 * Builds the box of a drag in whole pixels and normalises it the way Qt 4 did.
 */
#include "selectionbox.h"

#include <QRectF>

#include <utility>

namespace SelectionBox {

QRect fromDrag(const QPointF &origin, const QPointF &current)
{
    const QSizeF extent(current.x() - origin.x(), current.y() - origin.y());
    return qt4Normalized(QRectF(origin, extent).toRect());
}

QRect qt4Normalized(const QRect &rect)
{
    int left = rect.left();
    int right = rect.right();
    int top = rect.top();
    int bottom = rect.bottom();
    // The swap happens only when right < left − 1, so a width of exactly 0 is kept as it stands.
    if (right < left - 1)
        std::swap(left, right);
    if (bottom < top - 1)
        std::swap(top, bottom);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace SelectionBox
