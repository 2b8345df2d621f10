/*
 * Lists every combination of conditions, draws one run's conditions from the already-seeded run
 * generator, and turns a consent time into that seed.
 */
#include "studyconditions.h"

#include "base/studymaps.h"
#include "base/studyrandom.h"

QList<StudyConditions> StudyConditions::all()
{
    QList<StudyConditions> list;
    for (const QString &map : StudyMaps::names()) {
        for (SelectionMethod selection : {SelectionMethod::Click, SelectionMethod::Box}) {
            for (MovementMethod movement : {MovementMethod::Formation, MovementMethod::Translation})
                list << StudyConditions{map, selection, movement};
        }
    }
    return list;
}

StudyConditions StudyConditions::draw()
{
    StudyConditions conditions;
    const QStringList &maps = StudyMaps::names();
    conditions.mapName = maps[StudyRandom::choose(int(maps.size()))];
    // The draws run map, movement, selection, unlike the fields' order; swapping them would shift
    // every later draw and break replaying a log.
    conditions.movementMethod = MovementMethod(StudyRandom::choose(2) + 1);
    conditions.selectionMethod = SelectionMethod(StudyRandom::choose(2) + 1);
    return conditions;
}

quint32 StudyConditions::seedOf(const QTime &timeOfDay)
{
    // A consent at 00:01:02.500 gives the seed 62500.
    return quint32(QTime(0, 0).msecsTo(timeOfDay));
}
