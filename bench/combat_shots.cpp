// Shot resolution in a match scene (MatchScene::Build) whose map geometry gives way to a small
// arena: floor, walls, crates, two full-penetration fences and four target characters (head,
// torso and limbs hit boxes with body profiles). One iteration
// announces one shot (a shotgun's 7 pellets or one rifle bullet, fired by another player so no
// damage request goes out) and steps the frame that resolves it. "allocs_per_shot" counts heap
// allocations per iteration in steady state.
// BM_TenShootersOnHarbor: the match scene of Harbor with ten characters on its spawn points, each
// firing a rifle shot at a character of the other team every frame; one iteration is one frame.
#include <benchmark/benchmark.h>

#include <exception>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchMatchScene.h"
#include "bench/support/BenchWorld.h"
#include "combat/EnvironmentProfile.h"
#include "combat/ObjectProfile.h"
#include "combat/RaycastManager.h"
#include "core/EventManager.h"
#include "core/events/EventPlayerShoot.h"
#include "core/events/EventPlayerShootEffect.h"
#include "core/events/EventRaycastHit.h"
#include "match/maps/MapData.h"
#include "match/maps/MapLoader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace {

// Times shot resolution by sending EventPlayerShoot messages and stepping the world one fixed 1/60
// s frame so that they are resolved. Arena replaces the built map with boxes and target
// characters, and ResolveShots fires one prepared shot at it again and again; the Harbor benchmark
// keeps the map and sends one shot per character before each step. In both, Readers counts the
// resulting messages, so it has to be registered before the first shot and unregistered while it
// and the world still exist. Warm-up frames come before the allocation count is first read.
constexpr float kFrame = 1.0f / 60.0f;

// The position is the box's centre and the size its full edges, so a box stands on the ground when
// its centre is at half its height: the floor, centred at y = -0.5 and 1 high, has its top at y =
// 0.
void AddBox(glm::vec3 center, glm::vec3 size, const EnvironmentProfile& surface) {
    engine::GameObject* box = engine::GameObject::Create("Box");
    box->GetTransform()->SetPosition(center);
    box->AddComponent<physics::BoxCollider>()->SetSize(size);
    box->AddComponent<ObjectProfile>(surface);
}

// The parts are children of the character, so their offsets are measured from its feet. With feet
// at y = 0 the torso box spans 0.8 to 1.5 and the head sphere continues from 1.5 to 1.8. Each part
// carries the same player id and differs in its body part.
void AddTarget(int32_t playerId, glm::vec3 feet) {
    engine::GameObject* character = engine::GameObject::Create("Character");
    character->GetTransform()->SetPosition(feet);
    const auto part = [&](BodyParts bodyPart, glm::vec3 local, auto makeCollider) {
        engine::GameObject* o = engine::GameObject::Create("Part", character->GetTransform());
        o->GetTransform()->SetLocalPosition(local);
        makeCollider(o);
        auto* profile = o->AddComponent<ObjectProfile>(ObjectCategories::PlayerBody);
        profile->Player.PlayerId = playerId;
        profile->Player.SetBodyPart(bodyPart);
    };
    part(BodyParts::Head, {0.0f, 1.65f, 0.0f}, [](engine::GameObject* o) { o->AddComponent<physics::SphereCollider>()->SetRadius(0.15f); });
    part(BodyParts::Torso, {0.0f, 1.15f, 0.0f},
         [](engine::GameObject* o) { o->AddComponent<physics::BoxCollider>()->SetSize({0.5f, 0.7f, 0.3f}); });
    part(BodyParts::Limbs, {0.0f, 0.4f, 0.0f}, [](engine::GameObject* o) {
        auto* capsule = o->AddComponent<physics::CapsuleCollider>();
        capsule->SetRadius(0.15f);
        capsule->SetHeight(0.8f);
    });
}

