// Guards selecting robots and commanding them with the mouse in a real view of
// the arena: both selection methods, the box and its life, right-click
// commands under both movement methods, and every line written to the log and
// to standard output on the way.
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/goaltarget.h"
#include "arena/selectionbox.h"
#include "base/mylogger.h"
#include "participant/scriptedparticipant.h"
#include "participant/viewmouse.h"
#include "support/arenafixture.h"
#include "support/logevents.h"
#include "support/stdoutcapture.h"

#include <QGraphicsView>
#include <QRubberBand>
#include <QTest>

#include <memory>

using Names = QStringList;
using Destinations = QMap<QString, QPointF>;

namespace {

QString at(const QPointF &p)
{
    // QString::arg with a double uses the 'g' format and its default precision, so trailing zeros
    // fall away and the origin comes out as "(0, 0)", which is the form the expected log lines
    // below are written in.
    return QString("(%1, %2)").arg(p.x()).arg(p.y());
}

// Whether the box drawn on the viewport runs from one pixel to the other, to
// the pixel (how the last row and column fall depends on the direction).
bool spans(const QRect &box, const QPoint &a, const QPoint &b)
{
    // Each edge may be off by one pixel. For example, a left drag from pixel (100, 100) to (80,
    // 100) gives a box from 79 to 100; the left edge is 79 against a minimum of 80, a difference
    // of 1, so it still passes.
    return qAbs(box.left() - qMin(a.x(), b.x())) <= 1 &&
           qAbs(box.right() - qMax(a.x(), b.x())) <= 1 &&
           qAbs(box.top() - qMin(a.y(), b.y())) <= 1 &&
           qAbs(box.bottom() - qMax(a.y(), b.y())) <= 1;
}

// The window's four robots: "0" to "3" from left to right on y = 400.
const QList<QPointF> robotStarts = {{-150, 400}, {0, 400}, {150, 400}, {300, 400}};

} // namespace

// Each test calls makeArena to build a shown arena with four robots, then drives it with ViewMouse
// at scene points or pixels. It reads the log through newEvents, whose cursor `seen` returns only
// lines not yet returned. Diagnostics on standard output are checked with a local StdoutCapture.
// cleanup tears these down in a fixed order and resets the cursor.
class TestArenaSelection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void viewDeliversClicksAtTheScenePointOfTheirPixel();
    void boxCoversThePixelsQt4Gave_data();
    void boxCoversThePixelsQt4Gave();
    void clickingRobotsAddsThemAndLogsEachNewSelection();
    void clickWhereNoRobotStands_data();
    void clickWhereNoRobotStands();
    void coordinatesAreWrittenWithSixSignificantDigits();
    void dragSelectsExactlyTheTouchedRobotsAndLogsEachChange();
    void plainClickInBoxModeSelectsOneRobotWithoutALine();
    void rightClickCommandsTheSelection_data();
    void rightClickCommandsTheSelection();
    void singleCommandLeavesTheGroupLinks();
    void rightPressDuringADragCommandsTheBoxedRobotsAndTheBoxGoesOn();
    void secondPressDuringADragReplacesTheBox();
    void boxFollowsAScrolledView();
    void middleButtonSelectsLikeTheLeft_data();
    void middleButtonSelectsLikeTheLeft();
    void doubleClickWritesTwoPressesAndTwoReleases_data();
    void doubleClickWritesTwoPressesAndTwoReleases();
    void otherMethodsOnlyLogTheClicks();
    void openBoxGoesWithTheArena();

private:
    // In the tests below, selection method 1 selects by clicking and 2 by dragging a box. Movement
    // method 1 moves groups into a formation and 2 moves them by translation. -1 for both gives an
    // arena that selects and commands nothing.
    void makeArena(int selectionMethod, int movementMethod,
                   const QString &map = QStringLiteral("simple.png"));
    // Returns nullptr when no robot has that name; callers dereference the result at once, so they
    // must only pass "0" to "3".
    ArenaRobot *robot(const QString &name) const;
    // Sorted so that comparisons ignore selection order. The cast assumes every selected item is
    // an ArenaRobot.
    Names selectedNames() const;
    // The log's events since the last call.
    QStringList newEvents();
    QString selectionLine() const;
    QList<QRubberBand *> bands() const;

    // Keeps the selection's diagnostic lines out of the test's output.
    std::unique_ptr<StdoutCapture> quiet;
    ArenaFixture fixture;
    std::unique_ptr<QGraphicsView> view;
    // Holds the view it was built on, so cleanup resets it before the arena and the view go.
    std::unique_ptr<ViewMouse> mouse;
    // The number of log events already handed out by newEvents; cleanup zeroes it so the next test
    // counts from the start of its log.
    qsizetype seen = 0;
};

