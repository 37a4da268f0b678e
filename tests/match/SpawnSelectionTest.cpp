// Which spawn point the master hands out: the distance rule, the squad rule, the default point, the
// one-second block and the bomb mode's team points, on the authored Harbor map.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "match/SpawnManager.h"
#include "match/SpawnPoint.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "tests/support/MapScene.h"

namespace {

using torvex::test::MapScene;

class SpawnMatch : public MapScene {
protected:
    // The match scene's managers on the map; the spawn manager takes the map's points.
    void StartMatch(GameModeTypes type = GameModeTypes::TDM) {
        engine::GameObject* match = engine::GameObject::Create("Match");
        // The spawn rules alone: the records, the controller and the session they read.
        match->AddComponent<GameNetworkManager>();
        match->AddComponent<InGameController>()->SetCurrentGameMode(GameModeBase::Create(type));
        match->AddComponent<PlayerStatManager>();
        m_spawns = match->AddComponent<SpawnManager>();
    }

    SpawnManager& Spawns() { return *m_spawns.Get(); }

    // A living player in the registry whose avatar stands at the position, known to the session
    // as a bound avatar is.
    PlayerStats* AddPlayer(int32_t id, PlayerTeam team, glm::vec3 position) {
        PlayerStats* stats = PlayerStatManager::Instance()->Find(id);
        stats->SetPlayerTeamValue(team);
        stats->Health = PlayerStats::kFullHealth;
        engine::GameObject* avatar = engine::GameObject::Create("Avatar" + std::to_string(id));
        avatar->GetTransform()->SetPosition(position);
        GameNetworkManager::Instance().AllTransformList[id] = avatar->GetTransform();
        return stats;
    }

    // Every point but the given ones was just used.
    void FreeOnly(const std::vector<SpawnPoint*>& free) {
        for (SpawnPoint* point : Spawns().SharedSpawnPoints())
            point->SpawnTimer = std::count(free.begin(), free.end(), point) ? 0.0f : 100.0f;
    }

    static glm::vec3 At(const SpawnPoint* point) { return point->PointTransform->Position(); }

