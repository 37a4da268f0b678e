/*
 * Fires rays through a small scene and checks what comes back: the nearest hit, the effect of
 * layers, triggers and inactive objects, and how a caller's buffer is filled. Most tests share one
 * ray along z from the origin, so an expected distance is simply the z of the face that is hit,
 * 4.75 for the wall and 7.5 for the box behind it. Many of them change the scene and query again
 * without stepping a frame, because a query must answer for the scene as it is at that moment.
 * Several first run a query so that the later one has an older state to get wrong.
 */
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/platform/physics/PhysicsScene.h"
#include "tests/support/AllocationCount.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>

using physics::Collider;
using physics::LayerBit;
using physics::Physics;
using physics::QueryTriggerInteraction;
using physics::Ray;
using physics::RaycastHit;
using torvex::test::kExact;
using torvex::test::kPropLayer;
using torvex::test::kWallLayer;
using torvex::test::NameOf;
using torvex::test::PhysicsScene;

namespace {


// The ray at eye height straight down the scene's z axis: wall first, the box behind it next.
const Ray kDownTheHall{{0, 1, 0}, {0, 0, 2}};

}  // namespace

WORLD_TEST_F(PhysicsScene, RaycastReportsTheNearestHitWithPointNormalAndDistance) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Wall");
    EXPECT_EQ(hit.GetTransform(), wall->GetTransform());
    EXPECT_EQ(hit.GetCollider(), wall->GetComponent<Collider>());
    // The ray's direction has length 2, so a distance counted in direction lengths would read
    // 2.375 here.
    EXPECT_NEAR(hit.distance, 4.75f, kExact);  // along the normalised direction
    EXPECT_NEAR(hit.point.z, 4.75f, kExact);
    EXPECT_NEAR(hit.point.y, 1.0f, kExact);
    EXPECT_NEAR(hit.normal.z, -1.0f, kExact);
    // A box has no triangles to number, so the index stays at -1.
    EXPECT_EQ(hit.triangleIndex, -1);
    // GetPoint has to use the unit direction as well: with the raw one, 4.75 would land at z = 9.5
    // instead of on the hit point.
    EXPECT_NEAR(glm::length(kDownTheHall.GetPoint(hit.distance) - hit.point), 0.0f, kExact);
    EXPECT_TRUE(Physics::Raycast(kDownTheHall, 100.0f));

    // Short of the wall, or pointing away: nothing.
    EXPECT_FALSE(Physics::Raycast(kDownTheHall, hit, 4.7f));
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 1, 0}, {0, 0, -1}}, hit, 100.0f));
    // A zero direction cannot be normalised; the query answers with a miss.
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 1, 0}, {0, 0, 0}}, hit, 100.0f));
}

WORLD_TEST_F(PhysicsScene, LayerMasksChooseWhatTheRaySees) {
    struct Case {
        physics::LayerMask mask;
        std::optional<std::string> first;
        float distance;
    };
    // The last row leaves only layer 0, which holds the floor. The ray runs level, 1 m above it,
    // and so meets nothing.
    const std::array<Case, 4> cases{{
        {physics::kAllLayers, "Wall", 4.75f},
        {~LayerBit(kWallLayer), "Behind", 7.5f},
        {LayerBit(kPropLayer), "Behind", 7.5f},
        {LayerBit(0), std::nullopt, 0.0f},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        RaycastHit hit;
        const bool found = Physics::Raycast(kDownTheHall, hit, 100.0f, c.mask);
        ASSERT_EQ(found, c.first.has_value());
        if (!found) continue;
        EXPECT_EQ(NameOf(hit), *c.first);
        EXPECT_NEAR(hit.distance, c.distance, kExact);
    }
    // The layer is read from the object at the query.
    wall->SetLayer(kPropLayer);
    RaycastHit hit;
    // Wall and Behind now share the prop layer, so the nearer one wins. A layer remembered from
    // the queries above would give Behind.
    ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f, LayerBit(kPropLayer)));
    EXPECT_EQ(NameOf(hit), "Wall");
    EXPECT_FALSE(Physics::Raycast(kDownTheHall, hit, 100.0f, LayerBit(kWallLayer)));
}

