/*
 * Checks the physics queries (rays, swept spheres, overlaps, segments and collider bounds) against
 * shapes whose distances can be worked out by hand. The tests build on the fixture's scene, where
 * the floor's top is at y = 0, the wall's face at z = 4.75 and the capsule stands at x = 5. No
 * test here steps the world: a change of scale, direction, rotation or centre has to show in the
 * very next query. The hit record is reused within a test, so its fields are read after a query
 * that is expected to succeed.
 */
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/platform/physics/PhysicsScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>

using physics::Collider;
using physics::LayerBit;
using physics::Physics;
using physics::QueryTriggerInteraction;
using physics::Ray;
using physics::RaycastHit;
using torvex::test::kExact;
using torvex::test::kSolver;
using torvex::test::kWallLayer;
using torvex::test::NameOf;
using torvex::test::PhysicsScene;

namespace {


// Order and duplicates are lost in the set, so a caller that cares about repeats has to check the
// size as well. The pointers must not be null.
std::set<std::string> Names(const std::vector<Collider*>& colliders) {
    std::set<std::string> out;
    for (const Collider* c : colliders) out.insert(c->GetGameObject()->Name());
    return out;
}

// A 2 x 2 square of two triangles in the object's x-z plane, facing up.
std::shared_ptr<const physics::TriangleMesh> Square() {
    auto mesh = std::make_shared<physics::TriangleMesh>();
    mesh->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    // Seen in x and z, triangle 0 covers the half where x > z and triangle 1 the half where x < z.
    // The order of the indices decides which side is the front, so swapping two of them would turn
    // a triangle face down.
    mesh->indices = {0, 2, 1, 0, 3, 2};
    return mesh;
}

}  // namespace

