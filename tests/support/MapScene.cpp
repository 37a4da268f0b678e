/*
 * Loads a map into the current world, turning a loader error into an exception, and picks one
 * team's spawn points from the built tree.
 */
#include "tests/support/MapScene.h"

#include "match/SpawnPoint.h"

#include <stdexcept>

namespace torvex::test {

MapLoadResult LoadMapScene(const std::string& mapFile) {
    MapLoadResult map = MapLoader::Load(mapFile);
    if (!map.Ok()) throw std::runtime_error("The map scene could not load its map: " + map.error);
    return map;
}

std::vector<SpawnPoint*> SpawnPointsOf(engine::GameObject* mapRoot, PlayerTeam team) {
    // Stays empty when the team has no points.
    std::vector<SpawnPoint*> points;
    for (SpawnPoint* point : mapRoot->GetComponentsInChildren<SpawnPoint>()) {
        if (point->Team == team) points.push_back(point);
    }
    return points;
}

}  // namespace torvex::test
