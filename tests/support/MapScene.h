#pragma once
// A world with one authored map built into it, as a match scene holds it, for fixtures that add
// players, bots and targets:
//
//   class DuelOnHarbor : public torvex::test::MapScene { ... };
//   WORLD_TEST_F(DuelOnHarbor, ...) { SpawnPoints(PlayerTeam::RedTeam)[0]->PointTransform->Position(); }
//
// The map is loaded in SetUpWorld (again after RestartWorld); a map that does not load fails the test.
#include "core/GameEnums.h"
#include "match/maps/MapLoader.h"
#include "tests/support/WorldFixture.h"

#include <memory>
#include <string>
#include <vector>

class SpawnPoint;

namespace torvex::test {

class MapScene : public WorldFixture {
protected:
    // The file under assets/maps/ to load; derived fixtures name another map.
    virtual std::string MapFile() const { return "Harbor.json"; }

    void SetUpWorld() override;

    engine::GameObject* MapRoot() const { return m_map.root.Get(); }
    const MapData& Map() const { return *m_map.data; }
    // The map's spawn points of a team, in the file's order.
    std::vector<SpawnPoint*> SpawnPoints(PlayerTeam team) const;

private:
    MapLoadResult m_map;
};

}  // namespace torvex::test
