#ifndef STUDYARENAS_H
#define STUDYARENAS_H

#include "arena/controlmethods.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>

class ArenaMapItem;
class ArenaScene;
class MyLogger;
class QObject;
struct StudyConditions;

// Every arena of a run: the tutorial's pages in the order the tutorial opens
// them, then the test. The pages and the test window build their arenas from
// this table, and a log, which names an arena only by "ArenaScene Started",
// is checked and replayed with the same arenas built from it: where their
// robots stand, what groups they start with and with which size, map and
// methods.
namespace StudyArenas {

// Which methods an arena takes: none (the tutorial's pictures), 1 and 1
// whatever the run drew (the page that teaches moving one agent), or the
// run's.
enum class Methods { Off, MovingPage, Run };
// Which map picture an arena shows: none, the open field, or the run's.
enum class Map { None, Simple, Run };

struct RobotStart
{
    QString colour;
    QPoint position;
};

struct ShownGroup
{
    int order;
    QPointF anchor;
};

struct Plan
{
    // "tutorial-1" to "tutorial-6" for the tutorial's pages, "test" for the
    // test; the arenas of one page share its name.
    QString name;
    double size = 0;
    Map map = Map::None;
    Methods methods = Methods::Off;
    int eventsLeft = 0;
    QList<RobotStart> robots;
    // Groups put at a given place: neither logged nor counted.
    QList<ShownGroup> shownGroups;
    // Groups created at random places, logged and counted, in this order; a
    // zero is an order drawn from the run's generator.
    QList<int> createdOrders;
};

// The arenas of each tutorial page, the pages in the order the tutorial shows
// them; a page's arenas in the order the page builds them.
const QList<QList<Plan>> &tutorialPages();
// The tutorial's pages by name, in the order the tutorial shows them.
enum class TutorialPage { Intro, Moving, SimpleTask, MultipleAgents, MultipleTasks, ExtraPractice };
const QList<Plan> &tutorialPage(TutorialPage page);
const Plan &test();

QString mapName(const Plan &plan, const StudyConditions &conditions);
SelectionMethod selectionMethod(const Plan &plan, const StudyConditions &conditions);
MovementMethod movementMethod(const Plan &plan, const StudyConditions &conditions);

// How an arena's clock runs: on its timer, as in the windows, or stepped by
// hand (ArenaScene::setManualClock), as when a log is checked and replayed.
enum class Clock { Timer, Manual };

// Hands the builder the map item of an arena of the map and size (null for
// no map name), which the arena takes over. Without it the arena makes its
// own from the map's name.
using MapItems = std::function<ArenaMapItem *(const QString &mapName, double size)>;

// The arena of the plan, empty: its size, map, methods and events, under the
// run's conditions (only their methods for the tutorial's pages, whose maps
// are fixed).
//
// Arenas may be built on several threads at once (a report reads its logs on
// all cores): the toolkit keeps every graphics scene of the application in
// one list, unguarded, so building and ending an arena take a lock. An arena
// built on another thread is ended by end() (or an Arena pointer), on its
// own thread.
ArenaScene *create(const Plan &plan, const StudyConditions &conditions, MyLogger *log, Clock clock,
                   QObject *parent = nullptr, const MapItems &mapItems = {});
// Puts the plan's robots, its shown groups and its created groups into the
// arena, in this order; the created groups are drawn from the run's
// generator where it stands, and logged and counted.
void populate(ArenaScene *arena, const Plan &plan);
// Both: the arena as its page or window builds it.
ArenaScene *build(const Plan &plan, const StudyConditions &conditions, MyLogger *log, Clock clock,
                  QObject *parent = nullptr, const MapItems &mapItems = {});
void end(ArenaScene *arena);

struct ArenaEnd
{
    void operator()(ArenaScene *arena) const { end(arena); }
};
using Arena = std::unique_ptr<ArenaScene, ArenaEnd>;

// The arena of a page in which the participant works: the last one with
// robots (the pictures before it only show), or the last one of all.
int workingArena(const QList<Plan> &page);

} // namespace StudyArenas

#endif