    // The Red points on the far row, west to east: x = -20, -16, ..., 16 at z = 36.
    std::vector<SpawnPoint*> RedRow() const {
        std::vector<SpawnPoint*> row;
        for (SpawnPoint* point : SpawnPoints(PlayerTeam::RedTeam))
            if (At(point).z == 36.0f) row.push_back(point);
        return row;
    }

private:
    engine::Ref<SpawnManager> m_spawns;
};

WORLD_TEST_F(SpawnMatch, PointsAreNumberedInMapOrderAndFoundByID) {
    StartMatch();
    const std::vector<SpawnPoint*> shared = Spawns().SharedSpawnPoints();
    ASSERT_EQ(shared.size(), Map().spawnPoints.size());
    for (size_t i = 0; i < shared.size(); ++i) EXPECT_EQ(shared[i]->ID, i);
    EXPECT_EQ(Spawns().TeamASpawnPoints(), SpawnPoints(PlayerTeam::BlueTeam));
    EXPECT_EQ(Spawns().TeamBSpawnPoints(), SpawnPoints(PlayerTeam::RedTeam));

    // Sorting by a choice reorders the list; ids still find their points.
    AddPlayer(2, PlayerTeam::BlueTeam, {0, 0, 0});
    Spawns().GetSharedSpawnPoint(PlayerTeam::RedTeam);
    for (size_t i = 0; i < shared.size(); ++i) EXPECT_EQ(Spawns().GetSpawnPointByID(static_cast<uint8_t>(i)), shared[i]);

    EXPECT_EQ(Spawns().GetSpawnPointByID(200), nullptr);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Could not find spawn point id 200"));
}

WORLD_TEST_F(SpawnMatch, TenFreePointsGiveOneOfTheFiveFarthestFromEnemies) {
    StartMatch();
    const std::vector<SpawnPoint*> row = RedRow();
    ASSERT_EQ(row.size(), 10u);
    FreeOnly(row);
    // Every point at least 10 from the enemy and 2 from the teammate; the eastern five are farthest.
    AddPlayer(2, PlayerTeam::BlueTeam, {-30, 0, 36});
    AddPlayer(3, PlayerTeam::RedTeam, {16, 0, 20});
    const std::set<SpawnPoint*> farthest(row.begin() + 5, row.end());

    std::set<SpawnPoint*> chosen;
    for (int i = 0; i < 200; ++i) {
        SpawnPoint* point = Spawns().GetSharedSpawnPoint(PlayerTeam::RedTeam);
        ASSERT_NE(point, nullptr);
        EXPECT_FLOAT_EQ(point->SpawnTimer, 1.0f);
        chosen.insert(point);
        point->SpawnTimer = 0.0f;
    }
    EXPECT_EQ(chosen, farthest);
    EXPECT_FALSE(Logs().Contains(SpawnManager::kDefaultSpawnPointWarning));
}

WORLD_TEST_F(SpawnMatch, TwoOrThreeCandidatesAlwaysGiveTheFarthest) {
    StartMatch();
    AddPlayer(2, PlayerTeam::BlueTeam, {-30, 0, 36});
    const std::vector<SpawnPoint*> row = RedRow();
    for (size_t count : {1u, 2u, 3u}) {
        const std::vector<SpawnPoint*> free(row.end() - static_cast<std::ptrdiff_t>(count), row.end());
        for (int i = 0; i < 40; ++i) {
            FreeOnly(free);
            EXPECT_EQ(Spawns().GetSharedSpawnPoint(PlayerTeam::RedTeam), row.back()) << count << " candidates";
        }
    }
}

WORLD_TEST_F(SpawnMatch, APointUsedLessThanASecondAgoIsSkipped) {
    StartMatch();
    AddPlayer(2, PlayerTeam::BlueTeam, {-30, 0, 36});
    const std::vector<SpawnPoint*> row = RedRow();
    SpawnPoint* farthest = row[9];
    SpawnPoint* next = row[8];
    FreeOnly({farthest, next});

    ASSERT_EQ(Spawns().GetSharedSpawnPoint(PlayerTeam::RedTeam), farthest);
    EXPECT_EQ(Spawns().GetSharedSpawnPoint(PlayerTeam::RedTeam), next);
    StepSeconds(0.9f);
    next->SpawnTimer = 0.0f;
    EXPECT_EQ(Spawns().GetSharedSpawnPoint(PlayerTeam::RedTeam), next) << "still blocked after 0.9 s";
    StepSeconds(0.2f);
    EXPECT_EQ(Spawns().GetSharedSpawnPoint(PlayerTeam::RedTeam), farthest) << "free again after 1.1 s";
    EXPECT_FALSE(Logs().Contains(SpawnManager::kDefaultSpawnPointWarning));
}

WORLD_TEST_F(SpawnMatch, NearEnemiesTheSquadRulePicksAPointByATeammate) {
    StartMatch();
    const std::vector<SpawnPoint*> row = RedRow();
    SpawnPoint* west = row[0];    // (-20, 36)
    SpawnPoint* middle = row[1];  // (-16, 36)
    SpawnPoint* east = row[2];    // (-12, 36)
    FreeOnly({west, middle, east});
    // All three within 10 of the enemy; the teammate stands on the western point (1 away).
    AddPlayer(2, PlayerTeam::BlueTeam, {-16, 0, 30});
    AddPlayer(3, PlayerTeam::RedTeam, {-20, 0, 37});
    EXPECT_EQ(Spawns().GetSharedSpawnPoint(PlayerTeam::RedTeam), middle);
    EXPECT_FALSE(Logs().Contains(SpawnManager::kDefaultSpawnPointWarning));
}

WORLD_TEST_F(SpawnMatch, WithoutAnySuitablePointTheNearestToATeammateIsUsedWithAWarning) {
    StartMatch();
    const std::vector<SpawnPoint*> row = RedRow();
    FreeOnly({row[0], row[1], row[2]});
    // An enemy on each free point; the teammate by the third, whose point is first by friend distance.
    for (int32_t i = 0; i < 3; ++i) AddPlayer(10 + i, PlayerTeam::BlueTeam, At(row[static_cast<size_t>(i)]));
    AddPlayer(3, PlayerTeam::RedTeam, At(row[2]) + glm::vec3(0, 0, 1.5f));
    EXPECT_EQ(Spawns().GetSharedSpawnPoint(PlayerTeam::RedTeam), row[2]);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Warning, SpawnManager::kDefaultSpawnPointWarning));
}

