#ifndef DISPLAYFIT_H
#define DISPLAYFIT_H

#include <QMargins>
#include <QRect>
#include <QSize>

// The study's windows are laid out for 96 dpi, the largest (the tutorial) 670
// pixels tall. Scaled up to a display's dots per inch, that can be taller
// than the space above the taskbar (at 150 % on 1920x1080: 1005 pixels and a
// title bar, in 1032 or less), and the tutorial's buttons would be off the
// screen. Before the application starts, the program works out how far all
// its windows must shrink to fit, and scales them by that much.
namespace DisplayFit {

struct Display
{
    QRect workArea; // in the display's own pixels, without the taskbar
    int dotsPerInch = 96;
    QMargins frame; // a window's title bar and borders, in the display's pixels
};

// The largest window of the study, in pixels at 96 dpi.
QSize largestWindow();

// 1 if the largest window, scaled to the display, fits its work area with its
// frame; otherwise the factor (< 1) by which all windows must shrink to fit.
double fittingFactor(const Display &display);

// The primary display as Windows reports it; on other systems, an empty
// work area (which fits everything).
Display primaryDisplay();

// Scales all windows of the application to be started down to the primary
// display, unless QT_SCALE_FACTOR is set already. Call before QApplication.
void fitBeforeApplication();

} // namespace DisplayFit

#endif
