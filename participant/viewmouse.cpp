/*
 * Drives a graphics view's viewport with synthetic mouse events at pixels mapped from scene
 * points, as a participant's mouse would. It tracks the held buttons, so every event reports the
 * buttons down at that moment. On the stepped clock the arena's clock is manual and advances only
 * in wait(). Each slice adds to an optional shared millisecond counter and calls an optional
 * observer. On the real clock the event loop runs instead.
 */
#include "viewmouse.h"

#include "arena/arenarobot.h"
#include "arena/arenascene.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QThread>

#include <algorithm>

namespace {

// Real time passing with the event loop running, the arena's timers among
// what it serves.
void waitInEventLoop(int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    // The time left is recomputed from elapsed real time each pass, and sleeps are capped at 5 ms,
    // so the wait ends close to the requested time.
    for (qint64 left = milliseconds; left > 0; left = milliseconds - waited.elapsed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(left));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(qMin<qint64>(left, 5));
    }
}

} // namespace

ViewMouse::ViewMouse(QGraphicsView *view, Clock clock) : arenaView(view), clockKind(clock)
{
    // The manual clock is set only when the view shows an ArenaScene.
    if (clock == Clock::Stepped && arena())
        arena()->setManualClock(true);
}

ArenaScene *ViewMouse::arena() const
{
    // Null when there is no view or its scene is not an ArenaScene.
    return arenaView ? qobject_cast<ArenaScene *>(arenaView->scene()) : nullptr;
}

QPoint ViewMouse::pixelOf(const QPointF &scenePoint)
{
    QPoint pixel = arenaView->mapFromScene(scenePoint);
    // A point off the viewport is scrolled into view with a 20-pixel margin and then mapped again.
    if (!arenaView->viewport()->rect().contains(pixel)) {
        // As a participant scrolls to where they want to click.
        arenaView->ensureVisible(QRectF(scenePoint, QSizeF(1, 1)), 20, 20);
        pixel = arenaView->mapFromScene(scenePoint);
    }
    return pixel;
}

QPointF ViewMouse::landingPoint(const QPointF &scenePoint)
{
    // The round trip through an integer pixel gives the scene point a click aimed here actually
    // hits.
    return arenaView->mapToScene(pixelOf(scenePoint));
}

void ViewMouse::sendMouse(int type, Qt::MouseButton button, const QPoint &pixel)
{
    // Nobody clicks into a window that has closed.
    if (!arenaView->isVisible()) {
        // The event is dropped and the reason kept.
        failureReason = QStringLiteral("the view is not shown");
        return;
    }
    QWidget *viewport = arenaView->viewport();
    const QPointF local(pixel);
    QMouseEvent event(QEvent::Type(type), local, local, viewport->mapToGlobal(local), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

void ViewMouse::pressPixel(Qt::MouseButton button, const QPoint &pixel)
{
    // The button is added before the press is sent and removed before the release is sent, so a
    // press reports its button as held and a release does not.
    held |= button;
    sendMouse(QEvent::MouseButtonPress, button, pixel);
}

void ViewMouse::movePixel(const QPoint &pixel)
{
    sendMouse(QEvent::MouseMove, Qt::NoButton, pixel);
}

void ViewMouse::releasePixel(Qt::MouseButton button, const QPoint &pixel)
{
    held &= ~Qt::MouseButtons(button);
    sendMouse(QEvent::MouseButtonRelease, button, pixel);
}

void ViewMouse::clickPixel(Qt::MouseButton button, const QPoint &pixel)
{
    pressPixel(button, pixel);
    releasePixel(button, pixel);
}

void ViewMouse::doubleClickPixel(Qt::MouseButton button, const QPoint &pixel)
{
    clickPixel(button, pixel);
    // The second click arrives as a double-click event between the button going down and up, in
    // place of a second press.
    held |= button;
    sendMouse(QEvent::MouseButtonDblClick, button, pixel);
    releasePixel(button, pixel);
}

void ViewMouse::press(Qt::MouseButton button, const QPointF &scenePoint)
{
    pressPixel(button, pixelOf(scenePoint));
}

void ViewMouse::moveTo(const QPointF &scenePoint)
{
    movePixel(pixelOf(scenePoint));
}

void ViewMouse::release(Qt::MouseButton button, const QPointF &scenePoint)
{
    releasePixel(button, pixelOf(scenePoint));
}

void ViewMouse::click(Qt::MouseButton button, const QPointF &scenePoint)
{
    clickPixel(button, pixelOf(scenePoint));
}

void ViewMouse::doubleClick(Qt::MouseButton button, const QPointF &scenePoint)
{
    doubleClickPixel(button, pixelOf(scenePoint));
}

void ViewMouse::drag(const QPointF &from, const QPointF &to, int moves)
{
    const QPoint start = pixelOf(from);
    const QPoint end = pixelOf(to);
    dragPixels(start, end, moves);
}

void ViewMouse::dragPixels(const QPoint &from, const QPoint &to, int moves)
{
    pressPixel(Qt::LeftButton, from);
    // Moves step evenly and the last one reaches the end; 3 moves from (0,0) to (30,0) pass
    // (10,0), (20,0) and (30,0).
    for (int i = 1; i <= moves; ++i)
        movePixel(from + (to - from) * i / moves);
    releasePixel(Qt::LeftButton, to);
}

void ViewMouse::wait(int milliseconds)
{
    if (clockKind == Clock::Stepped) {
        // Up to the next step at a time, the time counted first, so that
        // what the arena writes in a step carries that step's time, as it
        // does on real timers, whatever time the waits add up to.
        for (int done = 0; done < milliseconds;) {
            // Never crosses a step inside a slice. If the next step is 7 ms away and 20 ms are
            // asked, the first slice is 7 ms.
            const int slice = qMin(arena()->untilNextStep(), milliseconds - done);
            if (steppedTime)
                *steppedTime += slice;
            arena()->advanceClock(slice);
            done += slice;
            // Runs after every slice, so the observer sees the arena as each step left it.
            if (stepObserver)
                stepObserver();
        }
    } else
        waitInEventLoop(milliseconds);
}

bool ViewMouse::waitUntilStopped(int milliseconds)
{
    const auto moving = [this] {
        const QList<ArenaRobot *> robots = arena()->robots();
        return std::any_of(robots.cbegin(), robots.cend(),
                           [](const ArenaRobot *robot) { return robot->isMoving(); });
    };
    QElapsedTimer clock;
    clock.start();
    int waited = 0;
    while (moving()) {
        // Stepped mode counts the stepped time it has waited; real mode counts elapsed real time.
        const int spent = clockKind == Clock::Stepped ? waited : int(clock.elapsed());
        // Gives up while robots still move once the allowance is spent.
        if (spent >= milliseconds)
            return false;
        const int slice = clockKind == Clock::Stepped ? ArenaScene::StepInterval : 10;
        wait(slice);
        waited += slice;
    }
    return true;
}
