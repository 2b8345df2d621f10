#include "arenamaps.h"

#include "arena/arenamapitem.h"

#include <mutex>

ArenaMapItem *ArenaMaps::item(const QString &mapName, double arenaSize)
{
    if (mapName.isNull())
        return nullptr;
    const QString key = mapName + QLatin1Char(' ') + QString::number(arenaSize, 'g', 17);
    const std::lock_guard<std::mutex> locker(mutex);
    auto it = maps.constFind(key);
    if (it == maps.cend()) {
        const ArenaMapItem made(mapName, arenaSize);
        it = maps.insert(key, Map{made.pixmap(), made.walls()});
    }
    // The walls are copied: each arena keeps its own answers to its last
    // question, and asks from its own thread.
    return new ArenaMapItem(it->picture, it->walls, arenaSize);
}

StudyArenas::MapItems ArenaMaps::itemsOf(ArenaMaps *maps)
{
    if (!maps)
        return {};
    return
        [maps](const QString &mapName, double arenaSize) { return maps->item(mapName, arenaSize); };
}

int ArenaMaps::prepared() const
{
    const std::lock_guard<std::mutex> locker(mutex);
    return int(maps.size());
}
