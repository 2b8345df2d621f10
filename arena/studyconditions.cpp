#include "studyconditions.h"

#include "base/studyrandom.h"

const QStringList &StudyConditions::mapNames()
{
    static const QStringList maps{"simple.png", "cavesq.png", "rooms.png"};
    return maps;
}

QList<StudyConditions> StudyConditions::all()
{
    QList<StudyConditions> list;
    for (const QString &map : mapNames()) {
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
    conditions.mapName = mapNames()[StudyRandom::choose(3)];
    conditions.movementMethod = MovementMethod(StudyRandom::choose(2) + 1);
    conditions.selectionMethod = SelectionMethod(StudyRandom::choose(2) + 1);
    return conditions;
}

quint32 StudyConditions::seedOf(const QTime &timeOfDay)
{
    return quint32(QTime(0, 0).msecsTo(timeOfDay));
}
