/*
 * Describes every study arena as a Plan, settles its map and methods against the run's
 * StudyConditions, and builds the ArenaScene. create() makes the scene under a lock that end()
 * also takes, populate() adds robots, then shown groups, then created groups, and build() does
 * both in that order. The tutorial pages and the test plan are built once, on first use, as
 * function-local statics.
 */
#include "studyarenas.h"

#include "arena/arenascene.h"
#include "arena/studyconditions.h"
#include "arena/targetlayout.h"

#include <mutex>

namespace StudyArenas {

namespace {

// The four agents of the later tutorial pages, at the corners of a square.
const QList<RobotStart> square = {{QStringLiteral("blue"), QPoint(-150, -150)},
                                  {QStringLiteral("red"), QPoint(150, 150)},
                                  {QStringLiteral("yellow"), QPoint(-150, 150)},
                                  {QStringLiteral("green"), QPoint(150, -150)}};

// A picture arena sets no map, events or created groups, so those keep Plan's defaults.
Plan picture(const QString &name, double size, const QList<RobotStart> &robots,
             const QList<ShownGroup> &shown, Methods methods)
{
    Plan plan;
    plan.name = name;
    plan.size = size;
    plan.methods = methods;
    plan.robots = robots;
    plan.shownGroups = shown;
    return plan;
}

Plan onMap(const QString &name, double size, Map map, Methods methods, int eventsLeft,
           const QList<RobotStart> &robots, const QList<int> &createdOrders)
{
    Plan plan;
    plan.name = name;
    plan.size = size;
    plan.map = map;
    plan.methods = methods;
    plan.eventsLeft = eventsLeft;
    plan.robots = robots;
    plan.createdOrders = createdOrders;
    return plan;
}

} // namespace

const QList<QList<Plan>> &tutorialPages()
{
    // A function-local static is initialised once, on the first call, even with calls from several
    // threads, and the returned reference stays valid.
    static const QList<QList<Plan>> pages = [] {
        const QString intro = QStringLiteral("tutorial-1");
        const QString complex = QStringLiteral("tutorial-5");
        // tutorialPage() indexes this list by the page's number, so the pages' order here is that
        // index. Page five shows one picture of a group of each order from 1 to 4, then a map
        // arena that creates one group of each order.
        return QList<QList<Plan>>{
            {picture(intro, 500.0, {{QStringLiteral("red"), QPoint(0, 0)}}, {}, Methods::Off),
             picture(intro, 500.0,
                     {{QStringLiteral("red"), QPoint(-225, 0)},
                      {QStringLiteral("green"), QPoint(-75, 0)},
                      {QStringLiteral("yellow"), QPoint(75, 0)},
                      {QStringLiteral("blue"), QPoint(225, 0)}},
                     {}, Methods::Off),
             picture(intro, 500.0, {}, {{1, QPointF(0.0, 0.0)}}, Methods::Off)},
            {onMap(QStringLiteral("tutorial-2"), 3000.0, Map::Simple, Methods::MovingPage, 0,
                   {{QStringLiteral("blue"), QPoint(0, 0)}}, {})},
            {onMap(QStringLiteral("tutorial-3"), 3500.0, Map::Simple, Methods::Run, 3,
                   {{QStringLiteral("blue"), QPoint(-1000, 0)}}, {1, 1, 1})},
            {onMap(QStringLiteral("tutorial-4"), 3500.0, Map::Simple, Methods::Run, 0, square, {})},
            {picture(complex, 50.0, {}, {{1, QPointF(0.0, 0.0)}}, Methods::Run),
             picture(complex, 50.0, {}, {{2, QPointF(100.0, 0.0)}}, Methods::Run),
             picture(complex, 50.0, {}, {{3, QPointF(100.0, 100.0)}}, Methods::Run),
             picture(complex, 50.0, {}, {{4, QPointF(100.0, 100.0)}}, Methods::Run),
             onMap(complex, 3250.0, Map::Simple, Methods::Run, 4, square, {1, 2, 3, 4})},
            {onMap(QStringLiteral("tutorial-6"), 3500.0, Map::Simple, Methods::Run, 100000, square,
                   {1, 2, 3, 4})},
        };
    }();
    return pages;
}

const QList<Plan> &tutorialPage(TutorialPage page)
{
    // QList::at() expects an index within the list.
    return tutorialPages().at(int(page));
}

const Plan &test()
{
    // The created orders of 0 become random orders in populate(), so the test starts with three
    // groups of random order and ten events left.
    static const Plan plan = onMap(QStringLiteral("test"), 5000.0, Map::Run, Methods::Run, 10,
                                   {{QStringLiteral("green"), QPoint(-150, 400)},
                                    {QStringLiteral("blue"), QPoint(0, 400)},
                                    {QStringLiteral("yellow"), QPoint(150, 400)},
                                    {QStringLiteral("red"), QPoint(300, 400)}},
                                   {0, 0, 0});
    return plan;
}

QString mapName(const Plan &plan, const StudyConditions &conditions)
{
    // A null string means no map, which the scene takes as an arena without picture or walls.
    switch (plan.map) {
    case Map::None:
        return QString();
    case Map::Simple:
        return QStringLiteral("simple.png");
    case Map::Run:
        return conditions.mapName;
    }
    // This is reached only for a value outside the listed enumerators.
    return QString();
}

SelectionMethod selectionMethod(const Plan &plan, const StudyConditions &conditions)
{
    // The moving page always uses click selection and formation movement; run arenas take the
    // methods drawn for the run.
    switch (plan.methods) {
    case Methods::Off:
        return SelectionMethod::Off;
    case Methods::MovingPage:
        return SelectionMethod::Click;
    case Methods::Run:
        return conditions.selectionMethod;
    }
    return SelectionMethod::Off;
}

MovementMethod movementMethod(const Plan &plan, const StudyConditions &conditions)
{
    switch (plan.methods) {
    case Methods::Off:
        return MovementMethod::Off;
    case Methods::MovingPage:
        return MovementMethod::Formation;
    case Methods::Run:
        return conditions.movementMethod;
    }
    return MovementMethod::Off;
}

namespace {

// One mutex serialises the making of arenas in create() and their deletion in end().
std::mutex &sceneListLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

ArenaScene *create(const Plan &plan, const StudyConditions &conditions, MyLogger *log, Clock clock,
                   QObject *parent, const MapItems &mapItems)
{
    ArenaScene *arena = nullptr;
    // When mapItems is set, it builds the map item from the name and size outside the lock;
    // otherwise the scene loads the map by name itself.
    if (mapItems) {
        ArenaMapItem *map = mapItems(mapName(plan, conditions), plan.size);
        const std::lock_guard<std::mutex> locker(sceneListLock());
        arena = new ArenaScene(log, plan.size, map, selectionMethod(plan, conditions),
                               movementMethod(plan, conditions), plan.eventsLeft, parent);
    } else {
        const std::lock_guard<std::mutex> locker(sceneListLock());
        arena = new ArenaScene(log, plan.size, mapName(plan, conditions),
                               selectionMethod(plan, conditions), movementMethod(plan, conditions),
                               plan.eventsLeft, parent);
    }
    // The timer is stopped right after construction, before any robot or group is added.
    if (clock == Clock::Manual)
        arena->setManualClock(true);
    return arena;
}

void populate(ArenaScene *arena, const Plan &plan)
{
    for (const RobotStart &robot : plan.robots)
        arena->addRobot(robot.colour, robot.position.x(), robot.position.y());
    for (const ShownGroup &group : plan.shownGroups)
        arena->addTargetGroupAt(group.order, group.anchor.x(), group.anchor.y());
    // Robots are placed before created groups, so the groups' random places are chosen with the
    // robots already in the arena. An order of 0 or less stands for a random order.
    for (int order : plan.createdOrders)
        arena->createTargetGroup(order > 0 ? order : TargetLayout::randomOrder());
}

ArenaScene *build(const Plan &plan, const StudyConditions &conditions, MyLogger *log, Clock clock,
                  QObject *parent, const MapItems &mapItems)
{
    ArenaScene *arena = create(plan, conditions, log, clock, parent, mapItems);
    populate(arena, plan);
    return arena;
}

void end(ArenaScene *arena)
{
    const std::lock_guard<std::mutex> locker(sceneListLock());
    // Deletion takes the same lock as creation.
    delete arena;
}

int workingArena(const QList<Plan> &page)
{
    // Returns the last arena of the page that has robots, or the last arena if none has any, and
    // -1 for an empty page. On the first tutorial page this is 1, because the third arena has no
    // robots.
    for (int i = int(page.size()) - 1; i >= 0; --i) {
        if (!page[i].robots.isEmpty())
            return i;
    }
    return int(page.size()) - 1;
}

} // namespace StudyArenas