void TestArenaSelection::init()
{
    // Made before fixture.init so diagnostics printed while the fixture starts are kept out of the
    // output too.
    quiet = std::make_unique<StdoutCapture>(StdoutCapture::selectionDiagnostics());
    fixture.init();
}

void TestArenaSelection::cleanup()
{
    // Order matters: the mouse goes first, then the arena while its view still exists (an open box
    // lives on the view's viewport), then the view, and only then the fixture's own state.
    mouse.reset();
    fixture.deleteArena();
    view.reset();
    fixture.cleanup();
    quiet.reset();
    seen = 0;
}

// The test window's arena and view: 5000 units in 581 pixels.
void TestArenaSelection::makeArena(int selectionMethod, int movementMethod, const QString &map)
{
    ArenaScene *arena = fixture.makeArena(5000.0, map, selectionMethod, movementMethod);
    // Creation order gives the names "0" to "3", so robots()[i] starts at robotStarts[i].
    const char *colours[] = {"green", "blue", "yellow", "red"};
    for (int i = 0; i < 4; ++i)
        arena->addRobot(colours[i], int(robotStarts[i].x()), int(robotStarts[i].y()));
    view = std::make_unique<QGraphicsView>();
    // 581 pixels for the arena's 5000 units; the tests' pixel coordinates and box geometries
    // depend on this size.
    view->resize(581, 581);
    arena->showIn(view.get());
    view->show();
    // Mapping scene points to pixels and delivering mouse events need an exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    mouse = std::make_unique<ViewMouse>(view.get());
    // Discards whatever the setup logged, so each test's first newEvents call returns only the
    // lines its own actions caused.
    newEvents();
}

ArenaRobot *TestArenaSelection::robot(const QString &name) const
{
    for (ArenaRobot *r : fixture.arena()->robots())
        if (r->name() == name)
            return r;
    return nullptr;
}

Names TestArenaSelection::selectedNames() const
{
    Names names;
    for (QGraphicsItem *item : fixture.arena()->selectedItems())
        names << qgraphicsitem_cast<ArenaRobot *>(item)->name();
    names.sort();
    return names;
}

QStringList TestArenaSelection::newEvents()
{
    const QStringList all = logEvents(*fixture.log());
    // For example, with 5 events in the log and seen at 3, this returns the last 2 and sets seen
    // to 5.
    const QStringList fresh = all.mid(seen);
    seen = all.size();
    return fresh;
}

// The selection line as the arena must write it now: names in creation
// order, which is the order of the arena's robots.
QString TestArenaSelection::selectionLine() const
{
    // Each name is followed by a space, so robots "0" and "2" give "{0 2 } Size: 2" and no
    // selection gives "{} Size: 0".
    QString names;
    int size = 0;
    for (const ArenaRobot *robot : fixture.arena()->robots()) {
        if (robot->isSelected()) {
            names += robot->name() + ' ';
            ++size;
        }
    }
    return QString("New Robot Selection: {%1} Size: %2").arg(names).arg(size);
}

QList<QRubberBand *> TestArenaSelection::bands() const
{
    // findChildren searches recursively, so this counts every rubber band anywhere on the
    // viewport, not just the arena's current box.
    return view->viewport()->findChildren<QRubberBand *>();
}

// Everything below aims at scene points; what the arena gets is the scene
// point of the whole pixel that shows it, as with a real mouse.
void TestArenaSelection::viewDeliversClicksAtTheScenePointOfTheirPixel()
{
    makeArena(1, 1);
    const QPointF aim(-146.0, 397.0);
    // The scene point of the pixel that shows `aim`; expected log lines use it, because the arena
    // never sees the exact aimed point.
    const QPointF landing = mouse->landingPoint(aim);
    // The landing point may lie at most half a pixel (0.5 / ArenaScene::ViewScale) away from the
    // aim, with 50% slack for rounding.
    QVERIFY(QLineF(aim, landing).length() < 0.5 / ArenaScene::ViewScale * 1.5);
    mouse->click(Qt::LeftButton, aim);
    const QStringList events = newEvents();
    QCOMPARE(events.first(), "Left Mouse Down at Position: " + at(landing));
    QCOMPARE(events.last(), "Left Mouse Release at Position: " + at(landing));
    // The origin falls exactly on a pixel, which is why right clicks at (0, 0) elsewhere can
    // expect "(0, 0)" in the log without a landing point.
    QCOMPARE(mouse->landingPoint(QPointF(0, 0)), QPointF(0, 0));
}