WORLD_TEST_F(PhysicsScene, ARayStartingInsideABoxDoesNotReportIt) {
    RaycastHit hit;
    // From inside the wall: the wall is skipped, the box behind it is hit.
    ASSERT_TRUE(Physics::Raycast(Ray{{0, 1, 5}, {0, 0, 1}}, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Behind");
    // The near face of Behind is at 8 - 0.5 = 7.5 and the ray starts at z = 5, which leaves 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, kExact);
    // From inside the capsule, sideways out of it and into nothing.
    EXPECT_FALSE(Physics::Raycast(Ray{{5, 1, 0}, {1, 0, 0}}, hit, 100.0f));
}

WORLD_TEST_F(PhysicsScene, TriggersAreSeenOnlyWhenAskedFor) {
    // Two metres deep around z = 2, so its near face at z = 1 stands in front of the wall.
    auto* zone = AddBox("Zone", {0, 1, 2}, {2, 2, 2});
    zone->SetIsTrigger(true);
    RaycastHit hit;
    // With no interaction given, the query passes through triggers and reaches the wall.
    ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Wall");
    ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f, physics::kAllLayers, QueryTriggerInteraction::Collide));
    EXPECT_EQ(NameOf(hit), "Zone");
    EXPECT_NEAR(hit.distance, 1.0f, kExact);
    // The flag counts at the next query in both directions: as a solid box, the zone blocks the
    // default query again.
    zone->SetIsTrigger(false);
    ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Zone");
}

WORLD_TEST_F(PhysicsScene, DisabledCollidersAndInactiveObjectsAreNeverSeen) {
    RaycastHit hit;
    auto* wallCollider = wall->GetComponent<Collider>();
    wallCollider->SetEnabled(false);
    // Asking for triggers as well shows that a disabled collider is left out altogether, not just
    // treated like a trigger.
    ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f, physics::kAllLayers, QueryTriggerInteraction::Collide));
    EXPECT_EQ(NameOf(hit), "Behind");
    behind->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(kDownTheHall, hit, 100.0f, physics::kAllLayers, QueryTriggerInteraction::Collide));
    behind->SetActive(true);
    wallCollider->SetEnabled(true);
    ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Wall");

    // A child of an inactive parent is inactive too; a destroyed object is gone at once for queries.
    engine::GameObject* parent = World().CreateGameObject("Parent", nullptr, false);
    // Added while its parent is inactive, so the collider starts out unseen. Its near face at z =
    // 0.5 would otherwise come before the wall.
    AddBox("Child", {0, 1, 1}, {1, 1, 1}, 0, parent->GetTransform());
    ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Wall");
    parent->SetActive(true);
    ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Child");
    // The child goes with its parent, and its collider must be gone for the very next query, with
    // no frame stepped in between.
    World().DestroyImmediate(parent);
    ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Wall");
}

WORLD_TEST_F(PhysicsScene, QueriesSeeTransformsAsTheyAreAtTheCall) {
    RaycastHit hit;
    wall->GetTransform()->SetPosition({0, 2, 3});
    ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f));
    // The centre at 3 less half the depth, 0.25.
    EXPECT_NEAR(hit.distance, 2.75f, kExact);
    wall->GetTransform()->SetPosition({20, 2, 3});  // out of the way
    ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Behind");
    // Moving a parent moves its child's collider.
    engine::GameObject* parent = World().CreateGameObject("Parent");
    AddBox("Child", {0, 1, 20}, {1, 1, 1}, 0, parent->GetTransform());
    // The child was placed at z = 20 under a parent at the origin, so it now stands at 20 - 18 = 2
    // with its near face at 1.5. Only the parent's transform is touched, yet the child's collider
    // must follow.
    parent->GetTransform()->SetPosition({0, 0, -18});
    ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Child");
    EXPECT_NEAR(hit.distance, 1.5f, kExact);
}

