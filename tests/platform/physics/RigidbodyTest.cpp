/*
 * Checks how a simulated body moves: crates are placed in a shared scene, the world is stepped at
 * a fixed 0.02 s, and position, velocity and rotation are compared with values worked out by hand.
 * The floor's top is at y = 0 and a crate is 1 m on a side, so one at rest has its centre at y =
 * 0.5. Forces and velocities act in the next step, so a test sets its bodies up, steps, then reads
 * the results back.
 */
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "tests/platform/physics/PhysicsScene.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cmath>
#include <memory>

using physics::ForceMode;
using physics::Rigidbody;
using torvex::test::PhysicsScene;

namespace {

constexpr float kStep = 0.02f;
// How far above a surface a resting body may float (the sweep keeps a small skin).
constexpr float kRest = 0.01f;

}  // namespace

class Bodies : public PhysicsScene {
protected:
    // The world keeps ownership of the crate: a test that needs it gone destroys its game object
    // through World().
    Rigidbody* Crate(const glm::vec3& position) {
        auto* box = AddBox("Crate", position, {1, 1, 1});
        return box->GetGameObject()->AddComponent<Rigidbody>();
    }
};

WORLD_TEST_F(Bodies, ADynamicBodyFallsOntoTheFloorAndStops) {
    Rigidbody* body = Crate({-5, 5, 0});
    engine::Transform* t = body->GetTransform();
    StepFrames(10, kStep);
    // Ten steps of free fall: about 0.5 * g * t^2 = 0.2 m.
    EXPECT_LT(t->Position().y, 4.85f);
    EXPECT_GT(t->Position().y, 4.7f);
    EXPECT_LT(body->Velocity().y, -1.5f);
    // The 4.3 m or so still to fall take less than a second, so three seconds leave time to
    // settle.
    StepSeconds(3.0f, kStep);
    EXPECT_NEAR(t->Position().y, 0.5f, kRest);
    EXPECT_NEAR(body->Velocity().y, 0.0f, 0.2f);
    // Resting: it stays.
    StepSeconds(1.0f, kStep);
    EXPECT_NEAR(t->Position().y, 0.5f, kRest);
    EXPECT_NEAR(t->Position().x, -5.0f, kRest);
    EXPECT_NEAR(t->Position().z, 0.0f, kRest);
}

WORLD_TEST_F(Bodies, AFastBodyDoesNotPassThroughTheFloor) {
    Rigidbody* body = Crate({-5, 20, 0});
    body->SetVelocity({0, -400, 0});  // 8 m per step, far more than the floor is thick
    StepSeconds(1.0f, kStep);
    EXPECT_NEAR(body->GetTransform()->Position().y, 0.5f, kRest);
}

WORLD_TEST_F(Bodies, ABodyCarriesTheCollidersOfItsChildren) {
    engine::GameObject* player = World().CreateGameObject("Player");
    player->GetTransform()->SetPosition({-5, 5, 0});
    auto* body = player->AddComponent<Rigidbody>();
    engine::GameObject* legs = World().CreateGameObject("Legs", player->GetTransform());
    legs->GetTransform()->SetLocalPosition({0, -1, 0});
    // The box is 1 m tall and centred 1 m below the player, so its underside is 1.5 m down and the
    // player rests at y = 1.5.
    legs->AddComponent<physics::BoxCollider>()->SetSize({0.5f, 1, 0.5f});
    // A trigger of its own goes along without stopping it.
    engine::GameObject* reach = World().CreateGameObject("Reach", player->GetTransform());
    auto* zone = reach->AddComponent<physics::SphereCollider>();
    // With the player at rest this sphere reaches 1.5 m below the floor's top; if triggers
    // blocked, it would hold the player up near y = 3.
    zone->SetRadius(3.0f);
    zone->SetIsTrigger(true);
    StepSeconds(2.0f, kStep);
    EXPECT_NEAR(player->GetTransform()->Position().y, 1.5f, kRest);
    EXPECT_NEAR(body->Velocity().y, 0.0f, 0.2f);
}

WORLD_TEST_F(Bodies, ABodyLandsOnATriangleMesh) {
    auto mesh = std::make_shared<physics::TriangleMesh>();
    mesh->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    mesh->indices = {0, 2, 1, 0, 3, 2};
    engine::GameObject* ledge = World().CreateGameObject("Ledge");
    ledge->GetTransform()->SetPosition({-10, 2, -10});
    // The 2 x 2 square grows to 6 x 6 but stays at y = 2, so the crate's centre rests at 2.5.
    ledge->GetTransform()->SetLocalScale({3, 1, 3});
    ledge->AddComponent<physics::MeshCollider>()->SetMesh(mesh);
    Rigidbody* body = Crate({-10, 6, -10});
    StepSeconds(2.0f, kStep);
    EXPECT_NEAR(body->GetTransform()->Position().y, 2.5f, kRest);
}

