#include "platform/engine/GameObject.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using physics::BoxCollider;
using physics::CharacterController;
using physics::CollisionFlags;
using physics::HasFlag;
using torvex::test::kFrame;

namespace {

// Sweeps go through Bullet's solvers and stop a skin short of what they meet.
constexpr float kNear = 0.02f;

class ContactLog : public engine::Script {
public:
    std::vector<std::string> entered;
    std::vector<std::string> left;
    void OnTriggerEnter(physics::Collider* other) override { entered.push_back(other->GetGameObject()->Name()); }
    void OnTriggerExit(physics::Collider* other) override { left.push_back(other->GetGameObject()->Name()); }
};

// A floor with its top at y = 0, a wall whose face is at x = 5 (z from -8 to 4), steps of two
// heights from z = 5 to 9 and a low slab.
class Walker : public torvex::test::WorldFixture {
protected:
    BoxCollider* Box(const std::string& name, glm::vec3 center, glm::vec3 size) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->GetTransform()->SetPosition(center);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize(size);
        return box;
    }
    void SetUpWorld() override {
        Box("Floor", {0, -0.5f, 0}, {100, 1, 100});
        Box("Wall", {5.5f, 2, -2}, {1, 4, 12});
        Box("LowStep", {0, 0.125f, 7}, {2, 0.25f, 4});   // top at 0.25
        Box("HighStep", {-3, 0.3f, 7}, {2, 0.6f, 4});     // top at 0.6
        Box("Slab", {-5, 2.4f, 0}, {2, 0.2f, 2});           // underside at 2.3
    }
    CharacterController* Character(glm::vec3 feet) {
        engine::GameObject* go = engine::GameObject::Create("Character");
        go->GetTransform()->SetPosition(feet);
        auto* cc = go->AddComponent<CharacterController>();
        cc->SetRadius(0.4f);
        cc->SetHeight(1.8f);
        cc->SetCenter({0, 0.9f, 0});
        cc->SetStepOffset(0.3f);
        return cc;
    }
    // Moves at the velocity for the given time in frames, as a movement script would.
    void Walk(CharacterController* cc, glm::vec3 velocity, float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            StepFrames(1);
            cc->Move(velocity * kFrame);
        }
    }
};

WORLD_TEST_F(Walker, WalksOnTheFloorGroundedAndReportsWhatItAchieved) {
    CharacterController* cc = Character({0, 0.01f, 0});
    Walk(cc, {0, -1, 2}, 1.0f);
    const glm::vec3 p = cc->GetTransform()->Position();
    EXPECT_NEAR(p.y, 0.0f, kNear);
    EXPECT_NEAR(p.z, 2.0f, 0.05f);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_EQ(cc->GetCollisionFlags(), CollisionFlags::Below);
    // Velocity is what the move achieved: the floor took the downward part.
    EXPECT_NEAR(cc->Velocity().z, 2.0f, 0.01f);
    EXPECT_NEAR(cc->Velocity().y, 0.0f, 0.01f);
}

WORLD_TEST_F(Walker, SlidesAlongAWallItWalksInto) {
    CharacterController* cc = Character({3, 0, 0});
    // Diagonally into the wall: stops flush against it and keeps the part along it.
    Walk(cc, {4, -1, 2}, 1.0f);
    const glm::vec3 p = cc->GetTransform()->Position();
    EXPECT_NEAR(p.x, 5.0f - 0.4f, kNear);
    EXPECT_NEAR(p.z, 2.0f, 0.05f);
    EXPECT_TRUE(HasFlag(cc->GetCollisionFlags(), CollisionFlags::Sides));
    EXPECT_TRUE(cc->IsGrounded());
    // Pressing into the wall achieves nothing across it, give or take the solver's tolerance.
    EXPECT_NEAR(cc->Velocity().x, 0.0f, 0.5f);
    EXPECT_NEAR(cc->Velocity().z, 2.0f, 0.1f);
}

