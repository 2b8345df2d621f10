/*
 * Plays the arena through a simulated mouse on the view: it selects robots, right-clicks
 * destinations and waits for them to stop until each group's targets are covered and the group
 * leaves the map. achieveAll takes the group nearest any robot; achieve stores its anchor, place
 * and spots in fields that work, clearWay and groupOnMap read. work tries one group command, then
 * gives each spot a robot and drives them in turn, moving blockers aside. drive follows
 * RoutePlanner ways and may recurse through moveAside, bounded by asideDepth. With a PlayStyle,
 * clicks pause, scatter and go astray; without one they land exactly.
 */
#include "scriptedparticipant.h"

#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/goaltarget.h"
#include "arena/groupplanner.h"
#include "participant/playstyle.h"
#include "participant/routeplanner.h"

#include <QGraphicsView>
#include <QLineF>
#include <QSet>
#include <QtMath>

#include <algorithm>
#include <functional>

namespace {

// A robot whose centre is this close to a target's centre covers the point
// the target is centred on, which lies inside its triangle, so it occupies
// the target.
constexpr double SpotReach = 35.0;

} // namespace

ScriptedParticipant::ScriptedParticipant(QGraphicsView *view, ViewMouse::Clock clock)
    : viewMouse(view, clock)
{
}

QString ScriptedParticipant::failure() const
{
    // A failure of the mouse takes precedence over the participant's own reason.
    return viewMouse.failure().isEmpty() ? failureReason : viewMouse.failure();
}

bool ScriptedParticipant::fail(const QString &why)
{
    failureReason = why;
    // The mouse's failure is cleared so that failure() reports this reason.
    viewMouse.clearFailure();
    return false;
}

void ScriptedParticipant::clearFailure()
{
    failureReason.clear();
    viewMouse.clearFailure();
}

RoutePlanner ScriptedParticipant::planRoutes()
{
    // Each call makes a new planner, so its cache of wall-free cells lasts only as long as the
    // caller keeps it.
    return RoutePlanner(arena(), [this](const QPointF &p) { return viewMouse.landingPoint(p); });
}

bool ScriptedParticipant::findBareFloor(QPointF *point)
{
    ArenaScene *scene = arena();
    const QRectF inside = scene->sceneRect().adjusted(10, 10, -10, -10);
    const QRect pixels = viewMouse.view()->viewport()->rect();
    // From the middle of the view outwards, as a person would click beside
    // the robots rather than at the very edge.
    const QPoint middle = pixels.center();
    // Rings grow 6 pixels at a time, 16 directions 22.5° apart on each; ring 0 tries the middle
    // pixel itself.
    for (int ring = 0; ring < pixels.width(); ring += 6) {
        for (int i = 0; i < 16; ++i) {
            const double angle = 2 * M_PI * i / 16;
            const QPoint pixel =
                middle + QPoint(qRound(ring * qCos(angle)), qRound(ring * qSin(angle)));
            if (!pixels.contains(pixel))
                continue;
            const QPointF candidate = viewMouse.view()->mapToScene(pixel);
            // The 10-unit margin keeps the click off the arena's edge; no item under the point
            // means no robot or target is hit.
            if (inside.contains(candidate) && scene->items(candidate).isEmpty()) {
                *point = candidate;
                return true;
            }
        }
    }
    return false;
}