void TestArenaSelection::clickingRobotsAddsThemAndLogsEachNewSelection()
{
    makeArena(1, 1);
    // A local capture that collects the diagnostic lines printed by the three clicks below, for
    // the comparison at the end.
    StdoutCapture out(StdoutCapture::selectionDiagnostics());
    const QPointF first = mouse->landingPoint(robot("0")->pos());
    const QPointF second = mouse->landingPoint(robot("2")->pos());

    mouse->click(Qt::LeftButton, first);
    // The selection line is written while the button is down, between the press line and the
    // release line.
    QCOMPARE(newEvents(), (QStringList{"Left Mouse Down at Position: " + at(first),
                                       "New Robot Selection: {0 } Size: 1",
                                       "Left Mouse Release at Position: " + at(first)}));
    mouse->click(Qt::LeftButton, second);
    QCOMPARE(selectedNames(), (Names{"0", "2"}));
    const QString both = "New Robot Selection: {0 2 } Size: 2";
    QCOMPARE(newEvents(), (QStringList{"Left Mouse Down at Position: " + at(second), both,
                                       "Left Mouse Release at Position: " + at(second)}));
    // Clicking a selected robot again keeps the selection and writes no line.
    mouse->click(Qt::LeftButton, first);
    QCOMPARE(newEvents(), (QStringList{"Left Mouse Down at Position: " + at(first),
                                       "Left Mouse Release at Position: " + at(first)}));
    QCOMPARE(selectedNames(), (Names{"0", "2"}));

    // The view hands the scene no item position, so the press is at (0, 0)
    // in the receiving item's coordinates.
    const QStringList once = {"Mouse press at (0.00, 0.00) collides with 1 items",
                              "Selected a Robot."};
    // Each press prints its collision line and "Selected a Robot." even when nothing changes; only
    // the count that follows shows the current selection size.
    QCOMPARE(out.lines(), once + QStringList{"Number of robots selected: 1"} + once +
                              QStringList{"Number of robots selected: 2"} + once +
                              QStringList{"Number of robots selected: 2"});
}

void TestArenaSelection::clickWhereNoRobotStands_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("selectFirst"); // robot "1" selected before the click
    QTest::addColumn<Names>("selectedAfter");
    QTest::addColumn<bool>("emptySelectionLine");
    QTest::addColumn<QStringList>("diagnostics");

    const QString deselect = QStringLiteral("Deselecting all the robots.");
    const QString none = QStringLiteral("Mouse press at (0.00, 0.00) collides with 0 items");
    const QString one = QStringLiteral("Mouse press at (0.00, 0.00) collides with 1 items");
    // A press on a wall collides with one item and leaves robot "1" selected, so no selection line
    // is written.
    QTest::newRow("wall") << "cavesq.png" << QPointF(1000, -100) << true << Names{"1"} << false
                          << QStringList{one};
    // The target placed at (-1000, -1000) in the test catches the press, so the selection stays as
    // it was.
    QTest::newRow("target no robot covers")
        << "simple.png" << QPointF(-1000, -1000) << true << Names{"1"} << false << QStringList{one};
    // Clearing the selection from {1} to nothing changes it, so the empty selection line is
    // written.
    QTest::newRow("bare floor") << "simple.png" << QPointF(-1500, -1500) << true << Names{} << true
                                << QStringList{none, deselect};
    QTest::newRow("transparent pixels of a map with walls")
        << "cavesq.png" << QPointF(-1500, 1500) << true << Names{} << true
        << QStringList{none, deselect};
    // The deselect diagnostic is still printed, but the written selection is already empty, so no
    // line is added.
    QTest::newRow("bare floor, nothing selected")
        << "simple.png" << QPointF(-1500, -1500) << false << Names{} << false
        << QStringList{none, deselect};
    // The robot and the target under it both collide; robot "3" joins "1", and selectionLine gives
    // the line for both.
    QTest::newRow("robot standing on a target")
        << "simple.png" << robotStarts[3] << true << Names{"1", "3"} << false
        << QStringList{"Mouse press at (0.00, 0.00) collides with 2 items", "Selected a Robot.",
                       "Number of robots selected: 2"};
}

