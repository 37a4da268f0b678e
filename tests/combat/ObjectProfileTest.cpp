/*
 * Checks how scene objects are described for hits: a registry that finds a profile by its
 * transform's id, body records chosen by category, pushes stored for ragdolls, and colliders
 * switched for rays. Profiles enter the registry when they are added as components and leave it
 * when destroyed or when the world restarts. CharacterProps reaches the colliders through its list
 * of profiles and their Player records. The material names and their hash are plain functions and
 * are tested without a world.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "combat/BodyProfile.h"
#include "combat/CharacterProps.h"
#include "combat/MaterialTypes.h"
#include "combat/MaterialTypesDataComparer.h"
#include "combat/ObjectProfile.h"
#include "core/Utility.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/WorldFixture.h"

#include <unordered_map>

namespace {

// Makes a new object per call, so that profiles do not share a transform; a second one on the same
// transform would be refused.
ObjectProfile* AddProfile(const char* name, ObjectCategories category) {
    return engine::GameObject::Create(name)->AddComponent<ObjectProfile>(category);
}

}  // namespace

WORLD_TEST(ObjectProfileRegistry, FindsProfilesByTransformUntilTheyAreDestroyed) {
    ObjectProfile* wall = AddProfile("Wall", ObjectCategories::Environment);
    // Kept before the wall is destroyed, since the pointer must not be used for the lookup
    // afterwards.
    const int32_t id = wall->GetTransform()->GetInstanceID();
    EXPECT_EQ(wall->Transform(), wall->GetTransform());
    EXPECT_EQ(ObjectProfile::GetObjectProfile(id), wall);
    EXPECT_EQ(Utility::GetObjectProfile(wall->GetTransform()), wall);
    // The key is the transform's id, not the component's own.
    EXPECT_EQ(ObjectProfile::GetObjectProfile(wall->GetInstanceID()), nullptr);

    engine::GameObject* plain = engine::GameObject::Create("Plain");
    EXPECT_EQ(Utility::GetObjectProfile(plain->GetTransform()), nullptr);
    // The cast gives the null a type, so the call goes to the lookup that takes a Transform
    // pointer; it answers null as well.
    EXPECT_EQ(Utility::GetObjectProfile(static_cast<const engine::Transform*>(nullptr)), nullptr);

    engine::Destroy(wall->GetGameObject());
    // The removal is checked after a frame has run, unlike DestroyImmediate, whose effect can be
    // checked right after the call.
    StepFrames(1);
    EXPECT_EQ(ObjectProfile::GetObjectProfile(id), nullptr);
    EXPECT_TRUE(ObjectProfile::AllObjectProfiles().empty());
}

WORLD_TEST(ObjectProfileRegistry, ASecondProfileOnATransformIsRefusedAndItsRemovalKeepsTheFirst) {
    engine::GameObject* object = engine::GameObject::Create("Crate");
    auto* first = object->AddComponent<ObjectProfile>(ObjectCategories::Environment);
    auto* second = object->AddComponent<ObjectProfile>(ObjectCategories::Other);
    const int32_t id = object->GetTransform()->GetInstanceID();
    EXPECT_EQ(ObjectProfile::GetObjectProfile(id), first);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "already has a profile"));

    // Both components share one transform and so one key. Removing the refused one must not erase
    // the entry by id alone, or the first profile could no longer be found.
    engine::DestroyImmediate(second);
    EXPECT_EQ(ObjectProfile::GetObjectProfile(id), first);
}

WORLD_TEST(ObjectProfileRegistry, BelongsToItsWorld) {
    AddProfile("Wall", ObjectCategories::Environment);
    ASSERT_EQ(ObjectProfile::AllObjectProfiles().size(), 1u);
    // The wall is not destroyed by hand, so the empty list is the work of the restart.
    RestartWorld();
    EXPECT_TRUE(ObjectProfile::AllObjectProfiles().empty());
}

WORLD_TEST(ObjectProfile, BodyQueriesFollowTheCategory) {
    struct Case {
        ObjectCategories category;
        bool isBody;
    };
    for (const Case c : {Case{ObjectCategories::PlayerBody, true}, Case{ObjectCategories::MorvathAIBody, true},
                         Case{ObjectCategories::Environment, false}, Case{ObjectCategories::Other, false}}) {
        SCOPED_TRACE(ToString(c.category));
        ObjectProfile* profile = AddProfile("Part", c.category);
        // Fill both body records, so a query reading the wrong one shows.
        profile->Player.PlayerId = 7;
        profile->Player.SetBodyPart(BodyParts::Head);
        profile->MorvathAI.PlayerId = 7;
        profile->MorvathAI.SetBodyPart(BodyParts::Head);
        // The record that does not match the category gets id 8, so reading it would make the
        // check for 7 fail and the check for 8 succeed. The two categories without a body keep 7
        // in both records and must still answer false.
        if (c.category == ObjectCategories::PlayerBody) profile->MorvathAI.PlayerId = 8;
        if (c.category == ObjectCategories::MorvathAIBody) profile->Player.PlayerId = 8;

        EXPECT_EQ(profile->GetBodyProfile() != nullptr, c.isBody);
        EXPECT_EQ(profile->CheckBodiesId(7), c.isBody);
        EXPECT_FALSE(profile->CheckBodiesId(8));
        EXPECT_EQ(profile->BodyPart(), c.isBody ? BodyParts::Head : BodyParts::None);
        EXPECT_EQ(profile->AimAssistTarget(), nullptr);
    }
}

WORLD_TEST(BodyProfile, StoresAShortenedPushOnlyWithARagdollBody) {
    engine::GameObject* part = engine::GameObject::Create("Head");
    auto* body = part->AddComponent<physics::Rigidbody>();
    body->SetIsKinematic(false);
    body->SetUseGravity(false);
    BodyProfile profile;
    profile.SetRigidbody(body);

    // Moves the clock off zero, so that a stored time can be told from the initial 0.
    StepSeconds(0.5f);
    profile.AddForce(0.5f, {0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(glm::length(profile.TargetForce), 100.0f);  // 125 shortened
    EXPECT_FLOAT_EQ(profile.TimeToAddedForce, engine::Time::time());
    profile.AddForce(0.2f, {1.0f, 0.0f, 0.0f});
    // A strength of 0.5 gives 125, cut to 100; 0.2 gives 50, which is under the limit and stays.
    // The second push replaces the first: added together, the length would be above 100.
    EXPECT_FLOAT_EQ(glm::length(profile.TargetForce), 50.0f);
    EXPECT_FLOAT_EQ(profile.TargetForce.x, 50.0f);

    // Called without a vector, it pushes with the stored TargetForce.
    profile.ApplyForce();
    EXPECT_FLOAT_EQ(body->AccumulatedImpulse().x, 50.0f);
    profile.ChangeRigidbodyKinematic(true);
    EXPECT_TRUE(body->IsKinematic());

    BodyProfile without;
    // Without a body nothing is stored, so both the force and its time keep their initial zeros.
    without.AddForce(0.5f, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(without.TargetForce, glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(without.TimeToAddedForce, 0.0f);
    without.ApplyForce({1.0f, 0.0f, 0.0f});  // nothing to push, and no crash
}

WORLD_TEST(CharacterProps, SwitchesTheCollidersOfEveryBodyPartForRays) {
    engine::GameObject* model = engine::GameObject::Create("Character");
    auto* props = model->AddComponent<CharacterProps>();
    // Two parts, each met by its own ray, show that the switch does not stop after the first
    // profile.
    for (float x : {0.0f, 2.0f}) {
        engine::GameObject* part = engine::GameObject::Create("Part", model->GetTransform());
        part->GetTransform()->SetPosition({x, 0.0f, 5.0f});
        auto* box = part->AddComponent<physics::BoxCollider>();
        auto* profile = part->AddComponent<ObjectProfile>(ObjectCategories::PlayerBody);
        profile->Player.SetColliders({engine::Ref<physics::Collider>(box)});
        props->PlayerBodyProfileArray.emplace_back(profile);
    }
    const auto hitsAt = [](float x) {
        return physics::Physics::Raycast(physics::Ray{{x, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, 10.0f);
    };
    // Off is tried before on: the hits at the end prove that these rays do reach the boxes, so the
    // misses here come from the switch.
    props->ChangeBodyColliderActivatons(false);
    EXPECT_FALSE(hitsAt(0.0f));
    EXPECT_FALSE(hitsAt(2.0f));
    props->ChangeBodyColliderActivatons(true);
    EXPECT_TRUE(hitsAt(0.0f));
    EXPECT_TRUE(hitsAt(2.0f));
}

TEST(MaterialTypes, NamesReadBackAndTheComparerKeysByNumber) {
    // The twelve numbers from 0 to 11 must survive the trip to a name and back.
    for (int32_t i = 0; i <= 11; ++i) {
        const auto material = static_cast<MaterialTypes>(i);
        EXPECT_EQ(ParseMaterialTypes(ToString(material)), material);
    }
    EXPECT_EQ(ParseMaterialTypes("brick"), std::nullopt);
    EXPECT_EQ(ParseMaterialTypes("Marble"), std::nullopt);
    // A number without a name is written as digits instead of failing.
    EXPECT_EQ(ToString(static_cast<MaterialTypes>(40)), "40");

    // The comparer is given twice because the map needs it both as hash and as equality test.
    std::unordered_map<MaterialTypes, int, MaterialTypesDataComparer, MaterialTypesDataComparer> decals;
    decals[MaterialTypes::Wood] = 1;
    decals[MaterialTypes::Metal] = 2;
    EXPECT_EQ(decals.at(MaterialTypes::Wood), 1);
    EXPECT_EQ(MaterialTypesDataComparer{}.GetHashCode(MaterialTypes::Sandstone), 11);
}
