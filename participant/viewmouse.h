#ifndef VIEWMOUSE_H
#define VIEWMOUSE_H

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>

class ArenaScene;
class QGraphicsView;

// The mouse of a participant in front of a view of an arena: button presses,
// moves and releases sent to the view's viewport as the window system sends
// them, and the time that passes between them.
//
// The arena is stepped by hand through its clock seam (the mouse turns the
// seam on), or runs on its real timers while the mouse waits in the event
// loop. Either way the arena only moves while the mouse waits.
class ViewMouse
{
public:
    enum class Clock { Stepped, Real };

    explicit ViewMouse(QGraphicsView *view, Clock clock = Clock::Stepped);

    QGraphicsView *view() const { return arenaView; }
    ArenaScene *arena() const;
    Clock clock() const { return clockKind; }

    // Points are scene points: the view is scrolled to show them if needed,
    // and the event goes to the viewport pixel that shows them. Every event
    // carries the buttons held at that moment.
    QPoint pixelOf(const QPointF &scenePoint);
    // The scene point the view makes of the pixel that shows a scene point:
    // where a click aimed at the point really lands.
    QPointF landingPoint(const QPointF &scenePoint);
    void press(Qt::MouseButton button, const QPointF &scenePoint);
    void moveTo(const QPointF &scenePoint);
    void release(Qt::MouseButton button, const QPointF &scenePoint);
    void click(Qt::MouseButton button, const QPointF &scenePoint);
    // Press, release, double click and release, as the window system sends
    // a double click.
    void doubleClick(Qt::MouseButton button, const QPointF &scenePoint);
    // The same at a viewport pixel, which may lie anywhere, even outside.
    void pressPixel(Qt::MouseButton button, const QPoint &pixel);
    void clickPixel(Qt::MouseButton button, const QPoint &pixel);
    void movePixel(const QPoint &pixel);
    void releasePixel(Qt::MouseButton button, const QPoint &pixel);
    void doubleClickPixel(Qt::MouseButton button, const QPoint &pixel);
    Qt::MouseButtons heldButtons() const { return held; }
    // A left drag from one point to another through the given number of moves.
    void drag(const QPointF &from, const QPointF &to, int moves = 4);
    void dragPixels(const QPoint &from, const QPoint &to, int moves = 4);

    // Events into a view that is no longer shown go nowhere; this says so
    // until it is cleared.
    QString failure() const { return failureReason; }
    void clearFailure() { failureReason.clear(); }

    // Lets the arena run: stepped by hand, or real time in the event loop.
    void wait(int milliseconds);
    // A stepped mouse adds the time it steps to this counter, which a test
    // may give the study log as the time of its lines, so that the same
    // input always writes the same log (see MyLogger::setTimeSource).
    void setSteppedTime(qint64 *time) { steppedTime = time; }
    // Called after every step of a stepped arena, to watch what it did.
    void setStepObserver(std::function<void()> observer) { stepObserver = std::move(observer); }
    // Waits until no robot moves; false if one still does after the time.
    bool waitUntilStopped(int milliseconds = 30000);

private:
    void sendMouse(int type, Qt::MouseButton button, const QPoint &pixel);

    QPointer<QGraphicsView> arenaView;
    Clock clockKind;
    qint64 *steppedTime = nullptr;
    std::function<void()> stepObserver;
    Qt::MouseButtons held = Qt::NoButton;
    QString failureReason;
};

#endif
