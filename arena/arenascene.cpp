#include "arenascene.h"

#include "arena/arenamapitem.h"
#include "arena/arenarobot.h"
#include "arena/goaltarget.h"
#include "arena/groupplanner.h"
#include "arena/selectionbox.h"
#include "arena/targetlayout.h"
#include "base/mylogger.h"
#include "base/studylogevents.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QRubberBand>
#include <QTimerEvent>

#include <algorithm>
#include <cstdio>

ArenaScene::ArenaScene(MyLogger *log, double size, const QString &mapName,
                       SelectionMethod selectionMethod, MovementMethod movementMethod,
                       int eventsLeft, QObject *parent)
    : QGraphicsScene(parent), remainingEvents(eventsLeft), selectionKind(selectionMethod),
      movementKind(movementMethod), side(size), studyLog(log)
{
    studyLog->logEvent(StudyLogEvents::arenaStarted());
    setSceneRect(-0.5 * size, -0.5 * size, size, size);
    // A coarse timer may fire up to 5% late on every step, which would slow
    // every robot below its nominal speed.
    clock.start(StepInterval, Qt::PreciseTimer, this);
    if (!mapName.isNull()) {
        mapPicture = new ArenaMapItem(mapName, size);
        addItem(mapPicture);
    }
}

ArenaScene::ArenaScene(MyLogger *log, double size, ArenaMapItem *map,
                       SelectionMethod selectionMethod, MovementMethod movementMethod,
                       int eventsLeft, QObject *parent)
    : ArenaScene(log, size, QString(), selectionMethod, movementMethod, eventsLeft, parent)
{
    if (map) {
        mapPicture = map;
        addItem(mapPicture);
    }
}

ArenaScene::~ArenaScene()
{
    // A box left open would stay drawn on a view with nothing behind it.
    delete rubberBand;
    // Anchors go first, each taking its linked targets along, so that no
    // anchor is left holding a target the scene has already deleted.
    const QList<GoalTarget *> anchors = targetList;
    targetList.clear();
    qDeleteAll(anchors);
}

void ArenaScene::showIn(QGraphicsView *view)
{
    view->setScene(this);
    view->setRenderHint(QPainter::Antialiasing, true);
    view->setCacheMode(QGraphicsView::CacheBackground);
    view->setTransform(QTransform::fromScale(ViewScale, ViewScale));
}

bool ArenaScene::discHitsWall(const QPointF &centre, double radius) const
{
    // The walls come straight from the picture's opaque pixels; asking the
    // toolkit would build the pixmap's mask shape for every query.
    return mapPicture && mapPicture->walls().discHitsWall(centre, radius);
}

bool ArenaScene::polygonHitsWall(const QPolygonF &polygon) const
{
    return mapPicture && mapPicture->walls().polygonHitsWall(polygon);
}

int ArenaScene::addRobot(const QString &colourName, int x, int y)
{
    const QColor colour(colourName);
    const QString name = QString("%1").arg(robotList.size());
    auto *robot = new ArenaRobot(colour, name);
    addItem(robot);
    robot->setPos(double(x), double(y));
    robotList.append(robot);
    studyLog->logEvent(StudyLogEvents::robotCreated(robot->name()));
    return int(robotList.size());
}

