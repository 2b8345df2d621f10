// Guards the arena against whatever a mouse can do: tens of thousands of
// random presses, moves, releases and double clicks of every button, inside
// and outside the view, while robots move and groups come and go. Nothing may
// crash, no box may be left behind, only robots may be selected, and every
// line written must be one the study log's readers know.
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "base/mylogger.h"
#include "base/studylogreader.h"
#include "base/studyrandom.h"
#include "forms/groupmethodtester.h"
#include "participant/viewmouse.h"
#include "support/stdoutcapture.h"

#include <QGraphicsView>
#include <QRubberBand>
#include <QTemporaryDir>
#include <QTest>

#include <random>

// One data-driven case runs the whole storm once per row, each row with its own map, selection
// method, movement method and seed.
class TestInputStorm : public QObject
{
    Q_OBJECT

private slots:
    void stormLeavesTheArenaSound_data();
    void stormLeavesTheArenaSound();
};

void TestInputStorm::stormLeavesTheArenaSound_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<int>("selectionMethod");
    QTest::addColumn<int>("movementMethod");
    QTest::addColumn<unsigned>("seed");
    // Selection method 1 is clicking and 2 a dragged box, movement 1 is formation and 2
    // translation, as the row names say; the numbers are cast to the enums below.
    QTest::newRow("clicks, formation") << "rooms.png" << 1 << 1 << 1u;
    QTest::newRow("clicks, translation") << "cavesq.png" << 1 << 2 << 2u;
    QTest::newRow("box, formation") << "simple.png" << 2 << 1 << 3u;
    QTest::newRow("box, translation") << "rooms.png" << 2 << 2 << 4u;
}

void TestInputStorm::stormLeavesTheArenaSound()
{
    QFETCH(QString, map);
    QFETCH(int, selectionMethod);
    QFETCH(int, movementMethod);
    QFETCH(unsigned, seed);

    QTemporaryDir dir;
    MyLogger log(dir.filePath("log.txt"));
    StdoutCapture out(StdoutCapture::selectionDiagnostics());
    // The same seed drives the program's random source and, below, the storm's own generator, so a
    // failing row replays the same run.
    StudyRandom::seed(seed);
    GroupMethodTester window(&log, map, SelectionMethod(selectionMethod),
                             MovementMethod(movementMethod));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *view = window.findChild<QGraphicsView *>("arenaView");
    ArenaScene *arena = window.arena();
    ViewMouse mouse(view);
    QWidget *viewport = view->viewport();

    std::mt19937 random(seed);
    // below(n) yields a value from 0 to n - 1, so n must be above zero.
    const auto below = [&](int n) { return int(random() % unsigned(n)); };
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton,
                                       Qt::BackButton};
    // Mostly near the robots, where selections change; sometimes anywhere,
    // sometimes outside the view, as during a drag.
    const auto somewhere = [&] {
        // Kinds 0 to 4, half the draws, land within 20 pixels of a randomly chosen robot; 5 to 8
        // land anywhere in the viewport; 9 lands in a square from -100 to 699 that can reach past
        // the view.
        const int kind = below(10);
        if (kind < 5) {
            const QPoint robot =
                view->mapFromScene(arena->robots()[below(int(arena->robots().size()))]->pos());
            return robot + QPoint(below(41) - 20, below(41) - 20);
        }
        if (kind < 9)
            return QPoint(below(viewport->width()), below(viewport->height()));
        return QPoint(below(800) - 100, below(800) - 100);
    };

    const int events = 25000;
    int boxesSeen = 0;
    for (int i = 0; i < events; ++i) {
        const Qt::MouseButton button = buttons[below(4)];
        const bool held = mouse.heldButtons().testFlag(button);
        // With the drawn button held, kinds 0 to 3 move, 4 to 8 release and 9 does nothing; with
        // it not held, 0 to 3 move, 4 to 6 press and 7 to 9 double click. So a button is never
        // pressed while held or released while up.
        const int kind = below(10);
        if (kind < 4)
            mouse.movePixel(somewhere());
        else if (kind < 7 && !held)
            mouse.pressPixel(button, somewhere());
        else if (kind < 9 && held)
            mouse.releasePixel(button, somewhere());
        else if (!held)
            mouse.doubleClickPixel(button, somewhere());
        // Every eighth event advances the clock one step, 3125 steps over the run, so robots move
        // while the input goes on.
        if (i % 8 == 0)
            arena->advanceClock(ArenaScene::StepInterval);

        for (QGraphicsItem *item : arena->selectedItems())
            QCOMPARE(item->type(), int(ArenaRobot::Type));
        const QList<QRubberBand *> bands = viewport->findChildren<QRubberBand *>();
        // An open selection box must be the viewport's only rubber band; with none open, no band
        // may linger.
        if (arena->selectionBox()) {
            QCOMPARE(bands, QList<QRubberBand *>{arena->selectionBox()});
            ++boxesSeen;
        } else {
            QVERIFY(bands.isEmpty());
        }
    }
    // Buttons still held at the end are released, so a last drag closes before the checks that no
    // box is left.
    for (Qt::MouseButton button : buttons)
        if (mouse.heldButtons().testFlag(button))
            mouse.releasePixel(button, somewhere());
    QVERIFY(arena->selectionBox() == nullptr);
    QVERIFY(viewport->findChildren<QRubberBand *>().isEmpty());
    // Only box selection ever opens a box, and box rows must have opened one at least once.
    QCOMPARE(boxesSeen > 0, selectionMethod == 2);

    const StudyLogReader reader = StudyLogReader::read(log.contents());
    for (const StudyLogReader::Problem &problem : reader.problems())
        QFAIL(qPrintable(
            QString("line %1: %2 (%3)").arg(problem.line).arg(problem.text, problem.reason)));
    // Every robot named in the log must be one of the four robots 0 to 3, and no event may name
    // the same robot twice.
    QMap<StudyLogReader::Kind, int> kinds;
    const QStringList names{"0", "1", "2", "3"};
    for (const StudyLogReader::Event &event : reader.events()) {
        ++kinds[event.kind];
        for (const QString &name : event.robots)
            QVERIFY2(names.contains(name), qPrintable(event.text));
        QCOMPARE(QSet<QString>(event.robots.cbegin(), event.robots.cend()).size(),
                 event.robots.size());
    }
    // Each of these kinds must occur at least once, so the storm did press both main buttons,
    // change selections and give both kinds of move command.
    for (StudyLogReader::Kind kind :
         {StudyLogReader::LeftMouseDown, StudyLogReader::RightMouseDown,
          StudyLogReader::LeftMouseRelease, StudyLogReader::SelectionChanged,
          StudyLogReader::RobotMoveCommand, StudyLogReader::GroupMoveCommand})
        QVERIFY2(kinds.value(kind) > 0, qPrintable(QString("no event of kind %1").arg(kind)));

    const QRegularExpression diagnostics = StdoutCapture::selectionDiagnostics();
    const QStringList printed = out.lines();
    // Only click selection prints diagnostics, and each printed line must match the diagnostic
    // pattern.
    QCOMPARE(printed.isEmpty(), selectionMethod != 1);
    for (const QString &line : printed)
        QVERIFY2(diagnostics.match(line).hasMatch(), qPrintable(line));
    qInfo("%lld log events, %d of them selection lines; a box open after %d events",
          qlonglong(reader.events().size()), kinds.value(StudyLogReader::SelectionChanged),
          boxesSeen);
}

QTEST_MAIN(TestInputStorm)
#include "tst_inputstorm.moc"
