#include "tests/support/MapScene.h"

#include "match/SpawnPoint.h"

#include <gtest/gtest.h>

namespace torvex::test {

void MapScene::SetUpWorld() {
    WorldFixture::SetUpWorld();
    m_map = MapLoader::Load(MapFile());
    if (!m_map.Ok()) throw std::runtime_error("The map scene could not load its map: " + m_map.error);
}

std::vector<SpawnPoint*> MapScene::SpawnPoints(PlayerTeam team) const {
    std::vector<SpawnPoint*> points;
    for (SpawnPoint* point : MapRoot()->GetComponentsInChildren<SpawnPoint>()) {
        if (point->Team == team) points.push_back(point);
    }
    return points;
}

}  // namespace torvex::test