void TestArenaSelection::clickWhereNoRobotStands()
{
    QFETCH(QString, map);
    QFETCH(QPointF, point);
    QFETCH(bool, selectFirst);
    QFETCH(Names, selectedAfter);
    QFETCH(bool, emptySelectionLine);
    QFETCH(QStringList, diagnostics);

    makeArena(1, 1, map);
    // Both targets are added after the robots; the second lies under robot "3".
    fixture.arena()->addTargetGroupAt(1, -1000, -1000);
    fixture.arena()->addTargetGroupAt(1, robotStarts[3].x(), robotStarts[3].y());
    if (selectFirst)
        mouse->click(Qt::LeftButton, robot("1")->pos());
    // Drops the lines from selecting robot "1" so that `expected` holds only the click under test.
    newEvents();

    StdoutCapture out(StdoutCapture::selectionDiagnostics());
    const QPointF landing = mouse->landingPoint(point);
    mouse->click(Qt::LeftButton, point);
    QStringList expected{"Left Mouse Down at Position: " + at(landing)};
    // Only two rows expect a selection line: the empty one when a selection was cleared, and the
    // two-robot line when robot "3" is added.
    if (emptySelectionLine)
        expected << "New Robot Selection: {} Size: 0";
    else if (selectedAfter.size() == 2)
        expected << selectionLine();
    expected << "Left Mouse Release at Position: " + at(landing);
    QCOMPARE(newEvents(), expected);
    QCOMPARE(selectedNames(), selectedAfter);
    QCOMPARE(out.lines(), diagnostics);

    // The same click again changes nothing and writes no selection line.
    mouse->click(Qt::LeftButton, point);
    QCOMPARE(newEvents(), (QStringList{"Left Mouse Down at Position: " + at(landing),
                                       "Left Mouse Release at Position: " + at(landing)}));
}

// Six significant digits, trailing zeros dropped, as the readers of the log
// expect.
void TestArenaSelection::coordinatesAreWrittenWithSixSignificantDigits()
{
    makeArena(-1, -1);
    // Clicks given directly in pixels, so the logged coordinates come from the view's own mapping
    // and show its unrounded digits.
    mouse->clickPixel(Qt::LeftButton, QPoint(272, 335));
    mouse->clickPixel(Qt::RightButton, QPoint(289, 0));
    // A right click logs only its press; under these methods the release writes nothing.
    QCOMPARE(newEvents(), (QStringList{"Left Mouse Down at Position: (-146.932, 397.58)",
                                       "Left Mouse Release at Position: (-146.932, 397.58)",
                                       "Right Mouse Down at Position: (0, -2497.84)"}));
}

void TestArenaSelection::dragSelectsExactlyTheTouchedRobotsAndLogsEachChange()
{
    makeArena(2, 1);
    // From above and left of robot "0" to below robot "1", by way of points
    // where the box touches nothing, then "0", then "0" and "1", then "0" again.
    const QPointF start(-260, 300);
    // Taken before the press, since the press line is written at the landing point, not at
    // `start`.
    const QPointF landing = mouse->landingPoint(start);
    mouse->press(Qt::LeftButton, start);
    // The press opens exactly one rubber band, and it is the one the arena reports as its box.
    QCOMPARE(bands().size(), 1);
    QCOMPARE(fixture.arena()->selectionBox(), bands().first());
    QVERIFY(fixture.arena()->selectionBox()->isVisible());

    const QList<QPointF> moves = {{-220, 330}, {-140, 420}, {-40, 460}, {-90, 460}};
    const QList<Names> touched = {{}, {"0"}, {"0", "1"}, {"0"}};
    QStringList lines{"Left Mouse Down at Position: " + at(landing)};
    Names before;
    for (int i = 0; i < moves.size(); ++i) {
        mouse->moveTo(moves[i]);
        QCOMPARE(selectedNames(), touched[i]);
        // A line is written only when the selection changes. Tracing the moves: {} (no line, since
        // it was already empty), {0} (line), {0, 1} (line), then {0} again (line), which gives the
        // three lines checked after the loop.
        if (touched[i] != before)
            lines << selectionLine();
        before = touched[i];
        // The box runs from the press pixel to the current pixel, checked after every move.
        QVERIFY(spans(fixture.arena()->selectionBox()->geometry(), mouse->pixelOf(start),
                      mouse->pixelOf(moves[i])));
    }
    mouse->release(Qt::LeftButton, moves.last());
    lines << "Left Mouse Release at Position: " + at(mouse->landingPoint(moves.last()));
    QCOMPARE(newEvents(), lines);
    QCOMPARE(lines.filter("New Robot Selection").size(), 3);
    QCOMPARE(selectedNames(), (Names{"0"}));
    // Releasing the button deletes the box, and the last selection stays.
    QVERIFY(fixture.arena()->selectionBox() == nullptr);
    QVERIFY(bands().isEmpty());
}

