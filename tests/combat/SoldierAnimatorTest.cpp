// The character model others see, on a remote avatar with hit boxes in a match.
#include <gtest/gtest.h>

#include <memory>

#include "combat/CharacterStepSoundSettings.h"
#include "combat/ObjectProfile.h"
#include "combat/PlayerNetworkSettings.h"
#include "combat/SoldierAnimator.h"
#include "core/EventManager.h"
#include "core/events/EventIlvulnerability.h"
#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/media/Animator.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MeshEffect.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "services/QualityManager.h"
#include "tests/support/CombatTargets.h"

using media::Animator;
using media::AvatarIKGoal;

namespace {

// Sets up player 2 as a remote enemy with an animated model, marks for footsteps and hit boxes.
// Every test calls Build first, because the pointers below stay null until then.
class Soldier : public torvex::test::CombatTargets {
protected:
    // StartCombat comes first because the game mode that receives the avatar settings must exist.
    // The settings are put in place before the soldier is added and set up, so that its protection
    // effect can come from them.
    void Build(std::shared_ptr<PlayerNetworkSettings> avatar = nullptr) {
        StartCombat();
        if (avatar) InGameController::Instance()->CurrentGameMode()->_playerNetworkSettings = std::move(avatar);
        target = AddTarget(2, PlayerTeam::RedTeam, {0, 0, 10});
        // The model is the parent of the head's hit box; everything else is attached to it, so
        // moving it moves the whole body.
        engine::GameObject* model = target.Head->GetTransform()->Parent()->GetGameObject();
        animator = model->AddComponent<Animator>();
        animator->AddLayer("Actions");
        animator->AddLayer("Full Body");
        skin = engine::GameObject::Create("Skin", model->GetTransform())->AddComponent<media::SkinnedMeshRenderer>();
        skin->SetSharedMaterials({"soldier"});
        foot = engine::GameObject::Create("Foot", model->GetTransform())->GetTransform();
        // The foot starts at 0.3, above the upper mark at 0.15 and the floor mark at 0.05, so
        // building the model causes no footstep.
        foot->SetLocalPosition({0, 0.3f, 0});
        engine::GameObject* floor = engine::GameObject::Create("Floor", model->GetTransform());
        floor->GetTransform()->SetLocalPosition({0, 0.05f, 0});
        engine::GameObject* upper = engine::GameObject::Create("Upper", model->GetTransform());
        upper->GetTransform()->SetLocalPosition({0, 0.15f, 0});
        steps = model->AddComponent<media::AudioSource>();
        auto sounds = std::make_shared<CharacterStepSoundSettings>();
        sounds->WalkClips = {std::make_shared<media::AudioClip>("walk")};
        soldier = model->AddComponent<SoldierAnimator>();
        soldier->_feet = {foot};
        soldier->_floorMark = floor->GetTransform();
        soldier->_upperMark = upper->GetTransform();
        soldier->_footstepSource = steps;
        soldier->_stepSoundSettings = sounds;
        soldier->ObjectProfileList = {target.Head, target.Torso, target.Limbs};
        camera = engine::GameObject::Create("Aim", model->GetTransform())->GetTransform();
        // The id must match the target's: events about a player are applied by this soldier only
        // when they name 2.
        soldier->Setup(camera, 2);
        StepFrames(1);
    }
    void SetQuality(Qualities level) {
        // The manager is created on first use only, so a test may change the level again without
        // making a second one.
        if (!QualityManager::TryInstance()) engine::GameObject::Create("Quality")->AddComponent<QualityManager>();
        QualityManager::Instance()->TunableQuality = QualityManager::GetLocalTunableQuality(level);
    }
    static physics::Rigidbody& RigidbodyOf(ObjectProfile* part) { return *part->GetBodyProfile()->Rigidbody(); }

    Target target;
    Animator* animator = nullptr;
    SoldierAnimator* soldier = nullptr;
    media::SkinnedMeshRenderer* skin = nullptr;
    media::AudioSource* steps = nullptr;
    engine::Transform* foot = nullptr;
    engine::Transform* camera = nullptr;
};

}  // namespace

WORLD_TEST_F(Soldier, AFrameBeyondTheLimiterIsSkippedAndASmallerOneEasesTheBlend) {
    Build();
    engine::Transform* model = soldier->GetTransform();
    model->SetPosition(model->Position() + glm::vec3(0, 0, 0.5f));  // 2.5 x 2.2 = 5.5: beyond 5
    StepFrames(1);
    // The frame is skipped but its position must still be taken over. Otherwise the next move
    // would count as 0.9 units, or 4.5 x 2.2 = 9.9, and be skipped as well.
    EXPECT_FLOAT_EQ(soldier->Forward(), 0.0f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Vertical"), 0.0f);
    model->SetPosition(model->Position() + glm::vec3(0, 0, 0.4f));  // 2.0 x 2.2 = 4.4
    StepFrames(1);
    // The blend covers a share of frame time x 5 of the gap in each frame: from 0 towards 4.4 that
    // is about 0.37 at 60 frames a second.
    EXPECT_NEAR(soldier->Forward(), 4.4f * torvex::test::kFrame * 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Vertical"), soldier->Forward());
    EXPECT_TRUE(soldier->IsMoving);

    camera->SetLocalRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)));
    StepFrames(1);
    // The animator receives the x component of the quaternion, not an angle: for 20 degrees it is
    // sin(10 degrees), so the value is about -0.17.
    EXPECT_NEAR(animator->GetFloat("VerAimAngle"), -camera->LocalRotation().x, 1e-6f);
}