QPointF ScriptedParticipant::clickAt(Qt::MouseButton button, const QPointF &aim)
{
    // Exact and instant: the result is where the aim lands once rounded to a whole pixel.
    if (!playStyle) {
        viewMouse.click(button, aim);
        return viewMouse.landingPoint(aim);
    }
    viewMouse.wait(playStyle->decisionTime());
    const QPoint pixel = viewMouse.pixelOf(aim);
    const QRect inside = viewMouse.view()->viewport()->rect().adjusted(2, 2, -2, -2);
    const auto within = [&inside](const QPoint &p) {
        return QPoint(qBound(inside.left(), p.x(), inside.right()),
                      qBound(inside.top(), p.y(), inside.bottom()));
    };
    // A stray left click returns the floor point it hit, leaving the caller to find the selection
    // wrong. A stray right click sends the robots astray, then after another pause the meant click
    // follows and overrides it.
    if (playStyle->misclicks()) {
        // A left click well beside the robot (a robot is some six pixels
        // across); a right click a few robots' lengths away, after which
        // the participant sees the robots head the wrong way and sends them
        // again.
        const bool left = button == Qt::LeftButton;
        // 10 to 20 pixels off for a left click, 15 to 45 for a right, kept at least 2 pixels
        // inside the viewport.
        const QPoint wrong = within(pixel + playStyle->astray(left ? 10 : 15, left ? 20 : 45));
        viewMouse.clickPixel(button, wrong);
        if (left)
            return viewMouse.view()->mapToScene(wrong);
        viewMouse.wait(playStyle->decisionTime());
    }
    const QPoint landed = within(playStyle->scatter(pixel));
    viewMouse.clickPixel(button, landed);
    return viewMouse.view()->mapToScene(landed);
}

double ScriptedParticipant::slack() const
{
    if (!playStyle)
        return 0.0;
    // Three standard deviations of the scatter, in scene units, but never so
    // far that a robot would miss the target it was sent onto.
    const double unitsPerPixel = 1.0 / viewMouse.view()->transform().m11();
    return qMin(3.0 * playStyle->parameters().scatterPixels * unitsPerPixel, SpotReach - 12.0);
}

bool ScriptedParticipant::deselect()
{
    QPointF floor;
    if (!findBareFloor(&floor))
        return fail(QStringLiteral("no bare floor in view"));
    // Bare floor is wide: the click is not scattered off it.
    if (playStyle)
        viewMouse.wait(playStyle->decisionTime());
    viewMouse.click(Qt::LeftButton, floor);
    if (!arena()->selectedItems().isEmpty())
        return fail(QStringLiteral("a click on bare floor left robots selected"));
    return true;
}

bool ScriptedParticipant::clickSelect(const QList<ArenaRobot *> &robots)
{
    const QList<QGraphicsItem *> selected = arena()->selectedItems();
    // Any selected item that is not a wanted robot, including one that is not a robot at all and
    // casts to null, means starting over from bare floor.
    const bool extra = std::any_of(selected.cbegin(), selected.cend(), [&](QGraphicsItem *item) {
        return !robots.contains(qgraphicsitem_cast<ArenaRobot *>(item));
    });
    if (extra && !deselect())
        return false;
    for (ArenaRobot *robot : robots) {
        // Only robots not yet selected are clicked; selectOnce checks what the clicks really
        // selected.
        if (!robot->isSelected())
            clickAt(Qt::LeftButton, robot->pos());
    }
    return true;
}