WORLD_TEST_F(Walker, ClimbsAStepUpToTheStepOffsetAndStopsAtAHigherOne) {
    struct Case {
        float x;
        float top;
        bool climbs;
    };
    for (const Case c : {Case{0, 0.25f, true}, Case{-3, 0.6f, false}}) {
        SCOPED_TRACE(c.top);
        CharacterController* cc = Character({c.x, 0, 3.5f});
        Walk(cc, {0, -2, 3}, 1.0f);
        const glm::vec3 p = cc->GetTransform()->Position();
        if (c.climbs) {
            EXPECT_NEAR(p.y, c.top, kNear);
            EXPECT_GT(p.z, 5.0f);
        } else {
            // Stopped at the face, or a little before where the raised rounded bottom met the edge.
            EXPECT_NEAR(p.y, 0.0f, kNear);
            EXPECT_LT(p.z, 5.0f - 0.4f + kNear);
            EXPECT_GT(p.z, 4.4f);
        }
        EXPECT_TRUE(cc->IsGrounded());
        engine::DestroyImmediate(cc->GetGameObject());
    }
}

WORLD_TEST_F(Walker, FallsFreelyAndHitsTheCeilingWhenRising) {
    CharacterController* cc = Character({-5, 1, 10});
    cc->Move({0, -0.5f, 0});
    EXPECT_FALSE(cc->IsGrounded());
    EXPECT_NEAR(cc->GetTransform()->Position().y, 0.5f, 1e-4f);
    // Under the slab (underside 2.3) a rise of 1 from the floor stops at 2.3 - 1.8.
    cc->GetTransform()->SetPosition({-5, 0, 0});
    const CollisionFlags flags = cc->Move({0, 1, 0});
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Above));
    EXPECT_NEAR(cc->GetTransform()->Position().y, 0.5f, kNear);
}

WORLD_TEST_F(Walker, OwnCollidersAndTriggersNeverBlockButTriggersSeeIt) {
    CharacterController* cc = Character({-10, 0, 0});
    auto* log = cc->GetGameObject()->AddComponent<ContactLog>();
    // A hit box in front of the body, as a character model carries.
    engine::GameObject* hitBox = engine::GameObject::Create("HitBox", cc->GetTransform());
    hitBox->GetTransform()->SetLocalPosition({0, 1, 0.5f});
    hitBox->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    BoxCollider* zone = Box("Zone", {-10, 1, 3}, {2, 2, 1});
    zone->SetIsTrigger(true);
    Walk(cc, {0, -1, 2}, 2.5f);
    EXPECT_GT(cc->GetTransform()->Position().z, 4.5f);
    // The zone saw the capsule come and go (its own hit box is a contact too, like any collider).
    EXPECT_EQ(std::count(log->entered.begin(), log->entered.end(), "Zone"), 1);
    EXPECT_EQ(log->left, std::vector<std::string>{"Zone"});
    // Shots pass through the capsule.
    physics::RaycastHit hit;
    EXPECT_FALSE(physics::Physics::Raycast(physics::Ray{{-10, 1, 10}, {0, 0, -1}}, hit, 3.0f));
}

WORLD_TEST_F(Walker, PushesOutOfWhatItWasPlacedInAndRefusesABadMove) {
    CharacterController* cc = Character({4.8f, 0, 0});  // half inside the wall
    cc->Move({0, -0.1f, 0});
    EXPECT_NEAR(cc->GetTransform()->Position().x, 4.6f, kNear);
    const glm::vec3 before = cc->GetTransform()->Position();
    cc->Move({std::nanf(""), 0, 0});
    EXPECT_EQ(cc->GetTransform()->Position(), before);
    EXPECT_TRUE(Logs().Contains("not finite"));
}

WORLD_TEST_F(Walker, CapsuleCastMeetsTheFirstColliderFacingTheSweep) {
    physics::RaycastHit hit;
    ASSERT_TRUE(physics::Physics::CapsuleCast({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f, {1, 0, 0}, hit, 10.0f));
    EXPECT_EQ(hit.GetGameObject()->Name(), "Wall");
    EXPECT_NEAR(hit.distance, 4.5f, 2e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 5.0f, 2e-3f);
    // Resting on the floor, it is not stopped by it; too short, it misses the wall.
    EXPECT_FALSE(physics::Physics::CapsuleCast({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f, {1, 0, 0}, hit, 4.0f));
}

}  // namespace