WORLD_TEST_F(Soldier, TheRagdollGivesThePartHitLastTheFullForceAndTheOthersAFifth) {
    Build();
    target.Torso->GetBodyProfile()->AddForce(1.0f, {0, 0, 1});
    // Frames pass between the two hits so that the head is clearly the part hit last.
    StepFrames(2);
    target.Head->GetBodyProfile()->AddForce(0.2f, {1, 0, 0});
    // Copied before the kill, so the checks below do not depend on what the death does to the body
    // profile.
    const glm::vec3 force = target.Head->GetBodyProfile()->TargetForce;
    soldier->PlayerKillAnimation(true);  // no quality chosen: Medium, a ragdoll
    EXPECT_FALSE(animator->Enabled());
    EXPECT_EQ(animator->UpdateCount(), 1);
    EXPECT_EQ(RigidbodyOf(target.Head).AccumulatedImpulse(), force);
    for (ObjectProfile* other : {target.Torso, target.Limbs}) {
        // The fifth is taken from the head's force, not from each part's own: the torso was hit
        // along z, yet it is pushed along x like the head.
        EXPECT_EQ(RigidbodyOf(other).AccumulatedImpulse(), force / 5.0f);
        // A ragdoll needs bodies driven by physics and solid colliders. While alive, the parts are
        // kinematic triggers on layer 0, and the respawn has to restore all three.
        EXPECT_FALSE(RigidbodyOf(other).IsKinematic());
        EXPECT_EQ(other->GetGameObject()->Layer(), SoldierAnimator::kDeadLayer);
        EXPECT_FALSE(other->GetBodyProfile()->Colliders()[0]->IsTrigger());
    }

    soldier->Respawn();
    EXPECT_TRUE(animator->Enabled());
    EXPECT_FALSE(skin->Enabled());  // hidden for the rest of the frame
    StepFrames(1);
    EXPECT_TRUE(skin->Enabled());
    EXPECT_TRUE(RigidbodyOf(target.Torso).IsKinematic());
    EXPECT_EQ(target.Torso->GetGameObject()->Layer(), 0);
    EXPECT_TRUE(target.Torso->GetBodyProfile()->Colliders()[0]->IsTrigger());
}

WORLD_TEST_F(Soldier, BelowMediumQualityTheDeathIsAnAnimatedFallByStance) {
    Build();
    struct Case {
        PlayerMovementState state;
        bool headShot;
        float deadType;
    };
    SetQuality(Qualities::Low);
    // Stance is decided before the head shot: crouching gives 2 even with a head shot, while
    // standing gives 1 with one and 0 without.
    for (const Case& c : {Case{PlayerMovementState::Crouch, true, 2.0f}, Case{PlayerMovementState::Standing, true, 1.0f},
                          Case{PlayerMovementState::Standing, false, 0.0f}}) {
        soldier->ChangePlayerState(c.state);
        soldier->PlayerKillAnimation(c.headShot);
        EXPECT_TRUE(animator->GetBool("IsDead"));
        EXPECT_FLOAT_EQ(animator->GetFloat("DeadType"), c.deadType) << int(c.state) << c.headShot;
        // The animated fall leaves the bodies kinematic and without impulse, but the parts still
        // move to the dead layer.
        EXPECT_TRUE(RigidbodyOf(target.Head).IsKinematic());
        EXPECT_EQ(RigidbodyOf(target.Head).AccumulatedImpulse(), glm::vec3(0.0f));
        EXPECT_EQ(target.Head->GetGameObject()->Layer(), SoldierAnimator::kDeadLayer);
        // Brings the soldier back to life so that the next case starts without the dead flag.
        soldier->Respawn();
        EXPECT_FALSE(animator->GetBool("IsDead"));
    }
}