WORLD_TEST_F(Bodies, AMovingBodyStopsAtAWallAndSlidesAlongTheFloor) {
    Rigidbody* body = Crate({0, 0.5f, 0});
    // Unhindered, the crate would travel 15 m in 1.5 s, far past the wall's face at z = 4.75.
    body->SetVelocity({0, 0, 10});
    StepSeconds(1.5f, kStep);
    const glm::vec3 p = body->GetTransform()->Position();
    EXPECT_NEAR(p.z, 4.75f - 0.5f, kRest);  // against the wall's face
    EXPECT_NEAR(p.y, 0.5f, kRest);
    EXPECT_NEAR(body->Velocity().z, 0.0f, 1e-3f);
}

WORLD_TEST_F(Bodies, ABodyStartingInsideTheFloorIsPushedOut) {
    Rigidbody* body = Crate({-5, 0.2f, 0});  // 0.3 m under the floor's top
    StepFrames(3, kStep);
    EXPECT_NEAR(body->GetTransform()->Position().y, 0.5f, kRest);
    // Being pushed out must not leave an upward speed, or the crate would hop off the floor.
    EXPECT_LE(body->Velocity().y, 0.0f + 1e-4f);
}

// With 10 as the force, a mass of 2 and a step of 0.02 s, the modes give 0.1, 0.2, 5 and 10 m/s:
// Force depends on mass and time, Acceleration on time, Impulse on mass, VelocityChange on
// neither.
WORLD_TEST_F(Bodies, AddForceModesChangeTheVelocityByTheirRules) {
    struct Case {
        ForceMode mode;
        float velocityAfterOneStep;  // a force of 10 on a mass of 2
    };
    const std::array<Case, 4> cases{{
        {ForceMode::Force, 10.0f / 2.0f * kStep},
        {ForceMode::Acceleration, 10.0f * kStep},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Rigidbody* body = Crate({0, 10, -10});
        body->SetUseGravity(false);
        body->SetMass(2.0f);
        body->AddForce({0, 10, 0}, c.mode);
        EXPECT_EQ(body->Velocity().y, 0.0f);  // applied by the next step
        StepFrames(1, kStep);
        EXPECT_NEAR(body->Velocity().y, c.velocityAfterOneStep, 1e-5f);
        // A force lasts one step; the velocity it gave stays.
        StepFrames(1, kStep);
        EXPECT_NEAR(body->Velocity().y, c.velocityAfterOneStep, 1e-5f);
        // The record is the plain sum of the vectors passed in, so it reads 10 whatever the mode
        // or mass.
        EXPECT_EQ(body->AccumulatedImpulse(), glm::vec3(0, 10, 0));
        // The next case puts its crate in the same spot, so this one has to go first.
        World().DestroyImmediate(body->GetGameObject());
    }
}

WORLD_TEST_F(Bodies, AKinematicBodyIgnoresGravityAndForcesButRecordsThem) {
    Rigidbody* body = Crate({0, 10, -10});
    body->SetIsKinematic(true);
    body->AddForce({3, 0, 0}, ForceMode::Impulse);
    body->AddForce({0, 4, 0}, ForceMode::VelocityChange);
    StepSeconds(0.5f, kStep);
    EXPECT_EQ(body->GetTransform()->Position(), glm::vec3(0, 10, -10));
    EXPECT_EQ(body->Velocity(), glm::vec3(0.0f));
    EXPECT_EQ(body->AccumulatedImpulse(), glm::vec3(3, 4, 0));
    // Bad input is dropped.
    body->AddForce({NAN, 0, 0});
    body->SetMass(-1.0f);
    EXPECT_EQ(body->AccumulatedImpulse(), glm::vec3(3, 4, 0));
    // The mass was not set before, so 1 is the default that the rejected -1 left in place.
    EXPECT_EQ(body->Mass(), 1.0f);
}

WORLD_TEST_F(Bodies, FreezeRotationKeepsTheRotationAsSet) {
    Rigidbody* spinning = Crate({0, 10, -10});
    Rigidbody* frozen = Crate({3, 10, -10});
    for (Rigidbody* body : {spinning, frozen}) {
        body->SetUseGravity(false);
        body->SetAngularVelocity({0, glm::pi<float>(), 0});  // half a turn a second
    }
    frozen->SetFreezeRotation(true);
    // 25 steps are half a second, which at pi radians a second makes a quarter turn.
    StepFrames(25, kStep);
    EXPECT_NEAR(spinning->GetTransform()->EulerAngles().y, 90.0f, 0.5f);
    // glm takes w first, so this is the identity; the comparison is exact because a frozen
    // rotation must not drift at all.
    EXPECT_EQ(frozen->GetTransform()->Rotation(), glm::quat(1, 0, 0, 0));
}