// Readers of the two messages, as the damage rules and the effects would be.
struct Readers {
    int64_t hits = 0;
    int64_t effects = 0;
    // Adds the length of the message's profile list, so one message can count as several hits, or
    // as none when the list is empty.
    void OnHit(EventRaycastHit& m) { hits += static_cast<int64_t>(m.HitData().ObjectProfileList().size()); }
    void OnEffect(EventPlayerShootEffect& m) { effects += static_cast<int64_t>(m.ShootEffectDataList()->size()); }
};

// Its readers are registered by address, so an Arena has to stay where it was built.
struct Arena : bench::BenchWorld {
    Arena() : bench::BenchWorld("torvex-bench-combat-shots") {
        const MatchSceneObjects scene = bench::BuildMatchScene();
        // The map goes at once, before the boxes are placed, so its geometry can't stop a shot
        // meant for the arena.
        engine::DestroyImmediate(scene.Map);
        resolver = scene.Shots;
        const EnvironmentProfile concrete{MaterialTypes::Concrete, true, false};
        const EnvironmentProfile fence{MaterialTypes::Metal, true, true};
        AddBox({0.0f, -0.5f, 20.0f}, {60.0f, 1.0f, 60.0f}, concrete);  // floor
        AddBox({0.0f, 2.0f, 40.0f}, {60.0f, 4.0f, 1.0f}, concrete);    // far wall
        AddBox({-25.0f, 2.0f, 20.0f}, {1.0f, 4.0f, 60.0f}, concrete);
        AddBox({25.0f, 2.0f, 20.0f}, {1.0f, 4.0f, 60.0f}, concrete);
        for (int i = 0; i < 8; ++i) {
            AddBox({-14.0f + 4.0f * static_cast<float>(i), 0.5f, 12.0f + 2.0f * static_cast<float>(i % 3)},
                   {1.0f, 1.0f, 1.0f}, concrete);  // crates
        }
        AddBox({0.0f, 1.0f, 8.0f}, {10.0f, 2.0f, 0.05f}, fence);
        AddBox({0.0f, 1.0f, 18.0f}, {10.0f, 2.0f, 0.05f}, fence);
        // Players 2 to 5 stand at x = -3, -1, 1 and 3, behind both fences; id 1 is left for the
        // shooter, which has no body here.
        for (int i = 0; i < 4; ++i) AddTarget(2 + i, {-3.0f + 2.0f * static_cast<float>(i), 0.0f, 20.0f});
        EventManager::RegisterHandler<EventRaycastHit>(&readers, &Readers::OnHit);
        EventManager::RegisterHandler<EventPlayerShootEffect>(&readers, &Readers::OnEffect);
        world->Step(kFrame);
    }
    // The destructor's body runs before the members and the base world are destroyed, so the
    // handlers go while both still exist.
    ~Arena() {
        EventManager::UnregisterHandler<EventRaycastHit>(&readers, &Readers::OnHit);
        EventManager::UnregisterHandler<EventPlayerShootEffect>(&readers, &Readers::OnEffect);
    }

    Readers readers;
    engine::Ref<RaycastManager> resolver;
};

void ResolveShots(benchmark::State& state, int pellets) {
    Arena arena;
    std::vector<glm::vec3> directions;
    for (int i = 0; i < pellets; ++i) {
        const float spread = 0.02f * static_cast<float>(i);
        // Seven pellets fan out from x = -0.06 to 0.06 per unit of depth, while the slope in y
        // cycles through -0.02, -0.01 and 0.
        directions.push_back(glm::normalize(glm::vec3(spread - 0.06f, -0.02f + 0.01f * static_cast<float>(i % 3), 1.0f)));
    }
    const glm::vec3 origin{0.0f, 1.5f, 0.0f};
    // Built once outside the loop, so working out the directions isn't timed.
    const ShootData shot(1, PlayerTeam::BlueTeam, nullptr, origin, true, origin, directions, 100.0f, false, true);
    const auto fire = [&] {
        EventManager::Send(EventPlayerShoot::Create(shot));
        arena.world->Step(kFrame);
    };
    for (int i = 0; i < 4; ++i) fire();  // pools, queues and lists reach their size
    const int64_t before = bench::Allocations();
    for (auto _ : state) fire();
    // Read before the other counters are added, as a new counter's map entry can itself allocate.
    state.counters["allocs_per_shot"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before), benchmark::Counter::kAvgIterations);
    state.counters["hits_per_shot"] = benchmark::Counter(static_cast<double>(arena.readers.hits),
                                                         benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(arena.readers.effects);
}

