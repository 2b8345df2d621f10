#ifndef ARENAMAPS_H
#define ARENAMAPS_H

#include "arena/studyarenas.h"
#include "arena/wallmap.h"

#include <QHash>
#include <QPixmap>
#include <QString>

#include <mutex>

class ArenaMapItem;

// The map pictures of a report's arenas with their walls, worked out once
// per map and size and handed to every arena built for that map and size,
// from any of the report's threads. Working out the walls of a map is most
// of what building an arena costs; a run builds a dozen arenas on four maps
// and sizes, and a report reads thousands of runs.
//
// Owned by whoever reads the logs (a StudyReport), and gone with it.
class ArenaMaps
{
public:
    // A new map item for an arena of the size; null for no map name.
    ArenaMapItem *item(const QString &mapName, double arenaSize);
    // The map items of the maps for StudyArenas' builder; with no maps,
    // none, and the builder's arenas make their own.
    static StudyArenas::MapItems itemsOf(ArenaMaps *maps);
    // How many maps and sizes were worked out.
    int prepared() const;

private:
    struct Map
    {
        QPixmap picture;
        WallMap walls;
    };

    mutable std::mutex mutex;
    QHash<QString, Map> maps; // by map name and size
};

#endif
