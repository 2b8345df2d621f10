#ifndef STUDYCONDITIONS_H
#define STUDYCONDITIONS_H

#include "arena/controlmethods.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

// The three conditions of a run, drawn right after consent from the run's
// generator in this order: the test's map, the movement method and the
// selection method. The program draws them, and a log's reader draws them
// again from the log's header to check what the log says.
struct StudyConditions
{
    QString mapName;
    SelectionMethod selectionMethod = SelectionMethod::Off;
    MovementMethod movementMethod = MovementMethod::Off;

    // Every combination, by map, then selection, then movement.
    static QList<StudyConditions> all();
    bool operator==(const StudyConditions &other) const
    {
        return mapName == other.mapName && selectionMethod == other.selectionMethod &&
               movementMethod == other.movementMethod;
    }

    // The three draws from the already-seeded generator.
    static StudyConditions draw();
    // The seed of a run whose consent was given at this time of day: its
    // milliseconds since midnight, which the log's header names.
    static quint32 seedOf(const QTime &timeOfDay);
};

#endif
