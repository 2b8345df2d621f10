#ifndef ARENAFIXTURE_H
#define ARENAFIXTURE_H

#include <QString>

#include <memory>

class ArenaScene;
class MyLogger;
class QTemporaryDir;

// The study log and the arena of one arena test function. The log lives in a
// temporary directory of its own; the arena runs on the manual clock (see
// ArenaScene::setManualClock), so that a test steps it instead of waiting on
// real timers. A test class calls init() and cleanup() from its own.
class ArenaFixture
{
public:
    ArenaFixture();
    ~ArenaFixture();

    void init();
    // The arena goes before the log it writes to.
    void cleanup();

    // Replaces the fixture's arena with a new one on the manual clock; the
    // methods are given by the numbers the log names them with.
    ArenaScene *makeArena(double size = 5000.0, const QString &mapName = QString(),
                          int selectionMethod = 1, int movementMethod = 1, int eventsLeft = 0);
    // Takes over an arena built elsewhere, such as one left on its real
    // timers, so that it too goes before the log.
    ArenaScene *adoptArena(ArenaScene *arena);
    void deleteArena();

    MyLogger *log() const { return studyLog.get(); }
    ArenaScene *arena() const { return ownedArena.get(); }

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MyLogger> studyLog;
    std::unique_ptr<ArenaScene> ownedArena;
};

#endif