bool ScriptedParticipant::boxSelect(const QList<ArenaRobot *> &robots)
{
    QRect around;
    for (const ArenaRobot *robot : robots) {
        const QPoint pixel = viewMouse.pixelOf(robot->pos());
        around =
            around.isNull() ? QRect(pixel, QSize(1, 1)) : around.united(QRect(pixel, QSize(1, 1)));
    }
    // One pixel beyond the outermost centres on every side.
    QPoint start = around.topLeft() - QPoint(1, 1);
    QPoint end = around.bottomRight() + QPoint(1, 1);
    if (playStyle) {
        // A person drags a box with room around the robots, as wide as the
        // neighbours allow.
        for (int room = 8; room > 1; room -= 2) {
            const QRectF area = viewMouse.view()
                                    ->mapToScene(QRect(start - QPoint(room, room),
                                                       end + QPoint(room, room) - QPoint(1, 1)))
                                    .boundingRect();
            const bool clear = std::none_of(
                arena()->robots().cbegin(), arena()->robots().cend(), [&](const ArenaRobot *other) {
                    return !robots.contains(other) &&
                           area.adjusted(-ArenaRobot::Radius - 10, -ArenaRobot::Radius - 10,
                                         ArenaRobot::Radius + 10, ArenaRobot::Radius + 10)
                               .contains(other->pos());
                });
            if (clear) {
                start -= QPoint(room, room);
                end += QPoint(room, room);
                break;
            }
        }
    }
    // The box as the arena will draw it, mapped back into the scene: from the
    // pressed pixel to the one before the pointer's.
    const QRectF area =
        viewMouse.view()->mapToScene(QRect(start, end - QPoint(1, 1))).boundingRect();
    for (const ArenaRobot *other : arena()->robots()) {
        if (robots.contains(other))
            continue;
        const QPointF c = other->pos();
        // The point of the box nearest the other robot's centre; closer than a radius plus 10
        // units means the drag could catch it.
        const QPointF nearest(qBound(area.left(), c.x(), area.right()),
                              qBound(area.top(), c.y(), area.bottom()));
        // A pixel's worth of room: the box's last row and column are not exact.
        if (QLineF(c, nearest).length() < ArenaRobot::Radius + 10)
            return fail(
                QStringLiteral("a box around the robots would touch robot %1").arg(other->name()));
    }
    if (playStyle) {
        viewMouse.wait(playStyle->decisionTime());
        // Both corners are scattered as clicks are, after the box has been checked.
        start = playStyle->scatter(start);
        end = playStyle->scatter(end);
    }
    viewMouse.dragPixels(start, end, 3);
    return true;
}

bool ScriptedParticipant::selectOnly(const QList<ArenaRobot *> &robots)
{
    // A person who sees the wrong robots selected selects again.
    const int attempts = playStyle ? 6 : 1;
    for (int attempt = 1;; ++attempt) {
        if (selectOnce(robots))
            return true;
        if (attempt == attempts)
            return false;
        clearFailure();
    }
}

bool ScriptedParticipant::selectOnce(const QList<ArenaRobot *> &robots)
{
    ArenaScene *scene = arena();
    const auto selectedNow = [&] {
        QSet<ArenaRobot *> set;
        for (QGraphicsItem *item : scene->selectedItems())
            set << qgraphicsitem_cast<ArenaRobot *>(item);
        return set;
    };
    const QSet<ArenaRobot *> wanted(robots.cbegin(), robots.cend());
    // Already right: no clicks at all.
    if (selectedNow() == wanted)
        return true;
    switch (scene->selectionMethod()) {
    case SelectionMethod::Click:
        if (!clickSelect(robots))
            return false;
        break;
    case SelectionMethod::Box:
        // Two or more robots are boxed, a single robot is clicked, and an empty list is met by
        // clicking bare floor.
        if (robots.size() > 1) {
            if (!boxSelect(robots))
                return false;
        } else if (robots.size() == 1) {
            clickAt(Qt::LeftButton, robots.first()->pos());
        } else if (!deselect()) {
            return false;
        }
        break;
    default:
        return fail(QStringLiteral("the arena's selection method selects nothing"));
    }
    // The sets ignore order; a stray or scattered click that selected a neighbour or nothing shows
    // up here.
    if (selectedNow() != wanted)
        return fail(QStringLiteral("the clicks selected other robots than meant"));
    return true;
}

QPointF ScriptedParticipant::command(const QPointF &point)
{
    // Taken before the click, which may change the selection if it goes astray.
    const qsizetype selected = arena()->selectedItems().size();
    const QPointF landed = clickAt(Qt::RightButton, point);
    if (selected > 1)
        ++groupCommandCount;
    return landed;
}

bool ScriptedParticipant::send(ArenaRobot *robot, const QPointF &point, QPointF *landed)
{
    if (!selectOnly({robot}))
        return false;
    const QPointF at = command(point);
    if (landed)
        *landed = at;
    return true;
}

