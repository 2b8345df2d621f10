/*
 * Keeps the study's three map file names in one list.
 */
#include "studymaps.h"

const QStringList &StudyMaps::names()
{
    static const QStringList maps{"simple.png", "cavesq.png", "rooms.png"};
    return maps;
}

QStringList StudyMaps::stems()
{
    QStringList stems;
    // Keeps the text before the first dot, so "cavesq.png" gives "cavesq".
    for (const QString &name : names())
        stems << name.section(QLatin1Char('.'), 0, 0);
    return stems;
}