QList<GoalTarget *> ArenaScene::addLinkedTargets(GoalTarget *anchor, int order)
{
    QList<GoalTarget *> linked;
    for (const QPointF &position : TargetLayout::linkedPositions(anchor->pos(), order)) {
        auto *target = new GoalTarget(position);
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
    addItem(anchor);
    addLinkedTargets(anchor, order);
    targetList.append(anchor);
}

void ArenaScene::createTargetGroup(int order)
{
    if (remainingEvents < 1) {
        emit targetsLeft(remainingEvents);
        return;
    }
    // Attempts repeat until a group stands clear of the walls. A loop rather
    // than a fresh call per attempt: on a crowded map there may be many, and
    // each one only costs its two random draws.
    GoalTarget *anchor = nullptr;
    QList<GoalTarget *> linked;
    for (;;) {
        anchor = new GoalTarget(side);
        anchor->setPos(TargetLayout::shiftedFromEdges(anchor->pos()));
        addItem(anchor);
        if (anchor->hitsWall(*this)) {
            removeItem(anchor);
            delete anchor;
            continue;
        }
        linked = addLinkedTargets(anchor, order);
        const bool hitsWall =
            std::any_of(linked.cbegin(), linked.cend(),
                        [this](GoalTarget *target) { return target->hitsWall(*this); });
        if (!hitsWall)
            break;
        removeItem(anchor);
        for (GoalTarget *target : std::as_const(linked))
            removeItem(target);
        // Out of the scene, the anchor no longer takes its linked targets along.
        delete anchor;
        qDeleteAll(linked);
    }
    targetList.append(anchor);

    QList<QPointF> points{anchor->scenePos()};
    for (const GoalTarget *target : std::as_const(linked))
        points << target->scenePos();
    const int before = remainingEvents;
    --remainingEvents;
    emit targetsLeft(before);
    studyLog->logEvent(StudyLogEvents::targetGroupCreated(order, points, remainingEvents));
}

void ArenaScene::tick()
{
    int achievedGroups = 0;
    // By index: the list is touched (and, never made, allocated) only when a
    // group goes.
    for (qsizetype i = 0; i < targetList.size();) {
        GoalTarget *anchor = targetList.at(i);
        if (!anchor->achieved()) {
            ++i;
            continue;
        }
        const QPointF position = anchor->scenePos();
        studyLog->logEvent(StudyLogEvents::targetGroupAchieved(position, anchor->order()));
        targetList.removeAt(i);
        delete anchor;
        ++achievedGroups;
    }
    if (targetList.isEmpty() && remainingEvents == 0)
        emit finalTargetComplete();
    for (int i = 0; i < achievedGroups; ++i)
        createTargetGroup(TargetLayout::randomOrder());
}

void ArenaScene::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == clock.timerId())
        stepClock();
    else
        QGraphicsScene::timerEvent(event);
}

void ArenaScene::stepClock()
{
    ++steps;
    for (ArenaRobot *robot : std::as_const(robotList))
        robot->step(*this);
    if (steps % (TickInterval / StepInterval) != 0)
        return;
    // Linked targets first, so an anchor sees its group as it is now.
    for (GoalTarget *anchor : std::as_const(targetList)) {
        // A const copy: looping over it copies no list.
        const QList<GoalTarget *> linked = anchor->linkedTargets();
        for (GoalTarget *target : linked)
            target->check(*this);
        anchor->check(*this);
    }
    tick();
}

void ArenaScene::setManualClock(bool manual)
{
    if (manual == manualClock)
        return;
    manualClock = manual;
    if (manual)
        clock.stop();
    else
        clock.start(StepInterval, Qt::PreciseTimer, this);
}

void ArenaScene::advanceClock(int milliseconds)
{
    manualRemainder += milliseconds;
    while (manualRemainder >= StepInterval) {
        manualRemainder -= StepInterval;
        stepClock();
    }
}

// The toolkit keeps the selection in a hash whose order changes from one
// process to the next, so the same clicks would list the robots, and break
// ties between equally short formations, differently on every run. Creation
// order is the same on every run.
QList<ArenaRobot *> ArenaScene::selectedRobots() const
{
    QList<ArenaRobot *> robots;
    for (ArenaRobot *robot : robotList) {
        if (robot->isSelected())
            robots << robot;
    }
    return robots;
}

void ArenaScene::deselectAll()
{
    const QList<QGraphicsItem *> selected = selectedItems();
    for (QGraphicsItem *item : selected)
        item->setSelected(false);
}

void ArenaScene::logSelection()
{
    const QList<QGraphicsItem *> selected = selectedItems();
    const QSet<QGraphicsItem *> current(selected.cbegin(), selected.cend());
    if (current == loggedSelection)
        return;
    QStringList robots;
    for (const ArenaRobot *robot : selectedRobots())
        robots << robot->name();
    studyLog->logEvent(StudyLogEvents::selectionChanged(robots, selected.size()));
    loggedSelection = current;
}

void ArenaScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF at = event->scenePos();
    if (event->button() == Qt::RightButton) {
        studyLog->logEvent(StudyLogEvents::rightMouseDown(at));
        commandSelection(at);
        return;
    }
    // Every other button selects as the left one does.
    studyLog->logEvent(StudyLogEvents::leftMouseDown(at));
    switch (selectionKind) {
    case SelectionMethod::Click:
        selectByClick(event);
        break;
    case SelectionMethod::Box:
        openSelectionBox(event);
        break;
    case SelectionMethod::Off:
        break;
    }
    logSelection();
}

void ArenaScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    mousePressEvent(event);
}

void ArenaScene::commandSelection(const QPointF &point)
{
    const QList<ArenaRobot *> selection = selectedRobots();
    if (selection.isEmpty())
        return;
    if (selection.size() == 1) {
        ArenaRobot *robot = selection.first();
        robot->setDestination(point);
        studyLog->logEvent(StudyLogEvents::robotMoveCommand(robot->name(), point));
        return;
    }
    GroupPlanner::setGroupLinks(selection);
    const QList<QPointF> positions = GroupPlanner::positionsOf(selection);
    QList<QPointF> destinations;
    switch (movementKind) {
    case MovementMethod::Formation:
        destinations = GroupPlanner::assignSlots(
            positions, GroupPlanner::formationSlots(point, int(selection.size())));
        break;
    case MovementMethod::Translation:
        destinations = GroupPlanner::translateGroup(positions, point);
        break;
    case MovementMethod::Off:
    default:
        return;
    }
    QStringList robots;
    for (qsizetype i = 0; i < selection.size(); ++i) {
        selection[i]->setDestination(destinations[i]);
        robots << selection[i]->name();
    }
    studyLog->logEvent(StudyLogEvents::groupMoveCommand(robots, destinations));
}

void ArenaScene::selectByClick(QGraphicsSceneMouseEvent *event)
{
    const QList<QGraphicsItem *> hit = items(event->scenePos());
    std::printf("Mouse press at (%.2f, %.2f) collides with %d items\n", event->pos().x(),
                event->pos().y(), int(hit.size()));
    if (hit.isEmpty()) {
        std::puts("Deselecting all the robots.");
        deselectAll();
        return;
    }
    for (QGraphicsItem *item : hit) {
        if (item->type() != ArenaRobot::Type)
            continue;
        std::puts("Selected a Robot.");
        item->setSelected(true);
        std::printf("Number of robots selected: %d\n", int(selectedItems().size()));
    }
}

void ArenaScene::openSelectionBox(QGraphicsSceneMouseEvent *event)
{
    deselectAll();
    if (!selectedItems().isEmpty())
        return;
    QWidget *viewport = event->widget();
    auto *view = viewport ? qobject_cast<QGraphicsView *>(viewport->parentWidget()) : nullptr;
    if (!view)
        return;
    // A second button pressed during a drag starts the box anew.
    delete rubberBand;
    rubberBand = new QRubberBand(QRubberBand::Rectangle, view->viewport());
    const QPoint corner = view->mapFromScene(event->scenePos());
    rubberBand->setGeometry(QRect(corner, corner));
    rubberBand->show();
    bandOrigin = corner;
    bandAnchor = event->scenePos();
}

void ArenaScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!rubberBand || selectionKind != SelectionMethod::Box)
        return;
    auto *view = qobject_cast<QGraphicsView *>(rubberBand->parentWidget()->parentWidget());
    if (!view)
        return;
    // The view remembers only the last pressed button's press point: after a
    // middle-button press, or a right click during the drag, the left
    // button's would read as the scene's origin and throw the box's corner
    // there. The point where the box was opened holds in every case, and is
    // the left press's point in the usual one.
    bandOrigin = view->mapFromScene(bandAnchor);
    const QRect box = SelectionBox::fromDrag(bandOrigin, view->mapFromScene(event->scenePos()));
    rubberBand->setGeometry(box);
    QPainterPath area;
    area.addPolygon(view->mapToScene(box));
    setSelectionArea(area);
    logSelection();
}

void ArenaScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPointF at = event->scenePos();
        studyLog->logEvent(StudyLogEvents::leftMouseRelease(at));
    }
    if (rubberBand && selectionKind == SelectionMethod::Box) {
        delete rubberBand;
        rubberBand = nullptr;
        if (!selectedItems().isEmpty())
            return;
        // A plain click: the standard click selection picks the robot under
        // the pointer alone, or nothing.
        QGraphicsScene::mousePressEvent(event);
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    }
    QGraphicsScene::mouseReleaseEvent(event);
}