bool ScriptedParticipant::drive(ArenaRobot *robot, const QPointF &goal, double tolerance)
{
    // Never tighter than the scatter of the clicks, or a scattered click would rarely count as
    // arriving.
    tolerance = qMax(tolerance, slack());
    RoutePlanner planner = planRoutes();
    // Distances are measured to where a click can actually send the robot.
    const QPointF target = viewMouse.landingPoint(goal);
    // Scattered clicks leave robots short of their goals now and then.
    const int attempts = playStyle ? 16 : 8;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // A finished group also ends the drive as a success.
        if (QLineF(robot->pos(), target).length() <= tolerance || groupDone())
            return true;
        QList<QPointF> way = planner.route(robot, target);
        // A walls-only way is opened by moving the robots on it aside, then the loop plans again
        // from the start. asideDepth below 2 lets drive reach moveAside at most twice nested,
        // since moveAside itself calls drive.
        if (way.isEmpty() && asideDepth < 2) {
            // Other robots in the way make way first.
            const QList<QPointF> through =
                planner.route(robot, target, RoutePlanner::Obstacles::WallsOnly);
            if (!through.isEmpty() && clearWay(robot, through))
                continue;
        }
        if (way.isEmpty()) {
            // Hemmed in where it stands: a short way to any side first.
            for (int i = 0; i < 16 && way.isEmpty(); ++i) {
                const QPointF aside =
                    viewMouse.landingPoint(robot->pos() + QLineF::fromPolar(120.0, 22.5 * i).p2());
                if (planner.standsFree(robot, aside, 20.0) &&
                    planner.runsClear(robot, robot->pos(), aside))
                    way = {aside};
            }
            if (way.isEmpty())
                return fail(QStringLiteral("no way for robot %1 from (%2, %3) to (%4, %5)")
                                .arg(robot->name())
                                .arg(robot->pos().x())
                                .arg(robot->pos().y())
                                .arg(target.x())
                                .arg(target.y()));
        }
        for (const QPointF &aim : std::as_const(way)) {
            QPointF point;
            if (!send(robot, aim, &point))
                return false;
            // Each leg must end before the robot is selected and sent again.
            if (!viewMouse.waitUntilStopped())
                return fail(QStringLiteral("robot %1 never stopped").arg(robot->name()));
            if (groupDone())
                return true;
            // Stopped short by something unforeseen: a new way from here.
            if (QLineF(robot->pos(), point).length() > 1.0)
                break;
        }
    }
    if (QLineF(robot->pos(), target).length() <= tolerance)
        return true;
    return fail(QStringLiteral("robot %1 did not reach (%2, %3)")
                    .arg(robot->name())
                    .arg(target.x())
                    .arg(target.y()));
}

bool ScriptedParticipant::covers(const ArenaRobot *robot, const QPointF &spot) const
{
    return QLineF(robot->pos(), spot).length() <= SpotReach;
}

bool ScriptedParticipant::spotGoal(ArenaRobot *robot, const QPointF &spot, QPointF *goal)
{
    RoutePlanner planner = planRoutes();
    const QPoint centre = viewMouse.pixelOf(spot);
    QList<QPointF> candidates;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const QPointF p = viewMouse.view()->mapToScene(centre + QPoint(dx, dy));
            // Pixels in a 9 by 9 block around the spot's pixel whose scene points lie within 30
            // units of it, so a robot standing there covers the spot with room to spare.
            if (QLineF(p, spot).length() <= SpotReach - 5)
                candidates << p;
        }
    // Nearest first, so the goal is the closest pixel where the robot fits with 2 units of room.
    std::sort(candidates.begin(), candidates.end(), [&](const QPointF &a, const QPointF &b) {
        return QLineF(a, spot).length() < QLineF(b, spot).length();
    });
    for (const QPointF &p : std::as_const(candidates)) {
        if (planner.standsFree(robot, p, 2.0)) {
            *goal = p;
            return true;
        }
    }
    return false;
}