// Colliders read their poses again only after a change: whatever the change, the next query sees it.
WORLD_TEST_F(PhysicsScene, AQueryRightAfterAnyChangeSeesIt) {
    using Change = std::function<void(engine::World&, engine::GameObject* holder, engine::GameObject* probe)>;
    struct Case {
        const char* name;
        Change change;
        std::string seen;
        float distance;
    };
    // Each case starts with the holder at the origin and the probe at local {0, 1, 3}, a 1 m box
    // with its near face at 2.5. Growing the holder by 1.5 puts the probe's centre at 4.5 and its
    // half depth at 0.75, hence 3.75. Turning the holder by 90 degrees swings the probe onto the x
    // axis, off the ray. Turning the probe by 45 degrees points an edge at the ray, half a
    // diagonal before z = 3.
    const std::vector<Case> cases{
        {"the holder moves", [](engine::World&, engine::GameObject* h, engine::GameObject*) { h->GetTransform()->SetPosition({0, 0, 1}); },
         "Probe", 3.5f},
        {"the holder grows", [](engine::World&, engine::GameObject* h, engine::GameObject*) { h->GetTransform()->SetLocalScale(glm::vec3(1.5f)); },
         "Probe", 3.75f},
        {"the holder turns away", [](engine::World&, engine::GameObject* h, engine::GameObject*) { h->GetTransform()->SetEulerAngles({0, 90, 0}); },
         "Behind", 7.5f},
        {"the probe turns in place", [](engine::World&, engine::GameObject*, engine::GameObject* p) { p->GetTransform()->Rotate({0, 45, 0}); },
         "Probe", 3.0f - 0.70710678f},
        {"the probe goes under a moved parent, keeping its local pose",
         [](engine::World& w, engine::GameObject*, engine::GameObject* p) {
             engine::GameObject* far = w.CreateGameObject("Far");
             far->GetTransform()->SetPosition({0, 0, 2});
             // False keeps the local pose: local z = 3 under a parent at z = 2 gives 5, and the
             // face is at 4.5. Keeping the world pose would leave it at 2.5.
             p->GetTransform()->SetParent(far->GetTransform(), false);
         },
         "Probe", 4.5f},
        {"the probe leaves its holder, which then moves off",
         [](engine::World&, engine::GameObject* h, engine::GameObject* p) {
             // The holder is at the origin, so leaving it does not move the probe. The holder's
             // later move must no longer reach it.
             p->GetTransform()->SetParent(nullptr);
             h->GetTransform()->SetPosition({0, 0, 50});
         },
         "Probe", 2.5f},
        {"the holder moves while the collider is off, then it is on",
         [](engine::World&, engine::GameObject* h, engine::GameObject* p) {
             // The move happens while the collider takes no part in queries, so switching it on
             // has to pick up the new pose: 2 + 3 - 0.5 = 4.5.
             p->GetComponent<Collider>()->SetEnabled(false);
             h->GetTransform()->SetPosition({0, 0, 2});
             p->GetComponent<Collider>()->SetEnabled(true);
         },
         "Probe", 4.5f},
        {"the probe moves while inactive, then is active",
         [](engine::World&, engine::GameObject*, engine::GameObject* p) {
             p->SetActive(false);
             p->GetTransform()->SetLocalPosition({0, 1, 2});
             p->SetActive(true);
         },
         "Probe", 1.5f},
        {"the probe moves and is destroyed at once",
         [](engine::World& w, engine::GameObject*, engine::GameObject* p) {
             // A move followed at once by destruction must not leave a collider at the new place;
             // the ray goes on to Behind.
             p->GetTransform()->SetLocalPosition({0, 1, 2});
             w.DestroyImmediate(p);
         },
         "Behind", 7.5f},
        {"the holder moves and is destroyed with the probe, and a new probe takes its place",
         [](engine::World& w, engine::GameObject* h, engine::GameObject*) {
             h->GetTransform()->SetPosition({0, 0, 1});
             w.DestroyImmediate(h);
             // The new probe has the same name and collider type as the destroyed one but must
             // have its own pose. Its face is at 5 - 0.5 = 4.5, where the old probe's last pose
             // would give 3.5.
             engine::GameObject* next = w.CreateGameObject("Probe");
             next->GetTransform()->SetPosition({0, 1, 5});
             next->AddComponent<physics::BoxCollider>();
         },
         "Probe", 4.5f},
    };
    wall->GetTransform()->SetPosition({20, 2, 3});  // out of the way
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* holder = World().CreateGameObject("Holder");
        engine::GameObject* probe = World().CreateGameObject("Probe", holder->GetTransform());
        probe->GetTransform()->SetLocalPosition({0, 1, 3});
        probe->AddComponent<physics::BoxCollider>();
        RaycastHit hit;
        // This query makes the collider's pose known at 2.5 before the change, so an answer from
        // an outdated pose shows up in the checks below.
        ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f));
        EXPECT_NEAR(hit.distance, 2.5f, kExact);
        // The frame ends before the change, and none is stepped between the change and the query,
        // so the query alone has to notice it.
        StepFrames(1);
        c.change(World(), holder, probe);
        ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f));
        EXPECT_EQ(NameOf(hit), c.seen);
        EXPECT_NEAR(hit.distance, c.distance, kExact);
        // The cases leave different objects behind: some destroy the probe, one unparents it and
        // one adds Far. Clearing by name until none is found keeps leftovers off the next case's
        // ray.
        for (const char* name : {"Holder", "Probe", "Far"}) {
            while (engine::GameObject* left = World().Find(name)) World().DestroyImmediate(left);
        }
    }
}