WORLD_TEST_F(PhysicsScene, SpheresAndCapsulesAreHitOnTheirSurface) {
    engine::GameObject* ball = World().CreateGameObject("Ball");
    ball->GetTransform()->SetPosition({-5, 1, 0});
    ball->AddComponent<physics::SphereCollider>()->SetRadius(0.75f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray{{-10, 1, 0}, {1, 0, 0}}, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Ball");
    // The ball's centre is 5 m along the ray, and the surface comes one radius earlier.
    EXPECT_NEAR(hit.distance, 5.0f - 0.75f, kExact);
    EXPECT_NEAR(hit.normal.x, -1.0f, kExact);
    // Scaled by its object, a sphere takes the largest scale.
    ball->GetTransform()->SetLocalScale({1, 2, 1});
    ASSERT_TRUE(Physics::Raycast(Ray{{-10, 1, 0}, {1, 0, 0}}, hit, 100.0f));
    // The scale of 2 along y applies to the whole radius, 0.75 * 2 = 1.5, even though this ray
    // runs along x, where the scale is 1.
    EXPECT_NEAR(hit.distance, 5.0f - 1.5f, kExact);

    // The scene's upright capsule (radius 0.5, height 2, centre y = 1): from above it is hit on
    // its top cap, from the side on its cylinder; laid along x or z it turns with its axis.
    auto* capsule = this->capsule->GetComponent<physics::CapsuleCollider>();
    struct Case {
        int32_t direction;
        Ray ray;
        float distance;
    };
    const std::array<Case, 5> cases{{
        {1, {{5, 10, 0}, {0, -1, 0}}, 8.0f},      // top of the cap at y = 2
        {1, {{0, 1.5f, 0}, {1, 0, 0}}, 4.5f},     // the side
        {0, {{0, 1, 0}, {1, 0, 0}}, 4.0f},        // along x: the cap's tip at x = 4
        {0, {{5, 10, 0}, {0, -1, 0}}, 8.5f},      // along x, from above: the side at y = 1.5
        {2, {{5, 1, -10}, {0, 0, 1}}, 9.0f},      // along z: the tip at z = -1
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        capsule->SetDirection(c.direction);
        ASSERT_TRUE(Physics::Raycast(c.ray, hit, 100.0f, ~LayerBit(kWallLayer)));
        EXPECT_EQ(NameOf(hit), "Capsule");
        EXPECT_NEAR(hit.distance, c.distance, kExact);
        EXPECT_NEAR(glm::length(hit.normal), 1.0f, kExact);
        // Each ray meets the surface head-on, so the normal points straight back along it and the
        // dot product is -1.
        EXPECT_NEAR(glm::dot(hit.normal, glm::normalize(c.ray.direction)), -1.0f, kExact);
    }
}

WORLD_TEST_F(PhysicsScene, MeshCollidersReportTheTriangleAndShareTheirBuiltShape) {
    // Both colliders below get this same pointer, which is what lets them share one built shape.
    auto square = Square();
    engine::GameObject* plate = World().CreateGameObject("Plate");
    plate->GetTransform()->SetPosition({-10, 2, -10});
    plate->AddComponent<physics::MeshCollider>()->SetMesh(square);
    engine::GameObject* big = World().CreateGameObject("BigPlate");
    big->GetTransform()->SetPosition({-20, 2, -20});
    big->GetTransform()->SetLocalScale({3, 1, 3});
    big->AddComponent<physics::MeshCollider>()->SetMesh(square);

    struct Case {
        glm::vec3 from;
        std::string name;
        int32_t triangle;
    };
    // The rays start 3 m above both plates. On the big plate they land 2.5 m from the centre in x
    // and z, outside the unscaled reach of 1 m but inside the scaled one of 3 m.
    const std::array<Case, 4> cases{{
        {{-10.5f, 5, -9.5f}, "Plate", 1},  // the x < z half
        {{-9.5f, 5, -10.5f}, "Plate", 0},
        {{-22.5f, 5, -17.5f}, "BigPlate", 1},  // only inside the scaled square
        {{-17.5f, 5, -22.5f}, "BigPlate", 0},
    }};
    RaycastHit hit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.triangle));
        ASSERT_TRUE(Physics::Raycast(Ray{c.from, {0, -1, 0}}, hit, 100.0f));
        EXPECT_EQ(NameOf(hit), c.name);
        EXPECT_EQ(hit.triangleIndex, c.triangle);
        EXPECT_NEAR(hit.distance, 3.0f, kSolver);
        EXPECT_NEAR(hit.normal.y, 1.0f, kSolver);
    }
    // The two colliders differ in scale and still count as one shape, so the scale has to be
    // applied per collider and not baked into the shared triangles.
    EXPECT_EQ(physics::PhysicsWorld::Get().MeshShapeCount(), 1u);
    // A swept ball lands on the same triangles.
    ASSERT_TRUE(Physics::SphereCast(Ray{{-10.5f, 5, -9.5f}, {0, -1, 0}}, 0.25f, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Plate");
    EXPECT_EQ(hit.triangleIndex, 1);
    // A sphere cast reports how far the centre travels, 3 - 0.25, while the hit point lies on the
    // plate itself.
    EXPECT_NEAR(hit.distance, 2.75f, kSolver);
    EXPECT_NEAR(hit.point.y, 2.0f, kSolver);
    // From below, the square shows its back face, which rays pass through.
    EXPECT_FALSE(Physics::Raycast(Ray{{-10, 1, -10}, {0, 1, 0}}, hit, 100.0f));
}

WORLD_TEST_F(PhysicsScene, ABadMeshIsLoggedAndLeftOut) {
    auto broken = std::make_shared<physics::TriangleMesh>();
    broken->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Three vertices allow the indices 0 to 2, so the 7 makes the mesh invalid.
    broken->indices = {0, 1, 7};
    engine::GameObject* plate = World().CreateGameObject("Broken");
    plate->GetTransform()->SetPosition({-10, 2, -10});
    plate->AddComponent<physics::MeshCollider>()->SetMesh(broken);
    RaycastHit hit;
    // The ray passes 0.2 m from the corner in x and in z, inside the triangle the three vertices
    // would span, so reaching the floor shows that no part of the mesh was built.
    ASSERT_TRUE(Physics::Raycast(Ray{{-9.8f, 5, -9.8f}, {0, -1, 0}}, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Floor");
    EXPECT_TRUE(Logs().Contains("mesh collider on 'Broken'"));
}

WORLD_TEST_F(PhysicsScene, SphereCastFindsTheFirstColliderTheSphereTouches) {
    RaycastHit hit;
    // A 0.5 m ball rolled down the hall, just above the floor, stops at the wall.
    ASSERT_TRUE(Physics::SphereCast(Ray{{0, 1, 0}, {0, 0, 1}}, 0.5f, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Wall");
    // The centre stops one radius short of the wall's face: 4.75 - 0.5.
    EXPECT_NEAR(hit.distance, 4.25f, kSolver);
    EXPECT_NEAR(hit.normal.z, -1.0f, kSolver);
    EXPECT_NEAR(hit.point.z, 4.75f, kSolver);
    // It grazes the capsule that a thin ray beside it misses.
    const Ray beside{{4.2f, 1, -10}, {0, 0, 1}};
    // The ray passes 0.8 m from the capsule's axis: more than its radius of 0.5, less than the 1.0
    // of both radii together. The range of 12 m matters too, as the wall stands 14.75 m down the
    // same line and would be hit otherwise.
    EXPECT_FALSE(Physics::Raycast(beside, hit, 12.0f));
    ASSERT_TRUE(Physics::SphereCast(beside, 0.5f, hit, 12.0f));
    EXPECT_EQ(NameOf(hit), "Capsule");
    // Masks, and what the sphere starts inside of, are left out.
    ASSERT_TRUE(Physics::SphereCast(Ray{{0, 1, 0}, {0, 0, 1}}, 0.4f, hit, 100.0f, ~LayerBit(kWallLayer)));
    EXPECT_EQ(NameOf(hit), "Behind");
    // With its centre at y = 0.3 the sphere dips 0.2 m into the floor from the start, and the
    // floor is skipped instead of being reported at distance 0.
    ASSERT_TRUE(Physics::SphereCast(Ray{{0, 0.3f, 0}, {0, 0, 1}}, 0.5f, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Wall");  // it starts in the floor
}

WORLD_TEST_F(PhysicsScene, OverlapSphereListsEveryColliderItTouches) {
    auto* zone = AddBox("Zone", {0, 1, 3}, {1, 1, 1});
    zone->SetIsTrigger(true);
    struct Case {
        glm::vec3 center;
        float radius;
        physics::LayerMask mask;
        QueryTriggerInteraction triggers;
        std::set<std::string> names;
    };
    // From (0, 1, 4) the floor is 1 m away, the wall 0.75 m and the zone 0.5 m, so a radius of
    // 1.05 reaches all three and the trigger mode and the mask decide which are listed. Masking
    // out layer 0 drops the floor and the zone.
    const std::array<Case, 5> cases{{
        {{0, 1, 0}, 0.5f, physics::kAllLayers, QueryTriggerInteraction::Ignore, {}},
        {{0, 1, 0}, 1.1f, physics::kAllLayers, QueryTriggerInteraction::Ignore, {"Floor"}},
        {{0, 1, 4}, 1.05f, physics::kAllLayers, QueryTriggerInteraction::Ignore, {"Floor", "Wall"}},
        {{0, 1, 4}, 1.05f, physics::kAllLayers, QueryTriggerInteraction::Collide, {"Floor", "Wall", "Zone"}},
        {{0, 1, 4}, 1.05f, ~LayerBit(0), QueryTriggerInteraction::Collide, {"Wall"}},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        const auto found = Physics::OverlapSphere(c.center, c.radius, c.mask, c.triggers);
        // The size catches a collider listed twice, which the set of names would hide.
        EXPECT_EQ(found.size(), c.names.size());
        EXPECT_EQ(Names(found), c.names);
    }
}

WORLD_TEST_F(PhysicsScene, LinecastChecksTheSegmentOnly) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast({0, 1, 0}, {0, 1, 10}, hit));
    EXPECT_EQ(NameOf(hit), "Wall");
    EXPECT_NEAR(hit.distance, 4.75f, kExact);
    // This segment ends 0.25 m short of the wall; the next has no length and so hits nothing, not
    // even with a collider ahead.
    EXPECT_FALSE(Physics::Linecast({0, 1, 0}, {0, 1, 4.5f}, hit));
    EXPECT_FALSE(Physics::Linecast({0, 1, 0}, {0, 1, 0}, hit));
    EXPECT_TRUE(Physics::Linecast({0, 1, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(NameOf(hit), "Floor");
}

WORLD_TEST_F(PhysicsScene, BoundsFollowTheShapeAndItsTransform) {
    auto* box = wall->GetComponent<physics::BoxCollider>();
    physics::Bounds b = box->GetBounds();
    EXPECT_NEAR(glm::length(b.center - glm::vec3(0, 2, 5)), 0.0f, kExact);
    EXPECT_NEAR(glm::length(b.extents - glm::vec3(5, 2, 0.25f)), 0.0f, kExact);
    // A quarter turn swaps the x and z extents, and moving the box's centre up by 1 lifts the
    // bounds from y = 2 to y = 3.
    wall->GetTransform()->SetEulerAngles({0, 90, 0});
    box->SetCenter({0, 1, 0});
    b = box->GetBounds();
    EXPECT_NEAR(glm::length(b.center - glm::vec3(0, 3, 5)), 0.0f, kExact);
    EXPECT_NEAR(glm::length(b.extents - glm::vec3(0.25f, 2, 5)), 0.0f, kExact);
    // The shape change reaches the queries too.
    RaycastHit hit;
    // At y = 4.5 the ray would pass over the old box, whose top was at 4. The changed one reaches
    // up to 5 and has its near face at x = -0.25, which is 4.75 m away.
    ASSERT_TRUE(Physics::Raycast(Ray{{-5, 4.5f, 5}, {1, 0, 0}}, hit, 100.0f));
    EXPECT_EQ(NameOf(hit), "Wall");
    EXPECT_NEAR(hit.distance, 4.75f, kExact);
}

WORLD_TEST_F(PhysicsScene, ADeepChildFollowsEveryAncestor) {
    engine::GameObject* top = World().CreateGameObject("Top");
    top->GetTransform()->SetPosition({-10, 3, 0});
    top->GetTransform()->SetEulerAngles({0, 30, 0});
    top->GetTransform()->SetLocalScale({2, 2, 2});
    engine::GameObject* middle = World().CreateGameObject("Middle", top->GetTransform());
    middle->GetTransform()->SetLocalPosition({1, 0, 0.5f});
    middle->GetTransform()->SetLocalEulerAngles({0, 0, 45});
    engine::GameObject* hand = World().CreateGameObject("Hand", middle->GetTransform());
    hand->GetTransform()->SetLocalPosition({0, 1, 0});
    auto* ball = hand->AddComponent<physics::SphereCollider>();
    ball->SetCenter({0.25f, 0, 0});
    ball->SetRadius(0.25f);

    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        // The expected point comes from the transform chain and the other from the collider, so
        // they part if the physics misses a change in an ancestor.
        const glm::vec3 expected = hand->GetTransform()->TransformPoint({0.25f, 0, 0});
        EXPECT_NEAR(glm::length(ball->GetBounds().center - expected), 0.0f, kExact);
        EXPECT_NEAR(ball->GetBounds().extents.x, 0.5f, kExact);  // the radius, doubled by the top's scale
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray{expected + glm::vec3(0, 5, 0), {0, -1, 0}}, hit, 10.0f));
        EXPECT_EQ(NameOf(hit), "Hand");
        // The ray starts 5 m above the ball's centre and stops at its scaled radius of 0.5.
        EXPECT_NEAR(hit.distance, 4.5f, kExact);
        // Turning the middle of the chain moves the ball with it.
        middle->GetTransform()->Rotate({0, 0, 40});
    }
}
