/*
 * Answers simple queries on a loaded map by scanning its lists.
 */
#include "match/maps/MapData.h"

#include <algorithm>

int32_t MapData::CountSpawnPoints(PlayerTeam team) const {
    return static_cast<int32_t>(std::count_if(spawnPoints.begin(), spawnPoints.end(),
                                              [team](const MapSpawnPoint& point) { return point.team == team; }));
}

// The pointer goes into bombSites, so changing that list can invalidate it; an unknown tag gives
// null.
const MapVolume* MapData::FindBombSite(const std::string& tag) const {
    for (const MapVolume& site : bombSites) {
        if (site.tag == tag) return &site;
    }
    return nullptr;
}