WORLD_TEST_F(PhysicsScene, ScaledAndRotatedBoxesAreHitOnTheirTrueFaces) {
    // A 1 x 1 x 3 box, scaled 2 on its parent's x and turned 90 degrees about y: its long side
    // (3 m) now lies along x and its scaled side (2 m) along z.
    engine::GameObject* holder = World().CreateGameObject("Holder");
    holder->GetTransform()->SetPosition({0, 1, 2});
    holder->GetTransform()->SetEulerAngles({0, 90, 0});
    auto* box = AddBox("Turned", {0, 0, 0}, {1, 1, 3}, 0, holder->GetTransform());
    // AddBox placed the box at the world origin; a zero local position brings it to the holder, at
    // {0, 1, 2}.
    box->GetTransform()->SetLocalPosition({0, 0, 0});
    box->GetTransform()->SetLocalScale({2, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Turned");
    EXPECT_NEAR(hit.distance, 1.0f, kExact);  // half of the 2 m side before z = 2
    EXPECT_NEAR(hit.normal.z, -1.0f, kExact);
    // Across x it reaches 1.5 m either side.
    ASSERT_TRUE(Physics::Raycast(Ray{{-10, 1, 2}, {1, 0, 0}}, hit, 100.0f));
    EXPECT_NEAR(hit.point.x, -1.5f, kExact);
    EXPECT_NEAR(hit.normal.x, -1.0f, kExact);
    // A box rotated 45 degrees about y is hit on its edge, at half its diagonal.
    auto* diamond = AddBox("Diamond", {0, 1, -3}, {1, 1, 1});
    diamond->GetTransform()->SetEulerAngles({0, 45, 0});
    ASSERT_TRUE(Physics::Raycast(Ray{{0, 1, 0}, {0, 0, -1}}, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Diamond");
    // Half the diagonal of a 1 m square is about 0.707, so the edge is met at about 2.293.
    EXPECT_NEAR(hit.distance, 3.0f - std::sqrt(0.5f), kExact);
}

WORLD_TEST_F(PhysicsScene, RaycastNonAllocFillsOneHitPerColliderAndLeavesTheRestOfTheBuffer) {
    std::array<RaycastHit, 8> buffer;
    for (RaycastHit& h : buffer) h.distance = -7.0f;  // a mark for entries never written
    ASSERT_EQ(Physics::RaycastNonAlloc(kDownTheHall, buffer, 100.0f), 2);
    // Compared as a set, since the buffer's order is not part of what is checked; the distances
    // below are matched by name for the same reason.
    std::set<std::string> names{NameOf(buffer[0]), NameOf(buffer[1])};
    EXPECT_EQ(names, (std::set<std::string>{"Wall", "Behind"}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(buffer[i].distance, NameOf(buffer[i]) == "Wall" ? 4.75f : 7.5f, kExact);
    }
    EXPECT_EQ(buffer[2].distance, -7.0f);

    // Fewer hits this time: entry 1 keeps what the last query wrote.
    const RaycastHit second = buffer[1];
    ASSERT_EQ(Physics::RaycastNonAlloc(kDownTheHall, buffer, 100.0f, LayerBit(kPropLayer)), 1);
    EXPECT_EQ(NameOf(buffer[0]), "Behind");
    EXPECT_EQ(buffer[1].collider, second.collider);
    EXPECT_EQ(buffer[1].distance, second.distance);
    // A stale entry's collider reads null once its collider is gone.
    engine::GameObject* stale = buffer[1].GetGameObject();
    ASSERT_NE(stale, nullptr);
    World().DestroyImmediate(stale);
    EXPECT_EQ(buffer[1].GetCollider(), nullptr);
    EXPECT_EQ(buffer[1].GetGameObject(), nullptr);
    // An empty buffer is a valid argument and gives a count of 0.
    EXPECT_EQ(Physics::RaycastNonAlloc(kDownTheHall, std::span<RaycastHit>(), 100.0f), 0);
}

WORLD_TEST_F(PhysicsScene, RaycastNonAllocReportsAtMostTheBufferSize) {
    // Twenty thin boards across the ray, all beyond the wall's layer.
    for (int i = 0; i < 20; ++i) AddBox("Board" + std::to_string(i), {0, 1, 10.0f + i}, {2, 2, 0.1f}, kPropLayer);
    std::array<RaycastHit, 15> buffer;
    const auto mask = LayerBit(kPropLayer);
    // Twenty boards and Behind make 21 candidates, so the count stops at the buffer's 15. Which 15
    // they are is left open.
    ASSERT_EQ(Physics::RaycastNonAlloc(kDownTheHall, buffer, 100.0f, mask), 15);
    // Catches a collider that is reported twice, which the count alone would not show.
    std::set<const Collider*> distinct;
    for (const RaycastHit& h : buffer) {
        ASSERT_NE(h.GetCollider(), nullptr);
        distinct.insert(h.GetCollider());
        // The ray starts at z = 0 and runs along z, so each hit's z equals its distance; this
        // shows that the two fields belong to the same hit.
        EXPECT_NEAR(h.point.z, h.distance, kExact);
    }
    EXPECT_EQ(distinct.size(), 15u);
    EXPECT_EQ(Physics::RaycastAll(kDownTheHall, 100.0f, mask).size(), 21u);  // the boards and Behind
}

WORLD_TEST_F(PhysicsScene, RaycastNonAllocDoesNotAllocateInSteadyState) {
    for (int i = 0; i < 30; ++i) AddBox("Board" + std::to_string(i), {0, 1, 10.0f + i}, {2, 2, 0.1f});
    std::array<RaycastHit, 15> buffer;
    Physics::RaycastNonAlloc(kDownTheHall, buffer, 100.0f);  // warm up: buffers, first sync
    RaycastHit hit;
    // The single-hit query is warmed up too, so whatever it sets up on first use falls outside the
    // count.
    Physics::Raycast(kDownTheHall, hit, 100.0f);
    // Moved before counting starts, so the first counted query is the one that has to take in the
    // new pose without allocating.
    wall->GetTransform()->SetPosition({0, 2, 4});  // a moved collider is synchronised in place
    torvex::test::StartCounting();
    int32_t total = 0;
    for (int i = 0; i < 20; ++i) {
        total += Physics::RaycastNonAlloc(kDownTheHall, buffer, 100.0f);
        total += Physics::Raycast(kDownTheHall, hit, 100.0f) ? 1 : 0;
    }
    // Counting stops before the expectations, so anything they allocate is left out.
    const long allocations = torvex::test::StopCounting();
    EXPECT_EQ(allocations, 0);
    // The ray crosses 30 boards, the wall and Behind, more than the buffer holds, so each round
    // adds 15 and one more for the single hit.
    EXPECT_EQ(total, 20 * 16);
}

// A collider that goes off keeps its entry for when it is on again: what changed meanwhile (its
// size, scale, position, trigger flag) must count when it comes back, and a destroyed one keeps
// nothing.
WORLD_TEST_F(PhysicsScene, AColliderOnAgainSeesWhatChangedWhileItWasOff) {
    auto* box = wall->GetComponent<physics::BoxCollider>();
    physics::PhysicsWorld* physicsWorld = physics::PhysicsWorld::Find();
    ASSERT_NE(physicsWorld, nullptr);
    struct Case {
        const char* what;
        std::function<void()> change;  // cumulative: each case keeps the ones before
        const char* first;
        float distance;
    };
    // The changes add up. A depth of 2 puts the face at 5 - 1 = 4, a z scale of 3 makes the half
    // depth 3 and the face 5 - 3 = 2, and moving to z = 6 gives 6 - 3 = 3. As a trigger the wall
    // is ignored, and Behind is hit at 7.5.
    const Case cases[] = {
        {"nothing", [] {}, "Wall", 4.75f},
        {"its size", [&] { box->SetSize({10, 4, 2}); }, "Wall", 4.0f},
        {"its scale", [&] { wall->GetTransform()->SetLocalScale({1, 1, 3}); }, "Wall", 2.0f},
        {"its position", [&] { wall->GetTransform()->SetPosition({0, 2, 6}); }, "Wall", 3.0f},
        {"its trigger flag", [&] { box->SetIsTrigger(true); }, "Behind", 7.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->SetEnabled(false);
        // Only the wall's box is off, so one entry is parked. It must leave again on enabling, or
        // the count below would not return to 0.
        EXPECT_EQ(physicsWorld->ParkedColliderCount(), 1u);
        c.change();
        box->SetEnabled(true);
        EXPECT_EQ(physicsWorld->ParkedColliderCount(), 0u);
        RaycastHit hit;
        // Ignore is spelled out because the last case depends on triggers being passed through.
        ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f, physics::kAllLayers, QueryTriggerInteraction::Ignore));
        EXPECT_EQ(NameOf(hit), c.first);
        EXPECT_NEAR(hit.distance, c.distance, kExact);
    }

    // Off with its object, then destroyed while off: its kept entry goes with it.
    wall->SetActive(false);
    // Deactivating the object parks its collider just as disabling the collider does.
    EXPECT_EQ(physicsWorld->ParkedColliderCount(), 1u);
    World().DestroyImmediate(wall);
    EXPECT_EQ(physicsWorld->ParkedColliderCount(), 0u);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kDownTheHall, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Behind");
}