void TestArenaSelection::plainClickInBoxModeSelectsOneRobotWithoutALine()
{
    makeArena(2, 2);
    const QPointF one = mouse->landingPoint(robot("1")->pos());
    // In box mode a press and release without movement still selects the robot under it, but
    // writes no selection line.
    mouse->click(Qt::LeftButton, one);
    QCOMPARE(newEvents(), (QStringList{"Left Mouse Down at Position: " + at(one),
                                       "Left Mouse Release at Position: " + at(one)}));
    QCOMPARE(selectedNames(), (Names{"1"}));
    QVERIFY(bands().isEmpty());

    // The next press deselects it; the written selection is still the empty
    // one, so again no line.
    const QPointF floor = mouse->landingPoint(QPointF(-1500, -1500));
    // The press alone clears the selection; with the box open and nothing in it, the selection is
    // still empty at release.
    mouse->press(Qt::LeftButton, floor);
    QCOMPARE(selectedNames(), Names{});
    QCOMPARE(newEvents(), QStringList{"Left Mouse Down at Position: " + at(floor)});
    mouse->release(Qt::LeftButton, floor);
    QCOMPARE(selectedNames(), Names{});
    QCOMPARE(newEvents(), QStringList{"Left Mouse Release at Position: " + at(floor)});

    // A plain click on a robot while another is selected selects it alone.
    mouse->click(Qt::LeftButton, robot("2")->pos());
    mouse->click(Qt::LeftButton, robot("3")->pos());
    QCOMPARE(selectedNames(), (Names{"3"}));
}

void TestArenaSelection::rightClickCommandsTheSelection_data()
{
    QTest::addColumn<int>("movementMethod");
    QTest::addColumn<Names>("selection");
    QTest::addColumn<Destinations>("destinations");

    // All commands are right clicks at the scene's origin, with the robots at
    // (-150, 400), (0, 400), (150, 400) and (300, 400).
    for (int method : {1, 2}) {
        const QString m = QString::number(method);
        QTest::newRow(qPrintable("nothing selected, method " + m))
            << method << Names{} << Destinations{};
        QTest::newRow(qPrintable("one robot, method " + m))
            << method << Names{"2"} << Destinations{{"2", {0, 0}}};
    }
    QTest::newRow("two robots, formation")
        << 1 << Names{"1", "3"} << Destinations{{"1", {-125, 0}}, {"3", {125, 0}}};
    // The command lists the robots in creation order, not in click order.
    QTest::newRow("two robots clicked in reverse, formation")
        << 1 << Names{"3", "1"} << Destinations{{"1", {-125, 0}}, {"3", {125, 0}}};
    // In every translation row the robots keep their spacing, and each destination is the robot's
    // start shifted by (0, -400).
    QTest::newRow("two robots, translation")
        << 2 << Names{"1", "3"} << Destinations{{"1", {0, 0}}, {"3", {300, 0}}};
    QTest::newRow("three robots, formation")
        << 1 << Names{"0", "1", "2"}
        << Destinations{{"0", {-125, 125}}, {"1", {0, -125}}, {"2", {125, 125}}};
    QTest::newRow("three robots, translation")
        << 2 << Names{"0", "1", "2"}
        << Destinations{{"0", {-150, 0}}, {"1", {0, 0}}, {"2", {150, 0}}};
    QTest::newRow("four robots, formation")
        << 1 << Names{"0", "1", "2", "3"}
        << Destinations{
               {"0", {-125, 125}}, {"1", {-125, -125}}, {"2", {125, 125}}, {"3", {125, -125}}};
    QTest::newRow("four robots, translation")
        << 2 << Names{"0", "1", "2", "3"}
        << Destinations{{"0", {-150, 0}}, {"1", {0, 0}}, {"2", {150, 0}}, {"3", {300, 0}}};
    // With movement method -1 a group is neither commanded nor linked, and no command line is
    // written.
    QTest::newRow("two robots, no group method") << -1 << Names{"1", "3"} << Destinations{};
}

