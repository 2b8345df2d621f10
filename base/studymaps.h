#ifndef STUDYMAPS_H
#define STUDYMAPS_H

#include <QStringList>

// The study's maps, named once for everything that draws, writes or reads
// them: the picture's file name, which the log's header names, in the order
// of the draw's numbers.
class StudyMaps
{
public:
    static const QStringList &names();
    // The names without their extension, as the report's tables give them.
    static QStringList stems();
};

#endif
