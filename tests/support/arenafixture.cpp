/*
 * Owns one test's temporary directory, the study log inside it and the arena. init() must run
 * before makeArena(). cleanup() deletes the arena first, then the log it writes to, then the
 * directory.
 */
#include "arenafixture.h"

#include "arena/arenascene.h"
#include "base/mylogger.h"

#include <QTemporaryDir>

ArenaFixture::ArenaFixture() = default;

ArenaFixture::~ArenaFixture() = default;

void ArenaFixture::init()
{
    dir = std::make_unique<QTemporaryDir>();
    studyLog = std::make_unique<MyLogger>(dir->filePath("log.txt"));
}

void ArenaFixture::cleanup()
{
    ownedArena.reset();
    studyLog.reset();
    dir.reset();
}

ArenaScene *ArenaFixture::makeArena(double size, const QString &mapName, int selectionMethod,
                                    int movementMethod, int eventsLeft)
{
    ownedArena = std::make_unique<ArenaScene>(studyLog.get(), size, mapName,
                                              SelectionMethod(selectionMethod),
                                              MovementMethod(movementMethod), eventsLeft);
    // The clock is set before the arena is handed out, so a test never gets it running on real
    // timers.
    ownedArena->setManualClock(true);
    return ownedArena.get();
}

ArenaScene *ArenaFixture::adoptArena(ArenaScene *arena)
{
    // Any arena held before is deleted here.
    ownedArena.reset(arena);
    return arena;
}

void ArenaFixture::deleteArena()
{
    ownedArena.reset();
}