void TestArenaSelection::rightClickCommandsTheSelection()
{
    QFETCH(int, movementMethod);
    QFETCH(Names, selection);
    QFETCH(Destinations, destinations);

    makeArena(1, movementMethod);
    // Clicks add robots one by one in the row's order, which for the reverse row differs from
    // creation order.
    for (const QString &name : selection)
        mouse->click(Qt::LeftButton, robot(name)->pos());
    Names sorted = selection;
    sorted.sort();
    QCOMPARE(selectedNames(), sorted);
    // Discards the selection lines so that only the right click's lines are compared.
    newEvents();
    // Selection order is creation order, whatever the order of the clicks.
    QList<ArenaRobot *> order;
    for (ArenaRobot *r : fixture.arena()->robots())
        if (selection.contains(r->name()))
            order << r;

    mouse->click(Qt::RightButton, QPointF(0, 0));
    QStringList expected{"Right Mouse Down at Position: (0, 0)"};
    // A single robot gets its own line format, whatever the movement method.
    if (selection.size() == 1) {
        expected << "Robot " + selection.first() + " ordered to move to (0, 0)";
    } else if (!destinations.isEmpty()) {
        // The line has a space both after the colon and before each name, so two robots give
        // "Robot Group move command:  1 to (-125, 0),  3 to (125, 0), ".
        QString line = "Robot Group move command: ";
        for (ArenaRobot *r : order)
            line += " " + r->name() + " to " + at(destinations[r->name()]) + ", ";
        expected << line;
    }
    QCOMPARE(newEvents(), expected);
    QCOMPARE(selectedNames(), sorted);

    for (ArenaRobot *r : fixture.arena()->robots()) {
        const bool sent = destinations.contains(r->name());
        // Only robots that received a destination are moving; the others stay put.
        QCOMPARE(r->isMoving(), sent);
        if (sent)
            QCOMPARE(r->destination(), destinations[r->name()]);
        // A group command links each robot to the others, in selection order.
        QList<ArenaRobot *> mates;
        // A robot's group holds the other selected robots in creation order, and is empty when it
        // is alone or not selected.
        if (selection.size() > 1 && order.contains(r))
            for (ArenaRobot *other : std::as_const(order))
                if (other != r)
                    mates << other;
        QCOMPARE(r->group(), mates);
    }
}

void TestArenaSelection::singleCommandLeavesTheGroupLinks()
{
    makeArena(1, 1);
    for (const char *name : {"0", "1", "2"})
        mouse->click(Qt::LeftButton, robot(name)->pos());
    // A group command over three robots links each of them to the other two.
    mouse->click(Qt::RightButton, QPointF(0, -1000));
    const QList<ArenaRobot *> mates = robot("0")->group();
    QCOMPARE(mates.size(), 2);

    // Selects robot "0" alone, so the next right click is a single command.
    QVERIFY(ScriptedParticipant(view.get()).selectOnly({robot("0")}));
    mouse->click(Qt::RightButton, QPointF(-1000, -1000));
    // The single command leaves robot "0"'s group links from the earlier group command unchanged.
    QCOMPARE(robot("0")->group(), mates);
}

// The box keeps its corner where it was opened and goes on selecting after a
// right click, which commands the robots boxed so far.
void TestArenaSelection::rightPressDuringADragCommandsTheBoxedRobotsAndTheBoxGoesOn()
{
    makeArena(2, 2);
    const QPointF start(-260, 300);
    mouse->press(Qt::LeftButton, start);
    mouse->moveTo(QPointF(-40, 460));
    QCOMPARE(selectedNames(), (Names{"0", "1"}));
    // Drops the press line and the selection lines from the drag.
    newEvents();

    mouse->press(Qt::RightButton, QPointF(0, 0));
    const QStringList command = newEvents();
    QCOMPARE(command.size(), 2);
    QCOMPARE(command[0], QStringLiteral("Right Mouse Down at Position: (0, 0)"));
    // The two spaces come from the colon's space plus the space before the first name, so at least
    // one robot is listed.
    QVERIFY2(command[1].startsWith("Robot Group move command:  "), qPrintable(command[1]));
    QVERIFY(robot("0")->isMoving() && robot("1")->isMoving());
    // The right press leaves the box open and keeps it.
    QCOMPARE(bands().size(), 1);

    // The box still grows from `start`; robot "2" is now inside it. Its selection line is written
    // here and checked at the final comparison.
    mouse->moveTo(QPointF(110, 460));
    QCOMPARE(selectedNames(), (Names{"0", "1", "2"}));
    QVERIFY(spans(fixture.arena()->selectionBox()->geometry(), mouse->pixelOf(start),
                  mouse->pixelOf(QPointF(110, 460))));

    // Releasing the right button ends the box; the left release then only
    // writes its line.
    mouse->release(Qt::RightButton, QPointF(110, 460));
    QVERIFY(bands().isEmpty());
    mouse->moveTo(QPointF(400, 460));
    QCOMPARE(selectedNames(), (Names{"0", "1", "2"}));
    mouse->release(Qt::LeftButton, QPointF(400, 460));
    QCOMPARE(newEvents(),
             (QStringList{selectionLine(), "Left Mouse Release at Position: " +
                                               at(mouse->landingPoint(QPointF(400, 460)))}));
    QCOMPARE(selectedNames(), (Names{"0", "1", "2"}));
}