WORLD_TEST_F(Soldier, AShotgunReloadEndsAfterTwoSecondsAndFreesTheLeftHandUntilThreePointTwo) {
    Build();
    engine::GameObject* weapon = engine::GameObject::Create("Weapon", soldier->GetTransform());
    ThirdPersonIKHolder hands{engine::GameObject::Create("R", weapon->GetTransform())->GetTransform(),
                              engine::GameObject::Create("L", weapon->GetTransform())->GetTransform()};
    hands.LeftHandTarget->SetLocalPosition({0.2f, 1.0f, 0.4f});
    soldier->ChangeWeapon(SlotTypes::Primary, hands);
    StepFrames(1);
    // With no reload running, the left hand is held fully to the weapon's target, and the target
    // is followed in world space.
    EXPECT_FLOAT_EQ(animator->GetIKGoal(AvatarIKGoal::LeftHand).positionWeight, 1.0f);
    EXPECT_EQ(animator->GetIKGoal(AvatarIKGoal::LeftHand).position, hands.LeftHandTarget->Position());
    EXPECT_FLOAT_EQ(animator->GetFloat("Type"), 0.25f);

    const int32_t actions = animator->GetLayerIndex("Actions");
    soldier->ReloadTrigger(true, false);
    EXPECT_EQ(animator->CurrentState(actions), Animator::StringToHash("ShotgunReloading"));
    // The checks sit on both sides of each limit: 1.9 s and 2.1 s around the end of the loading
    // loop at 2 s, then 3.1 s and 3.3 s around the end of the reload at 3.2 s.
    StepSeconds(1.9f);
    EXPECT_FLOAT_EQ(animator->GetIKGoal(AvatarIKGoal::LeftHand).positionWeight, 0.0f);
    // Only the left hand is released to load; the right one keeps its grip.
    EXPECT_FLOAT_EQ(animator->GetIKGoal(AvatarIKGoal::RightHand).positionWeight, 1.0f);
    StepSeconds(0.2f);
    EXPECT_EQ(animator->CurrentState(actions), Animator::StringToHash("ShotgunEndReloading"));
    StepSeconds(1.0f);
    EXPECT_TRUE(soldier->IsReloading());
    StepSeconds(0.2f);
    EXPECT_FALSE(soldier->IsReloading());
    EXPECT_FLOAT_EQ(animator->GetIKGoal(AvatarIKGoal::LeftHand).positionWeight, 1.0f);

    // The bomb changes the targets and the remembered pose but no animator value.
    soldier->ChangeWeapon(SlotTypes::Special, hands);
    // Still the value of the primary weapon, although the slot has changed.
    EXPECT_FLOAT_EQ(animator->GetFloat("Type"), 0.25f);
    soldier->ChangeWeapon(SlotTypes::Secondary, hands);
    EXPECT_FLOAT_EQ(animator->GetFloat("Type"), 0.0f);
}

WORLD_TEST_F(Soldier, AFootBelowTheFloorMarkStepsOnceUntilItRisesAboveTheUpperMark) {
    Build();
    // The first 0.0 steps. At 0.02 the foot is still down, and 0.1 is above the floor mark but
    // below the upper one, so the next 0.0 is silent. Only 0.2 allows a new step, which the final
    // 0.0 takes: two in all. The gap between the marks keeps a foot hovering near the floor from
    // stepping again and again.
    for (const float y : {0.0f, 0.02f, 0.1f, 0.0f, 0.2f, 0.0f}) {
        foot->SetLocalPosition({0, y, 0});
        StepFrames(1);
    }
    EXPECT_EQ(steps->CountPlays("walk"), 2);
    // The pitch may vary from step to step, so only its range is checked.
    const float pitch = steps->Plays().Entries().back().value.pitch;
    EXPECT_GE(pitch, 0.9f);
    EXPECT_LE(pitch, 1.1f);
}

WORLD_TEST_F(Soldier, SpawnProtectionCoversTheModelAndComesOffWithItsMaterials) {
    // The look is the mode's avatar settings' prefab.
    auto avatar = std::make_shared<PlayerNetworkSettings>();
    avatar->IlvulEffect = "effects/Shield";
    // Registered before Build, so the prefab can be found under the path in the settings whenever
    // the soldier creates its effect.
    World().GetPrefabs().Register(avatar->IlvulEffect, [](engine::GameObject& root) {
        root.AddComponent<media::MeshEffect>()->SetMaterial("Shield");
    });
    Build(avatar);
    EventManager::Send(EventIlvulnerability::Create(false, 3, true));  // another player
    // The effect object already exists but stays inactive, as the event named player 3.
    EXPECT_FALSE(soldier->IlvulEffect()->GetGameObject()->ActiveSelf());
    EventManager::Send(EventIlvulnerability::Create(false, 2, true));
    EXPECT_TRUE(soldier->IlvulEffect()->GetGameObject()->ActiveSelf());
    // The effect's material is added behind the skin's own, so the end of protection can take it
    // away and leave the soldier's material in place.
    EXPECT_EQ(skin->SharedMaterials(), (std::vector<std::string>{"soldier", "Shield"}));
    EventManager::Send(EventIlvulnerability::Create(false, 2, false));
    EXPECT_EQ(skin->SharedMaterials(), (std::vector<std::string>{"soldier"}));
}