ScriptedParticipant::Assignment ScriptedParticipant::assign(const QList<QPointF> &spots) const
{
    const QList<ArenaRobot *> robots = arena()->robots();
    Assignment best;
    best.cost = 1e300;
    // Every way of giving each spot its own robot; at most 4 * 3 * 2 * 1.
    QList<ArenaRobot *> chosen;
    std::function<void(double)> tryFrom = [&](double cost) {
        // A partial assignment already no cheaper than the best complete one is abandoned.
        if (cost >= best.cost)
            return;
        const qsizetype spot = chosen.size();
        if (spot == spots.size()) {
            best.robots = chosen;
            best.cost = cost;
            return;
        }
        for (ArenaRobot *robot : robots) {
            if (chosen.contains(robot))
                continue;
            // A robot already on its spot costs nothing; on another spot it
            // would have to leave, which costs more than its travel.
            double travel =
                covers(robot, spots[spot]) ? 0.0 : QLineF(robot->pos(), spots[spot]).length();
            // A robot covering spot B sent to spot A costs its travel plus 1000, so robots already
            // in place stay where they are whenever another robot can be used.
            for (qsizetype other = 0; other < spots.size(); ++other)
                if (other != spot && covers(robot, spots[other]))
                    travel += 1000.0;
            chosen << robot;
            tryFrom(cost + travel);
            chosen.removeLast();
        }
    };
    tryFrom(0.0);
    return best;
}

bool ScriptedParticipant::tryGroupCommand(const QList<QPointF> &spots)
{
    ArenaScene *scene = arena();
    const MovementMethod method = scene->movementMethod();
    const int n = int(spots.size());
    // Only formation and translation move a group with one click, and a single spot needs no
    // group.
    if (n < 2 || (method != MovementMethod::Formation && method != MovementMethod::Translation))
        return false;
    RoutePlanner planner = planRoutes();
    const auto landsOnSpots = [&](const QList<QPointF> &destinations) {
        QList<QPointF> open = spots;
        for (const QPointF &d : destinations) {
            // Each destination must claim its own spot within 30 units, so two robots cannot share
            // one.
            const auto it = std::find_if(open.begin(), open.end(), [&](const QPointF &spot) {
                return QLineF(d, spot).length() <= SpotReach - 5;
            });
            if (it == open.end())
                return false;
            open.erase(it);
        }
        return true;
    };
    // What the arena would make of a right click with these robots selected
    // in this order.
    const auto destinationsFor = [&](const QList<ArenaRobot *> &order, const QPointF &click) {
        const QList<QPointF> positions = GroupPlanner::positionsOf(order);
        if (method == MovementMethod::Formation)
            return GroupPlanner::assignSlots(positions, GroupPlanner::formationSlots(click, n));
        return GroupPlanner::translateGroup(positions, click);
    };
    const auto works = [&](const QList<ArenaRobot *> &order, const QPointF &click) {
        const QList<QPointF> destinations = destinationsFor(order, click);
        QList<const ArenaRobot *> movers(order.cbegin(), order.cend());
        // The group must both land on the spots and get there without any step touching a wall or
        // another robot.
        return landsOnSpots(destinations) &&
               planner.groupRunsClear(movers, GroupPlanner::positionsOf(order), destinations);
    };

    // The clicks that could put a group on the spots: for the formation the
    // point the formation's places are centred on, for a translation each
    // spot in turn.
    QList<QPointF> clicks;
    if (method == MovementMethod::Formation) {
        QPointF centre;
        for (const QPointF &spot : spots)
            centre += spot / n;
        for (const QPointF &slot : GroupPlanner::formationSlots(QPointF(0, 0), n))
            centre -= slot / n;
        clicks << viewMouse.landingPoint(centre);
    } else {
        for (const QPointF &spot : spots)
            clicks << viewMouse.landingPoint(spot);
    }

    // Any n of the robots will do.
    const QList<ArenaRobot *> robots = scene->robots();
    QList<QList<ArenaRobot *>> groups;
    // Every subset of exactly n robots, one bit per robot: with 4 robots and n 2, the masks 3, 5,
    // 6, 9, 10 and 12.
    for (int mask = 0; mask < (1 << robots.size()); ++mask) {
        if (int(qPopulationCount(quint32(mask))) != n)
            continue;
        QList<ArenaRobot *> group;
        for (int i = 0; i < robots.size(); ++i)
            if (mask & (1 << i))
                group << robots[i];
        groups << group;
    }
    for (const QList<ArenaRobot *> &group : std::as_const(groups)) {
        for (const QPointF &click : std::as_const(clicks)) {
            if (!works(group, click))
                continue;
            // A failed selection only rules out this group; the next is tried.
            if (!selectOnly(group)) {
                clearFailure();
                continue;
            }
            QList<ArenaRobot *> order;
            for (QGraphicsItem *item : scene->selectedItems())
                order << qgraphicsitem_cast<ArenaRobot *>(item);
            // The scene breaks ties by its own order of the selection.
            if (!works(order, click))
                continue;
            command(click);
            // Stopping is all that is checked here; work reassigns from the new positions
            // afterwards.
            return viewMouse.waitUntilStopped();
        }
    }
    return false;
}