void TestArenaSelection::secondPressDuringADragReplacesTheBox()
{
    makeArena(2, 1);
    mouse->press(Qt::LeftButton, QPointF(-260, 300));
    mouse->moveTo(QPointF(-40, 460));
    // A QPointer, so the deletion of the first box can be observed once the second press replaces
    // it.
    QPointer<QRubberBand> first = fixture.arena()->selectionBox();
    QVERIFY(first);

    const QPointF second(500, 300);
    // A middle press during a drag opens a new box from its own point and clears the selection at
    // once.
    mouse->press(Qt::MiddleButton, second);
    QVERIFY(first.isNull());
    QCOMPARE(bands().size(), 1);
    QCOMPARE(selectedNames(), Names{});
    mouse->moveTo(QPointF(260, 460));
    // The box from (500, 300) to (260, 460) contains only robot "3", which starts at (300, 400).
    QCOMPARE(selectedNames(), (Names{"3"}));
    QVERIFY(spans(fixture.arena()->selectionBox()->geometry(), mouse->pixelOf(second),
                  mouse->pixelOf(QPointF(260, 460))));

    mouse->release(Qt::MiddleButton, QPointF(260, 460));
    // Both buttons are released; after that no band is left on the viewport.
    mouse->release(Qt::LeftButton, QPointF(260, 460));
    QVERIFY(bands().isEmpty());
    QCOMPARE(selectedNames(), (Names{"3"}));
}

// A view too small for the arena scrolls under a held box; the box's fixed
// corner stays on the scene point where it was opened.
void TestArenaSelection::boxFollowsAScrolledView()
{
    makeArena(2, 1);
    // At 300 pixels the view can no longer show the whole arena, so centerOn actually scrolls.
    view->resize(300, 300);
    view->centerOn(0, 400);
    const QPointF start(-260, 300);
    mouse->press(Qt::LeftButton, start);
    mouse->moveTo(QPointF(-200, 350));
    // Scrolls while the button is held; the box's fixed pixel corner has to move with its scene
    // point.
    view->centerOn(200, 400);
    mouse->moveTo(QPointF(110, 460));
    QCOMPARE(selectedNames(), (Names{"0", "1", "2"}));
    // Uses mapFromScene after the scroll, because the press pixel no longer shows `start`.
    QVERIFY(spans(fixture.arena()->selectionBox()->geometry(), view->mapFromScene(start),
                  mouse->pixelOf(QPointF(110, 460))));
    mouse->release(Qt::LeftButton, QPointF(110, 460));
}

void TestArenaSelection::middleButtonSelectsLikeTheLeft_data()
{
    QTest::addColumn<int>("selectionMethod");
    QTest::newRow("clicks") << 1;
    QTest::newRow("box") << 2;
}

void TestArenaSelection::middleButtonSelectsLikeTheLeft()
{
    QFETCH(int, selectionMethod);
    makeArena(selectionMethod, 1);
    const QPointF zero = mouse->landingPoint(robot("0")->pos());
    // The middle press is logged as a left press and selects the same way.
    mouse->press(Qt::MiddleButton, zero);
    QStringList expected{"Left Mouse Down at Position: " + at(zero)};
    if (selectionMethod == 1) {
        expected << "New Robot Selection: {0 } Size: 1";
        QCOMPARE(selectedNames(), (Names{"0"}));
    } else {
        QCOMPARE(bands().size(), 1);
        // In box mode the move to (0, 460) makes a box that takes in robots "0" and "1".
        mouse->moveTo(QPointF(0, 460));
        QCOMPARE(selectedNames(), (Names{"0", "1"}));
        expected << selectionLine();
    }
    // A middle release writes no line, so `expected` ends without a release.
    mouse->release(Qt::MiddleButton, QPointF(0, 460));
    QCOMPARE(newEvents(), expected);
    QVERIFY(bands().isEmpty());
}

void TestArenaSelection::doubleClickWritesTwoPressesAndTwoReleases_data()
{
    QTest::addColumn<int>("selectionMethod");
    QTest::addColumn<bool>("selectionLine");
    QTest::newRow("clicks") << 1 << true;
    QTest::newRow("box") << 2 << false;
}

