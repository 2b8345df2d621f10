/*
 * Decides, before Qt starts, how far the whole application must shrink for its largest window to
 * fit the primary display. primaryDisplay reads the display from Windows, fittingFactor turns that
 * into a factor of at most 1, and fitBeforeApplication hands the factor to Qt through
 * QT_SCALE_FACTOR.
 */
#include "displayfit.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

#ifdef Q_OS_WIN
#include <shellscalingapi.h>
#include <windows.h>
#endif

QSize DisplayFit::largestWindow()
{
    return QSize(670, 670);
}

double DisplayFit::fittingFactor(const Display &display)
{
    // An empty work area, as on systems other than Windows or after a failed reading, or a missing
    // DPI means no shrinking.
    if (display.workArea.isEmpty() || display.dotsPerInch <= 0)
        return 1.0;
    const double scale = display.dotsPerInch / 96.0;
    const QSize room = display.workArea.size().shrunkBy(display.frame);
    const double across = room.width() / (largestWindow().width() * scale);
    const double down = room.height() / (largestWindow().height() * scale);
    // For example, at 144 dpi (scale 1.5) with 1000 pixels of height left after the frame, 1000 /
    // 1005 gives 0.995, which is floored to 0.99 below.
    const double factor = std::min({1.0, across, down});
    // Two decimals, rounded down, so that rounding never makes it too large.
    return std::max(0.1, std::floor(factor * 100.0) / 100.0);
}

DisplayFit::Display DisplayFit::primaryDisplay()
{
    Display display;
#ifdef Q_OS_WIN
    // Asked as a program that knows each monitor's own scale, which Qt 6 is.
    const DPI_AWARENESS_CONTEXT previous =
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    UINT dpiX = 96, dpiY = 96;
    if (GetMonitorInfoW(monitor, &info) &&
        GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) == S_OK) {
        const RECT &work = info.rcWork;
        display.workArea =
            QRect(work.left, work.top, work.right - work.left, work.bottom - work.top);
        display.dotsPerInch = int(dpiY);
        RECT frame{0, 0, 0, 0};
        // On a zero rectangle the frame comes back as a negative left and top and a positive right
        // and bottom, hence the sign flips.
        if (AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, dpiY))
            display.frame = QMargins(-frame.left, -frame.top, frame.right, frame.bottom);
    }
    if (previous)
        SetThreadDpiAwarenessContext(previous);
#endif
    return display;
}

void DisplayFit::fitBeforeApplication()
{
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return;
    const double factor = fittingFactor(primaryDisplay());
    if (factor < 1.0)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(factor, 'f', 2));
}