bool ScriptedParticipant::moveAside(ArenaRobot *robot, const QList<QPointF> &avoid)
{
    RoutePlanner planner = planRoutes();
    // Rings 300 to 1500 units out in 150-unit steps, 24 directions 15° apart; the first place more
    // than 250 units from every point to avoid, with 30 units of room and a way there, is taken.
    for (double distance = 300.0; distance <= 1500.0; distance += 150.0) {
        for (int i = 0; i < 24; ++i) {
            const QPointF place =
                viewMouse.landingPoint(robot->pos() + QLineF::fromPolar(distance, 15.0 * i).p2());
            const bool clear = std::all_of(avoid.cbegin(), avoid.cend(), [&](const QPointF &p) {
                return QLineF(place, p).length() > 250.0;
            });
            if (clear && planner.standsFree(robot, place, 30.0) &&
                !planner.route(robot, place).isEmpty()) {
                // Raised for the nested drive, which reads it to limit further clearing.
                ++asideDepth;
                const bool moved = drive(robot, place, 1.0);
                --asideDepth;
                return moved;
            }
        }
    }
    return fail(QStringLiteral("no room to move robot %1 aside").arg(robot->name()));
}

bool ScriptedParticipant::clearWay(ArenaRobot *robot, const QList<QPointF> &way)
{
    QList<QPointF> along{robot->pos()};
    QPointF from = robot->pos();
    for (const QPointF &to : way) {
        // A point about every 25 units along each leg, so no robot between two points of the way
        // is missed; a leg shorter than 25 units still gets its end point.
        const int pieces = qMax(1, int(QLineF(from, to).length() / 25.0));
        for (int i = 1; i <= pieces; ++i)
            along << from + (to - from) * i / pieces;
        from = to;
    }
    bool moved = false;
    for (ArenaRobot *other : arena()->robots()) {
        if (other == robot)
            continue;
        const bool inTheWay = std::any_of(along.cbegin(), along.cend(), [&](const QPointF &p) {
            // Within two radii plus 20 units of any sampled point.
            return QLineF(other->pos(), p).length() < 2 * ArenaRobot::Radius + 20.0;
        });
        // The robot moved aside must keep off both the way and the current group's spots.
        if (inTheWay && moveAside(other, along + currentSpots))
            moved = true;
    }
    return moved;
}

// An achieved group's anchor is deleted, and its replacement may be made at
// the same address: the place tells them apart.
bool ScriptedParticipant::groupOnMap() const
{
    const QList<GoalTarget *> &anchors = arena()->targets();
    // Still listed, and still at the place recorded when achieve began.
    return currentGroup && anchors.contains(currentGroup) &&
           currentGroup->scenePos() == currentGroupAt;
}

