#include "studyconditions.h"

#include "base/studyrandom.h"

StudyConditions StudyConditions::draw()
{
    static const char *const maps[] = {"simple.png", "cavesq.png", "rooms.png"};
    StudyConditions conditions;
    conditions.mapName = QString::fromLatin1(maps[StudyRandom::choose(3)]);
    conditions.movementMethod = MovementMethod(StudyRandom::choose(2) + 1);
    conditions.selectionMethod = SelectionMethod(StudyRandom::choose(2) + 1);
    return conditions;
}

quint32 StudyConditions::seedOf(const QTime &timeOfDay)
{
    return quint32(QTime(0, 0).msecsTo(timeOfDay));
}
