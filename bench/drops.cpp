// Dropped weapons and the spectator camera in the match scene the app builds (Harbor, the authored
// catalog, a local player owning every weapon), 64 weapons lying on the map.
// BM_DecayPassWith64Drops: one iteration is one second of frames, so it holds one decay pass.
// BM_PickupsWith64Drops: one iteration looks up every listed drop and hands over one that is no
// longer listed (the second of two pick-ups of one drop finds nothing).
// BM_FollowCameraMotion: one iteration is one frame of the spectator camera following a walking
// player. Each reports heap allocations per iteration in steady state.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "backend/BackendDataManager.h"
#include "backend/BackendGameManager.h"
#include "backend/PlayerBackendData.h"
#include "backend/CatalogWeaponData.h"
#include "backend/PlayerWeaponData.h"
#include "combat/WeaponData.h"
#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchWorld.h"
#include "match/DroppedWeapon.h"
#include "match/KillcamFollowCamera.h"
#include "match/KillcamManager.h"
#include "match/PickupDropManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "tests/support/AuthoredCatalog.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kDrops = 64;

struct Dropped : bench::BenchWorld {
    Dropped() : bench::BenchWorld("torvex-bench-drops") {
        scene = torvex::test::BuildCatalogMatch(1, 2);
        scene.Bridge->GetGameObject()->SetActive(false);
        const auto record = PlayerService::Data::BackendDataManager::Instance()->LocalPlayerData();
        std::vector<std::shared_ptr<PlayerService::Data::PlayerWeaponData>> owned;
        // Knives never lie on the floor.
        for (const auto& [id, weapon] : record->Weapons()) {
            const auto& catalog = weapon->CatalogWeapon();
            if (catalog && catalog->WeaponData && catalog->WeaponData->SlotType() != SlotTypes::Melee) owned.push_back(weapon);
        }
        for (int i = 0; i < kDrops; ++i) {
            const float angle = static_cast<float>(i) * 0.1f;
            if (DroppedWeapon* dropped = scene.Drops->DropWeapon(owned[static_cast<size_t>(i) % owned.size()],
                                                                 glm::vec3(10.0f * std::cos(angle), 0.0f, 10.0f * std::sin(angle))))
                ids.push_back(dropped->PlayerWeaponData->UniqueId());
        }
        world->Step(kFrame);
    }

    MatchSceneObjects scene;
    std::vector<int64_t> ids;
};

void Report(benchmark::State& state, int64_t before) {
    state.counters["allocs_per_iteration"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before), benchmark::Counter::kAvgIterations);
}

void BM_DecayPassWith64Drops(benchmark::State& state) {
    Dropped drops;
    // Long enough never to run out during the run; nobody is master, so nothing is removed.
    drops.scene.Drops->_droppedWeaponDestroyTime = 1e9f;
    for (int i = 0; i < 180; ++i) drops.world->Step(kFrame);
    const int64_t before = bench::Allocations();
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) drops.world->Step(kFrame);
    }
    Report(state, before);
    state.counters["lying"] = static_cast<double>(drops.scene.Drops->CurrentlyDroppedWeapons().size());
}

void BM_PickupsWith64Drops(benchmark::State& state) {
    Dropped drops;
    PickupDropManager& manager = *drops.scene.Drops;
    int64_t found = 0;
    const int64_t before = bench::Allocations();
    for (auto _ : state) {
        for (int64_t id : drops.ids) found += manager.GetDroppedWeapon(id) != nullptr;
        manager.PickupItem(-5, 2);
    }
    Report(state, before);
    benchmark::DoNotOptimize(found);
}

void BM_FollowCameraMotion(benchmark::State& state) {
    Dropped drops;
    KillcamFollowCamera& camera = *drops.scene.Killcam->_killCamFollowCamera;
    engine::Transform* walker = engine::GameObject::Create("Walker")->GetTransform();
    camera.ChangeSnapShotMode(false);
    camera.SetTarget(walker);
    int frame = 0;
    const auto step = [&] {
        const float t = static_cast<float>(frame++) * kFrame;
        walker->SetPosition(glm::vec3(5.0f * std::cos(t), 0.0f, 5.0f * std::sin(t)));
        drops.world->Step(kFrame);
    };
    for (int i = 0; i < 60; ++i) step();
    const int64_t before = bench::Allocations();
    for (auto _ : state) step();
    Report(state, before);
}

}  // namespace

BENCHMARK(BM_DecayPassWith64Drops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickupsWith64Drops)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FollowCameraMotion)->Unit(benchmark::kMicrosecond);
