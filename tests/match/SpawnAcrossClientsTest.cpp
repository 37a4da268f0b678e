// Spawning across clients in one room on the Harbor map: the requester's countdown, the master's
// choice, and every client placing the avatar from its own pool.
#include <optional>
#include <tuple>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "core/EventManager.h"
#include "core/events/EventIlvulnerability.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "match/CharacterPoolingManager.h"
#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "match/SpawnManager.h"
#include "match/SpawnManagerBase.h"
#include "match/SpawnPoint.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "tests/support/MatchSession.h"

namespace {

using torvex::test::MatchSession;

// The spawn shield messages one client's bus carried: (local, player, on).
class ShieldProbe : public engine::Script {
public:
    std::vector<std::tuple<bool, int32_t, bool>> seen;

protected:
    void Awake() override { EventManager::RegisterHandler<EventIlvulnerability>(this, &ShieldProbe::On); }
    void OnDestroy() override { EventManager::UnregisterHandler<EventIlvulnerability>(this, &ShieldProbe::On); }

private:
    void On(EventIlvulnerability& m) { seen.emplace_back(m.IsLocal(), m.PlayerId(), m.IsOn()); }
};

CharacterPoolingManager& Pool() {
    return *InGameController::Instance()->CurrentGameMode()->SpawnManager()->CharacterPoolingManager;
}

// Where the client placed the player's avatar; none before it did.
std::optional<glm::vec3> PlacedAt(MatchSession& match, int client, int32_t playerId) {
    std::optional<glm::vec3> at;
    match.Run(client, [&](engine::World&) {
        const auto it = Pool().SpawnedPlayers.find(playerId);
        if (it != Pool().SpawnedPlayers.end() && it->second) at = it->second->GetTransform()->Position();
    });
    return at;
}

TEST(SpawnAcrossClients, TheMastersPointReachesEveryClientAndEachPlacesTheAvatarFromItsPool) {
    MatchSession match(3);
    std::vector<ShieldProbe*> shields(3, nullptr);
    match.EnterAll();
    for (int i = 0; i < 3; ++i) {
        match.BuildScene(i);
        match.Run(i, [&, i](engine::World&) {
            shields[static_cast<size_t>(i)] = match.Scene(i).Spawns->GetGameObject()->AddComponent<ShieldProbe>();
        });
    }
    for (int i = 0; i < 3; ++i) match.StartHandshake(i);
    ASSERT_TRUE(match.StepUntil([&] {
        return match.Probe(0).joined.size() == 3 && match.Probe(1).joined.size() == 3 && match.Probe(2).joined.size() == 3;
    }));

    // Member 2 (client 1) joins Blue and enters play.
    constexpr int32_t kPlayer = 2;
    match.Run(1, [](engine::World&) {
        EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(kPlayer, PlayerTeam::BlueTeam)));
        SpawnManager::Instance()->PrepareRespawn();
    });
    ASSERT_TRUE(match.StepUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (!PlacedAt(match, i, kPlayer)) return false;
        return true;
    }));
    const glm::vec3 where = *PlacedAt(match, 1, kPlayer);
    // Placed and bound, the avatar is shielded on every client.
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(shields[static_cast<size_t>(i)]->seen.empty()) << "client " << i;
        EXPECT_EQ(shields[static_cast<size_t>(i)]->seen.front(), std::make_tuple(i == 1, kPlayer, true)) << "client " << i;
    }
    for (int i : {0, 2}) EXPECT_EQ(*PlacedAt(match, i, kPlayer), where) << "client " << i;

    // The master's choice is a point of the map, blocked for a second on every client that heard it.
    for (int i = 0; i < 3; ++i) match.Run(i, [&](engine::World&) {
        int blocked = 0;
        for (SpawnPoint* point : SpawnManager::Instance()->SharedSpawnPoints()) {
            if (point->SpawnTimer <= 0.0f) continue;
            ++blocked;
            EXPECT_EQ(point->PointTransform->Position(), where);
        }
        EXPECT_EQ(blocked, 1);
    });
    // The requester has its avatar: the retry ends without asking again.
    match.StepSeconds(2.5f);
    match.Run(1, [&](engine::World&) {
        PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer();
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(local->GetGameObject(), Pool().SpawnedPlayers.at(kPlayer).Get());
        EXPECT_FALSE(SpawnManager::Instance()->IsRetryingSpawn());
    });
    // Not placed again elsewhere (the stream may move it by a rounding error).
    for (int i = 0; i < 3; ++i) EXPECT_LT(glm::distance(*PlacedAt(match, i, kPlayer), where), 0.01f) << "client " << i;

    // Killed and back: the master's next point moves the same avatar on every client.
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < 3; ++i)
        match.Run(i, [&](engine::World&) { objects.push_back(Pool().SpawnedPlayers.at(kPlayer).Get()); });
    match.Run(1, [](engine::World&) { SpawnManager::Instance()->PrepareRespawn(); });
    ASSERT_TRUE(match.StepUntil([&] {
        const std::optional<glm::vec3> at = PlacedAt(match, 1, kPlayer);
        return at && glm::distance(*at, where) > 0.5f;
    }));
    match.StepSeconds(1.0f);
    const glm::vec3 next = *PlacedAt(match, 1, kPlayer);
    for (int i = 0; i < 3; ++i) {
        match.Run(i, [&](engine::World&) { EXPECT_EQ(Pool().SpawnedPlayers.at(kPlayer).Get(), objects[static_cast<size_t>(i)]); });
        EXPECT_LT(glm::distance(*PlacedAt(match, i, kPlayer), next), 0.01f) << "client " << i;
    }
    match.Run(1, [](engine::World&) {
        EXPECT_FLOAT_EQ(SpawnManager::Instance()->CurrentRespawnTime(), -1.0f);
        EXPECT_FALSE(SpawnManager::Instance()->IsRetryingSpawn());
    });
    EXPECT_EQ(match.Logs(1).CountContaining("No spawn point"), 0);
    EXPECT_EQ(match.Logs(0).CountContaining("No spawn point"), 0);
}

}  // namespace