void TestArenaSelection::doubleClickWritesTwoPressesAndTwoReleases()
{
    QFETCH(int, selectionMethod);
    QFETCH(bool, selectionLine);
    makeArena(selectionMethod, 1);
    const QPointF zero = mouse->landingPoint(robot("0")->pos());
    // The second click lands on an already selected robot; in box mode even the first one writes
    // no selection line.
    mouse->doubleClick(Qt::LeftButton, zero);
    const QString down = "Left Mouse Down at Position: " + at(zero);
    const QString up = "Left Mouse Release at Position: " + at(zero);
    QStringList expected{down};
    if (selectionLine)
        expected << "New Robot Selection: {0 } Size: 1";
    expected << up << down << up;
    QCOMPARE(newEvents(), expected);
    QCOMPARE(selectedNames(), (Names{"0"}));
    QVERIFY(bands().isEmpty());
}

// The tutorial's picture arenas select nothing and command nothing; the
// clicks are still written down.
void TestArenaSelection::otherMethodsOnlyLogTheClicks()
{
    makeArena(-1, -1);
    StdoutCapture out(StdoutCapture::selectionDiagnostics());
    const QPointF zero = mouse->landingPoint(robot("0")->pos());
    // The drag ends at an unadjusted scene point, so only the start of its release line is
    // compared.
    mouse->drag(zero, robot("2")->pos());
    mouse->click(Qt::RightButton, QPointF(0, 0));
    const QStringList events = newEvents();
    QCOMPARE(events.size(), 3);
    QCOMPARE(events[0], "Left Mouse Down at Position: " + at(zero));
    QVERIFY(events[1].startsWith("Left Mouse Release at Position: "));
    QCOMPARE(events[2], QStringLiteral("Right Mouse Down at Position: (0, 0)"));
    QVERIFY(fixture.arena()->selectedItems().isEmpty());
    QVERIFY(bands().isEmpty());
    // These methods print no selection diagnostics at all.
    QVERIFY(out.lines().isEmpty());
}

// An arena that goes while a box is open takes the box with it.
void TestArenaSelection::openBoxGoesWithTheArena()
{
    makeArena(2, 1);
    mouse->press(Qt::LeftButton, QPointF(-260, 300));
    QCOMPARE(bands().size(), 1);
    // The mouse goes before the arena, in the same order as cleanup.
    mouse.reset();
    fixture.deleteArena();
    QVERIFY(bands().isEmpty());
}

void TestArenaSelection::boxCoversThePixelsQt4Gave_data()
{
    QTest::addColumn<QPoint>("drag"); // from the press, in pixels
    QTest::addColumn<QRect>("box");   // from pixel (100, 100)
    // Dragged up or left, the box reaches one pixel further on each side
    // than Qt 6's normalized() would give (80 to 99 for a drag left by 20).
    QTest::newRow("right and down") << QPoint(20, 30) << QRect(QPoint(100, 100), QPoint(119, 129));
    // A left drag of 20 pixels spans from 79 to 100, which makes the box 22 pixels wide.
    QTest::newRow("left and down") << QPoint(-20, 30) << QRect(QPoint(79, 100), QPoint(100, 129));
    QTest::newRow("right and up") << QPoint(20, -30) << QRect(QPoint(100, 69), QPoint(119, 100));
    QTest::newRow("left and up") << QPoint(-20, -30) << QRect(QPoint(79, 69), QPoint(100, 100));
    // Without horizontal movement, right ends one pixel left of left, so the box has zero width;
    // the same holds for height in the next row.
    QTest::newRow("straight down") << QPoint(0, 30) << QRect(QPoint(100, 100), QPoint(99, 129));
    QTest::newRow("straight left") << QPoint(-20, 0) << QRect(QPoint(79, 100), QPoint(100, 99));
}

// The box as drawn on the view and as it selects, through the real view.
void TestArenaSelection::boxCoversThePixelsQt4Gave()
{
    QFETCH(QPoint, drag);
    QFETCH(QRect, box);
    const QPoint origin(100, 100);
    // Checks the pure geometry function first, so a failure separates the arithmetic from the
    // view's event path.
    QCOMPARE(SelectionBox::fromDrag(origin, origin + drag), box);

    makeArena(2, 1);
    // Pixel calls avoid landing-point rounding, so the geometry is compared exactly rather than
    // with spans.
    mouse->pressPixel(Qt::LeftButton, origin);
    mouse->movePixel(origin + drag);
    QVERIFY(fixture.arena()->selectionBox());
    QCOMPARE(fixture.arena()->selectionBox()->geometry(), box);
    mouse->releasePixel(Qt::LeftButton, origin + drag);
}

// QTEST_MAIN builds the GUI application object that the shown view needs.
QTEST_MAIN(TestArenaSelection)
#include "tst_arenaselection.moc"