// A map that can't be built or read ends the run with an error before any handler is registered,
// so that early return has nothing to undo.
void BM_TenShootersOnHarbor(benchmark::State& state) {
    bench::BenchWorld scene("torvex-bench-combat-harbor");
    MapData map;
    try {
        bench::BuildMatchScene("Harbor");
        map = MapLoader::Read("Harbor.json");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    std::vector<glm::vec3> blue;
    std::vector<glm::vec3> red;
    for (const MapSpawnPoint& point : map.spawnPoints) {
        // Takes the first five points of each team in the map's order; fewer are accepted.
        if (point.team == PlayerTeam::BlueTeam && blue.size() < 5) blue.push_back(point.position);
        if (point.team == PlayerTeam::RedTeam && red.size() < 5) red.push_back(point.position);
    }
    std::vector<ShootData> shots;
    const auto aimAt = [&](int32_t shooterId, PlayerTeam team, glm::vec3 from, glm::vec3 to) {
        // The eye, 1.6 above the feet, lies inside the shooter's own head sphere, and the aim
        // point is the centre of the other character's torso box.
        const glm::vec3 eye = from + glm::vec3(0.0f, 1.6f, 0.0f);
        const glm::vec3 chest = to + glm::vec3(0.0f, 1.15f, 0.0f);
        shots.emplace_back(shooterId, team, nullptr, eye, true, eye, std::vector<glm::vec3>{glm::normalize(chest - eye)},
                           100.0f, false, true);
    };
    // Pairs the teams by index and stops at the shorter list: five blue and three red points give
    // six characters and six shots. Blue ids start at 2 and red ids at 12, so five per team never
    // collide.
    for (size_t i = 0; i < blue.size() && i < red.size(); ++i) {
        AddTarget(static_cast<int32_t>(2 + i), blue[i]);
        AddTarget(static_cast<int32_t>(12 + i), red[i]);
        aimAt(static_cast<int32_t>(2 + i), PlayerTeam::BlueTeam, blue[i], red[i]);
        aimAt(static_cast<int32_t>(12 + i), PlayerTeam::RedTeam, red[i], blue[i]);
    }
    Readers readers;
    EventManager::RegisterHandler<EventRaycastHit>(&readers, &Readers::OnHit);
    EventManager::RegisterHandler<EventPlayerShootEffect>(&readers, &Readers::OnEffect);
    const auto frame = [&] {
        // All shots are sent before the single step, so one frame carries the whole load.
        for (const ShootData& shot : shots) EventManager::Send(EventPlayerShoot::Create(shot));
        scene.world->Step(kFrame);
    };
    for (int i = 0; i < 4; ++i) frame();
    const int64_t before = bench::Allocations();
    for (auto _ : state) frame();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before), benchmark::Counter::kAvgIterations);
    // Already a per-frame number, so it isn't averaged over the iterations.
    state.counters["shots_per_frame"] = static_cast<double>(shots.size());
    state.counters["hits_per_frame"] =
        benchmark::Counter(static_cast<double>(readers.hits), benchmark::Counter::kAvgIterations);
    EventManager::UnregisterHandler<EventRaycastHit>(&readers, &Readers::OnHit);
    EventManager::UnregisterHandler<EventPlayerShootEffect>(&readers, &Readers::OnEffect);
}

void BM_ShotgunShot(benchmark::State& state) { ResolveShots(state, 7); }
void BM_RifleShot(benchmark::State& state) { ResolveShots(state, 1); }

}  // namespace

// The library may call a benchmark function several times while it settles the iteration count,
// and each call builds its world afresh.
BENCHMARK(BM_ShotgunShot);
BENCHMARK(BM_RifleShot);
BENCHMARK(BM_TenShootersOnHarbor);
