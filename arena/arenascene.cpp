#include "arenascene.h"

#include "app/mylogger.h"
#include "app/studyrandom.h"
#include "arenamapitem.h"
#include "arenarobot.h"
#include "goaltarget.h"
#include "groupplanner.h"
#include "targetlayout.h"

#include <QGraphicsView>
#include <QTimerEvent>

#include <algorithm>

ArenaScene::ArenaScene(MyLogger *log, double size, const QString &mapName, int selectionMethod,
                       int movementMethod, int eventsLeft, QObject *parent)
    : QGraphicsScene(parent), m_eventsLeft(eventsLeft), selectionMethod(selectionMethod),
      movementMethod(movementMethod), m_arenaSize(size), m_log(log)
{
    m_log->logEvent(QStringLiteral("ArenaScene Started"));
    setSceneRect(-0.5 * size, -0.5 * size, size, size);
    timerId = startTimer(TickInterval);
    if (!mapName.isNull()) {
        m_mapItem = new ArenaMapItem(mapName, size);
        addItem(m_mapItem);
    }
}

ArenaScene::~ArenaScene()
{
    // Anchors go first, each taking its linked targets along, so that no
    // anchor is left holding a target the scene has already deleted.
    const QList<GoalTarget *> anchors = m_targets;
    m_targets.clear();
    qDeleteAll(anchors);
}

void ArenaScene::showIn(QGraphicsView *view)
{
    view->setScene(this);
    view->setRenderHint(QPainter::Antialiasing, true);
    view->setCacheMode(QGraphicsView::CacheBackground);
    view->setTransform(QTransform::fromScale(ViewScale, ViewScale));
}

int ArenaScene::addRobot(const QString &colourName, int x, int y)
{
    const QColor colour(colourName);
    const QString name = QString("%1").arg(m_robots.size());
    auto *robot = new ArenaRobot(colour, name);
    if (manualClock)
        robot->setClockRunning(false);
    addItem(robot);
    robot->setPos(double(x), double(y));
    m_robots.append(robot);
    m_log->logEvent(QStringLiteral("Created Robot Name ") + robot->name());
    return int(m_robots.size());
}

void ArenaScene::setUpTarget(GoalTarget *target)
{
    if (manualClock)
        target->setClockRunning(false);
}

QList<GoalTarget *> ArenaScene::addLinkedTargets(GoalTarget *anchor, int order)
{
    QList<GoalTarget *> linked;
    for (const QPointF &position : TargetLayout::linkedPositions(anchor->pos(), order)) {
        auto *target = new GoalTarget(position);
        setUpTarget(target);
        anchor->addLinkedTarget(target);
        linked << target;
    }
    for (GoalTarget *target : std::as_const(linked))
        addItem(target);
    return linked;
}

void ArenaScene::addTargetGroupAt(int order, double x, double y)
{
    auto *anchor = new GoalTarget(QPointF(x, y));
    setUpTarget(anchor);
    addItem(anchor);
    addLinkedTargets(anchor, order);
    m_targets.append(anchor);
}

void ArenaScene::createTargetGroup(int order)
{
    QString line = QString("New Target Group of order %1: ").arg(order);
    if (m_eventsLeft < 1) {
        emit targetsLeft(m_eventsLeft);
        return;
    }
    // Attempts repeat until a group stands clear of the walls. A loop rather
    // than a fresh call per attempt: on a crowded map there may be many, and
    // each one only costs its two random draws.
    GoalTarget *anchor = nullptr;
    QList<GoalTarget *> linked;
    for (;;) {
        anchor = new GoalTarget(m_arenaSize);
        setUpTarget(anchor);
        anchor->setPos(TargetLayout::shiftedFromEdges(anchor->pos()));
        addItem(anchor);
        if (GroupPlanner::overlapsWall(anchor)) {
            removeItem(anchor);
            delete anchor;
            continue;
        }
        linked = addLinkedTargets(anchor, order);
        const bool hitsWall = std::any_of(linked.cbegin(), linked.cend(), [](GoalTarget *target) {
            return GroupPlanner::overlapsWall(target);
        });
        if (!hitsWall)
            break;
        removeItem(anchor);
        for (GoalTarget *target : std::as_const(linked))
            removeItem(target);
        // Out of the scene, the anchor no longer takes its linked targets along.
        delete anchor;
        qDeleteAll(linked);
    }
    m_targets.append(anchor);

    line += QString("(%1, %2) ").arg(anchor->scenePos().x()).arg(anchor->scenePos().y());
    for (const GoalTarget *target : std::as_const(linked))
        line += QString("(%1, %2) ").arg(target->scenePos().x()).arg(target->scenePos().y());
    const int before = m_eventsLeft;
    --m_eventsLeft;
    emit targetsLeft(before);
    line += QString("%1 events left").arg(m_eventsLeft);
    m_log->logEvent(line);
}

void ArenaScene::tick()
{
    int achievedGroups = 0;
    for (auto it = m_targets.begin(); it != m_targets.end();) {
        GoalTarget *anchor = *it;
        if (!anchor->achieved()) {
            ++it;
            continue;
        }
        const QPointF position = anchor->scenePos();
        m_log->logEvent(QString("Target with anchor at (%1, %2) and order %3 achieved.")
                            .arg(position.x())
                            .arg(position.y())
                            .arg(anchor->order()));
        it = m_targets.erase(it);
        delete anchor;
        ++achievedGroups;
    }
    if (m_targets.isEmpty() && m_eventsLeft == 0)
        emit finalTargetComplete();
    for (int i = 0; i < achievedGroups; ++i)
        createTargetGroup(StudyRandom::choose(4) + 1);
}

void ArenaScene::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timerId)
        tick();
    else
        QGraphicsScene::timerEvent(event);
}

void ArenaScene::setManualClock(bool manual)
{
    if (manual == manualClock)
        return;
    manualClock = manual;
    if (manual) {
        killTimer(timerId);
        timerId = 0;
    } else {
        timerId = startTimer(TickInterval);
    }
    for (ArenaRobot *robot : std::as_const(m_robots))
        robot->setClockRunning(!manual);
    for (GoalTarget *anchor : std::as_const(m_targets)) {
        anchor->setClockRunning(!manual);
        for (GoalTarget *target : anchor->linkedTargets())
            target->setClockRunning(!manual);
    }
}

void ArenaScene::advanceClock(int milliseconds)
{
    const qint64 end = manualElapsed + milliseconds;
    const int step = ArenaRobot::TickInterval;
    for (qint64 next = (manualElapsed / step + 1) * step; next <= end; next += step) {
        manualElapsed = next;
        for (ArenaRobot *robot : std::as_const(m_robots))
            robot->moveStep();
        if (next % TickInterval == 0) {
            // Linked targets first, so an anchor sees its group as it is now.
            for (GoalTarget *anchor : std::as_const(m_targets)) {
                for (GoalTarget *target : anchor->linkedTargets())
                    target->check();
                anchor->check();
            }
            tick();
        }
    }
    manualElapsed = end;
}