// The same players 6 from the only free points: teammates in a team mode, enemies in free-for-all.
WORLD_TEST_F(SpawnMatch, InFreeForAllEveryOtherPlayerIsAnEnemy) {
    bool first = true;
    for (const auto& [mode, warned] : {std::pair{GameModeTypes::TDM, false}, std::pair{GameModeTypes::FFA, true}}) {
        if (!first) RestartWorld();
        first = false;
        StartMatch(mode);
        const std::vector<SpawnPoint*> row = RedRow();
        FreeOnly({row[4], row[5]});
        AddPlayer(2, PlayerTeam::RedTeam, At(row[4]) + glm::vec3(0, 0, -6));
        AddPlayer(3, PlayerTeam::RedTeam, At(row[5]) + glm::vec3(0, 0, -6));
        ASSERT_NE(Spawns().GetSharedSpawnPoint(PlayerTeam::RedTeam), nullptr);
        EXPECT_EQ(Logs().Contains(engine::LogType::Warning, SpawnManager::kDefaultSpawnPointWarning), warned)
            << ToString(mode);
    }
}

WORLD_TEST_F(SpawnMatch, OnlyLivingEnabledPlayersOfTheTeamWithAKnownAvatarCount) {
    StartMatch();
    const glm::vec3 origin{0, 0, 0};
    AddPlayer(2, PlayerTeam::BlueTeam, {3, 0, 0})->Health = 0;
    AddPlayer(3, PlayerTeam::BlueTeam, {4, 0, 0})->Enabled = false;
    AddPlayer(4, PlayerTeam::RedTeam, {5, 0, 0});
    PlayerStats* noAvatar = PlayerStatManager::Instance()->Find(5);
    noAvatar->SetPlayerTeamValue(PlayerTeam::BlueTeam);
    noAvatar->Health = PlayerStats::kFullHealth;
    EXPECT_TRUE(std::isinf(Spawns().GetDistanceToClosestMember(origin, PlayerTeam::BlueTeam)));
    EXPECT_TRUE(std::isinf(Spawns().GetDistanceToClosestMember(origin, PlayerTeam::None)));
    AddPlayer(6, PlayerTeam::BlueTeam, {0, 0, 8});
    AddPlayer(7, PlayerTeam::BlueTeam, {0, 0, 12});
    EXPECT_FLOAT_EQ(Spawns().GetDistanceToClosestMember(origin, PlayerTeam::BlueTeam), 8.0f);
    EXPECT_FLOAT_EQ(Spawns().GetDistanceToClosestMember(origin, PlayerTeam::RedTeam), 5.0f);
}

WORLD_TEST_F(SpawnMatch, BombModeTeamPointsGoByRegistryPosition) {
    StartMatch(GameModeTypes::DEFUSE);
    PlayerStatManager& registry = *PlayerStatManager::Instance();
    const std::vector<SpawnPoint*> blue = SpawnPoints(PlayerTeam::BlueTeam);
    const std::vector<SpawnPoint*> red = SpawnPoints(PlayerTeam::RedTeam);
    registry.Find(2)->SetPlayerTeamValue(PlayerTeam::BlueTeam);
    PlayerStats* left = registry.Find(3);  // disabled records have no place
    left->SetPlayerTeamValue(PlayerTeam::BlueTeam);
    left->Enabled = false;
    registry.Find(4)->SetPlayerTeamValue(PlayerTeam::BlueTeam);
    PlayerStats* thirdBlue = registry.Find(5);
    thirdBlue->SetPlayerTeamValue(PlayerTeam::BlueTeam);
    std::vector<PlayerStats*> reds;
    for (int32_t id = 20; id < 20 + static_cast<int32_t>(red.size()) + 1; ++id) {
        reds.push_back(registry.Find(id));
        reds.back()->SetPlayerTeamValue(PlayerTeam::RedTeam);
    }

    EXPECT_EQ(Spawns().GetTeamSpawnPoint(*thirdBlue), blue[2]);
    EXPECT_FLOAT_EQ(blue[2]->SpawnTimer, 1.0f);
    EXPECT_EQ(Spawns().GetTeamSpawnPoint(*reds[1]), red[1]);
    EXPECT_EQ(Spawns().GetTeamSpawnPoint(*reds.back()), red[0]) << "beyond the Red points";
    // A record outside the team's list counts as the first.
    PlayerStats stray(99, nullptr);
    stray.SetPlayerTeamValue(PlayerTeam::BlueTeam);
    EXPECT_EQ(Spawns().GetTeamSpawnPoint(stray), blue[0]);
}

}  // namespace
