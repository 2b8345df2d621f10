#ifndef TEXTFIT_H
#define TEXTFIT_H

#include <QString>

class QWidget;

// Whether the texts of a window fit their widgets at the font in use: what
// does not fit, or an empty string.
namespace TextFit {

// A label's text needs no more room than its box: every line as wide as its
// longest unbreakable run at most, and all lines together no taller. A
// button, or a radio button with its indicator, is no smaller than the size
// its style asks for to show its text.
QString clippedText(QWidget *root);

// Whether any two of a page's widgets draw over each other, or one leaves the
// page. A label's box may reach under a neighbour, its text must not.
QString overlappingWidgets(QWidget *page);

} // namespace TextFit

#endif
