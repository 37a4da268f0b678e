// The minimap of a 10-player team deathmatch on the match scene the app builds: each frame the
// local marker slides and turns the map and nine shown remote markers follow their players (the
// enemies are reported as seen, so every marker is computed), and a sighting pass walks the ten
// aim targets, whose seen state has settled.
//
// Counters:
//   allocs_per_frame  heap allocations of one frame's marker updates and one sighting pass, in
//                     steady state
//   markers_shown     remote markers shown (all nine, or the figure measures less than it says);
//                     the pass has the local avatar and the nine targets, or the run is skipped
// "Time" is the wall time of one frame's updates and pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchMatchScene.h"
#include "bench/support/BenchWorld.h"
#include "combat/AimAssistManager.h"
#include "combat/AimAssistTarget.h"
#include "hud/MinimapManager.h"
#include "match/MapSettings.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/media/SkinnedMeshRenderer.h"

namespace {

constexpr int kPlayers = 10;
constexpr int32_t kLocalId = 1;
constexpr float kFrame = 1.0f / 60.0f;

void BM_MinimapFrame(benchmark::State& state) {
    bench::BenchWorld w("torvex-bench-minimap");
    const MatchSceneObjects scene = bench::BuildMatchScene();
    scene.Session->SetLocalPlayerID(kLocalId);
    MinimapManager& minimap = *MinimapManager::Instance();
    auto map = std::make_shared<MapSettings>();
    map->MinimapSprite = "minimaps/Harbor";
    map->LeftWorldBorder = -40.0f;
    map->RightWorldBorder = 40.0f;
    map->UpWorldBorder = 40.0f;
    map->DownWorldBorder = -40.0f;
    minimap.CurrentMapSettings = map;
    minimap.ChangeMinimapSprite();
    minimap.ChangeActivation(true);

    // Players 1 to 10, odd ones Blue; the local avatar is player 1.
    for (int32_t id = 1; id <= kPlayers; ++id) {
        PlayerStats* record = PlayerStatManager::Instance()->Create(id, "Player" + std::to_string(id));
        record->SetPlayerTeamValue(id % 2 == 1 ? PlayerTeam::BlueTeam : PlayerTeam::RedTeam);
        record->Health = PlayerStats::kFullHealth;
    }
    PlayerStatManager::Instance()->SetLocalPlayerStats(PlayerStatManager::Instance()->TryFind(kLocalId));
    engine::GameObject* avatar = engine::GameObject::Create("LocalAvatar");
    PlayerNetwork* network = avatar->AddComponent<PlayerNetwork>();
    network->SetPlayerID(kLocalId);
    network->SetIsMine(true);

    std::vector<engine::Transform*> bodies;
    std::vector<MinimapPlayer*> markers;
    std::vector<AimAssistTarget*> targets;
    for (int32_t id = 1; id <= kPlayers; ++id) {
        engine::GameObject* body = engine::GameObject::Create("Body" + std::to_string(id));
        bodies.push_back(body->GetTransform());
        const bool local = id == kLocalId;
        markers.push_back(minimap.CreateMinimapPlayer(
            "Player" + std::to_string(id), local ? MinimapObjectType::LocalPlayer : MinimapObjectType::RemotePlayer,
            body->GetTransform(), id));
        if (local) continue;
        auto* target = body->AddComponent<AimAssistTarget>();
        target->PlayerID = id;
        target->_team = id % 2 == 1 ? PlayerTeam::BlueTeam : PlayerTeam::RedTeam;
        target->_targetMeshRenderer = body->AddComponent<media::SkinnedMeshRenderer>();
        targets.push_back(target);
        if (target->_team == PlayerTeam::RedTeam) minimap.ChangePlayerSight(id, true, kLocalId);
    }
    // The targets register at the end of their first frame, and the fades run.
    for (int i = 0; i < 3; ++i) w.world->Step(kFrame);
    for (AimAssistTarget* target : targets) target->SetCanWeAim(true);

    int frame = 0;
    const auto updateFrame = [&] {
        ++frame;
        for (int i = 0; i < kPlayers; ++i) {
            const float t = 0.01f * static_cast<float>(frame + 7 * i);
            bodies[static_cast<size_t>(i)]->SetPosition({30.0f * std::sin(t), 0.0f, 30.0f * std::cos(t)});
        }
        markers[0]->UpdateParentPosition();
        for (int i = 1; i < kPlayers; ++i) markers[static_cast<size_t>(i)]->UpdatePosition();
        minimap.ReportSightings();
    };
    // The first passes settle every target's seen state.
    for (int i = 0; i < 10; ++i) updateFrame();

    if (!RoomController::Instance()->LocalPlayerNetwork() || AimAssistManager::Instance()->AimAssistTargets.size() != kPlayers - 1) {
        state.SkipWithError("the sighting pass has no local avatar or not every target");
        return;
    }
    int shown = 0;
    for (int i = 1; i < kPlayers; ++i) shown += markers[static_cast<size_t>(i)]->IsVisible() ? 1 : 0;
    if (shown != kPlayers - 1) {
        state.SkipWithError("not every remote marker is shown");
        return;
    }

    int64_t allocations = 0;
    int frames = 0;
    for (auto _ : state) {
        const int64_t before = bench::Allocations();
        updateFrame();
        allocations += bench::Allocations() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["markers_shown"] = shown;
}
BENCHMARK(BM_MinimapFrame)->Unit(benchmark::kNanosecond);

}  // namespace
