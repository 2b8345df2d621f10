/*
 * Draws one run's conditions from StudyRandom and turns a time of day into the seed that draws
 * them.
 */
#include "studyconditions.h"

#include "studyrandom.h"

StudyConditions StudyConditions::draw()
{
    static const char *const maps[] = {"simple.png", "cavesq.png", "rooms.png"};
    StudyConditions conditions;
    conditions.mapName = QString::fromLatin1(maps[StudyRandom::choose(3)]);
    conditions.movementMethod = StudyRandom::choose(2) + 1;
    conditions.selectionMethod = StudyRandom::choose(2) + 1;
    return conditions;
}

quint32 StudyConditions::seedOf(const QTime &timeOfDay)
{
    // Milliseconds since midnight: 00:00:01.500 gives 1500.
    return quint32(QTime(0, 0).msecsTo(timeOfDay));
}
