#pragma once
// A world with one authored map built into it, as a match scene holds it, for fixtures that add
// players, bots and targets:
//
//   class QuarryDuel : public torvex::test::MapScene { std::string MapFile() const override { ... } };
//   WORLD_TEST_F(QuarryDuel, ...) { SpawnPoints(PlayerTeam::RedTeam)[0]->PointTransform->Position(); }
//
// MapSceneOf<Fixture> puts the map into another fixture's world (MapSceneOf<CombatTargets>): the
// map is loaded in SetUpWorld after the fixture's own (again after RestartWorld). A map that does
// not load fails the test before its body runs.
#include "core/GameEnums.h"
#include "match/maps/MapLoader.h"
#include "tests/support/WorldFixture.h"

#include <string>
#include <vector>

class SpawnPoint;

namespace torvex::test {

// Builds assets/maps/<mapFile> into the current world; throws with the loader's error when the
// map does not load.
MapLoadResult LoadMapScene(const std::string& mapFile);
// The spawn points of a team under a map's root, in the file's order.
std::vector<SpawnPoint*> SpawnPointsOf(engine::GameObject* mapRoot, PlayerTeam team);

template <class Fixture = WorldFixture>
class MapSceneOf : public Fixture {
protected:
    // The file under assets/maps/ to load; derived fixtures name another map.
    virtual std::string MapFile() const { return "Harbor.json"; }

    void SetUpWorld() override {
        Fixture::SetUpWorld();
        m_map = LoadMapScene(MapFile());
    }

    engine::GameObject* MapRoot() const { return m_map.root.Get(); }
    const MapData& Map() const { return *m_map.data; }
    std::vector<SpawnPoint*> SpawnPoints(PlayerTeam team) const { return SpawnPointsOf(MapRoot(), team); }

private:
    MapLoadResult m_map;
};

using MapScene = MapSceneOf<>;

}  // namespace torvex::test