bool ScriptedParticipant::achieve(GoalTarget *anchor)
{
    clearFailure();
    QList<QPointF> spots{anchor->scenePos()};
    for (const GoalTarget *target : anchor->linkedTargets())
        spots << target->scenePos();
    currentGroup = anchor;
    currentGroupAt = anchor->scenePos();
    currentSpots = spots;
    working = true;
    const bool done = work(spots);
    working = false;
    currentSpots.clear();
    return done;
}

bool ScriptedParticipant::work(const QList<QPointF> &spots)
{
    if (arena()->robots().size() < spots.size())
        return fail(QStringLiteral("fewer robots than targets"));

    Assignment plan = assign(spots);
    // A group command moves robots even when it does not finish the group, so the plan is remade
    // from where they now stand.
    if (tryGroupCommand(spots))
        plan = assign(spots);
    // The group command already achieved the group.
    if (!groupOnMap())
        return true;

    // At most 12 rounds, each driving every robot that does not yet cover its spot.
    for (int round = 0; round < 12 && groupOnMap(); ++round) {
        bool allCovered = true;
        bool progress = false;
        for (qsizetype i = 0; i < spots.size() && groupOnMap(); ++i) {
            ArenaRobot *robot = plan.robots[i];
            if (covers(robot, spots[i]))
                continue;
            allCovered = false;
            QPointF goal;
            if (!spotGoal(robot, spots[i], &goal)) {
                // Another robot stands where this one should: it makes way.
                ArenaRobot *blocker = nullptr;
                // The robot nearest the spot, other than the one meant for it, is taken as the
                // blocker.
                for (ArenaRobot *other : arena()->robots()) {
                    if (other != robot &&
                        (!blocker || QLineF(other->pos(), spots[i]).length() <
                                         QLineF(blocker->pos(), spots[i]).length()))
                        blocker = other;
                }
                if (blocker && moveAside(blocker, spots))
                    progress = true;
                // Moving a blocker changes who is nearest which spot, so the assignment is made
                // afresh.
                plan = assign(spots);
                continue;
            }
            if (drive(robot, goal, 1.0))
                progress = true;
        }
        if (allCovered || !groupOnMap())
            break;
        // A round in which nothing moved ends the attempt; an earlier, more specific reason is
        // kept if there is one.
        if (!progress)
            return failure().isEmpty() ? fail(QStringLiteral("no robot got any closer")) : false;
    }
    if (groupOnMap()) {
        for (qsizetype i = 0; i < spots.size(); ++i) {
            if (!covers(plan.robots[i], spots[i]))
                return fail(QStringLiteral("the target at (%1, %2) stays uncovered")
                                .arg(spots[i].x())
                                .arg(spots[i].y()));
        }
    }
    // The targets check every 100 ms and the arena ticks after them.
    for (int waited = 0; groupOnMap() && waited < 2000; waited += 50)
        viewMouse.wait(50);
    if (groupOnMap())
        return fail(QStringLiteral("group at (%1, %2) covered but not achieved")
                        .arg(spots.first().x())
                        .arg(spots.first().y()));
    return true;
}

bool ScriptedParticipant::achieveAll(int maxGroups)
{
    ArenaScene *scene = arena();
    // done counts achieved groups and rises only after a success.
    for (int done = 0; done < maxGroups;) {
        if (scene->targets().isEmpty()) {
            if (scene->eventsLeft() == 0)
                return true;
            // One tick for the arena to place the next group.
            viewMouse.wait(ArenaScene::TickInterval);
            if (scene->targets().isEmpty())
                return fail(QStringLiteral("no group on the map, yet events are left"));
            continue;
        }
        // The group nearest to any robot first.
        GoalTarget *next = nullptr;
        double nearest = 1e300;
        // The anchor with the smallest distance to any robot, over every pair of anchor and robot.
        for (GoalTarget *anchor : scene->targets()) {
            for (const ArenaRobot *robot : scene->robots()) {
                const double distance = QLineF(robot->pos(), anchor->scenePos()).length();
                if (distance < nearest) {
                    nearest = distance;
                    next = anchor;
                }
            }
        }
        if (!achieve(next))
            return false;
        ++done;
    }
    return true;
}
