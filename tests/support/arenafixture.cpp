#include "arenafixture.h"

#include "arena/arenascene.h"
#include "base/mylogger.h"

#include <QTemporaryDir>

ArenaFixture::ArenaFixture() = default;

ArenaFixture::~ArenaFixture() = default;

void ArenaFixture::init()
{
    dir = std::make_unique<QTemporaryDir>();
    m_log = std::make_unique<MyLogger>(dir->filePath("log.txt"));
}

void ArenaFixture::cleanup()
{
    m_arena.reset();
    m_log.reset();
    dir.reset();
}

ArenaScene *ArenaFixture::makeArena(double size, const QString &mapName, int selectionMethod,
                                    int movementMethod, int eventsLeft)
{
    m_arena =
        std::make_unique<ArenaScene>(m_log.get(), size, mapName, SelectionMethod(selectionMethod),
                                     MovementMethod(movementMethod), eventsLeft);
    m_arena->setManualClock(true);
    return m_arena.get();
}

ArenaScene *ArenaFixture::adoptArena(ArenaScene *arena)
{
    m_arena.reset(arena);
    return arena;
}

void ArenaFixture::deleteArena()
{
    m_arena.reset();
}
