#ifndef SELECTIONBOX_H
#define SELECTIONBOX_H

#include <QPointF>
#include <QRect>

// The pixels a box selection covers, from the pixel where the drag began to
// the one the pointer is at. The study's logs were made with the rounding of
// Qt 4, where a box dragged up or left reaches one pixel further on each
// side than Qt 6's QRect::normalized() gives (a drag from x = 100 by -20
// covers 79 to 100, not 80 to 99); the box keeps Qt 4's pixels so that the
// same drag selects the same robots.
namespace SelectionBox {

QRect fromDrag(const QPointF &origin, const QPointF &current);

// QRect::normalized() as Qt 4 had it: a rectangle with a negative width or
// height swaps its edges as they stand.
QRect qt4Normalized(const QRect &rect);

} // namespace SelectionBox

#endif
