// Body sounds of the local and remote avatars, and the first-person walking cycle they follow.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "combat/CharacterStepSoundSettings.h"
#include "combat/PlayerNetworkSettings.h"
#include "combat/PlayerSoundManager.h"
#include "combat/WeaponViewManager.h"
#include "platform/engine/GameObject.h"
#include "platform/media/AudioSource.h"
#include "tests/support/LoadoutWorld.h"

using torvex::test::LoadoutWorld;

namespace {

// One physics step per frame.
constexpr float kStep = 0.02f;

// The settings are built once per world and shared by every sound component the test adds.
// AddSounds needs an avatar to hang the component on, so both the tests that use a remote avatar
// and those that use the local one call StartMatch first.
class Sounds : public LoadoutWorld {
protected:
    // Gives each of the three sources its own child object, so plays can be counted per source.
    // The local flag goes in last, after the sources and settings it works with; the tests read
    // the mixer group as soon as this returns, with no frame in between.
    PlayerSoundManager* AddSounds(engine::GameObject* avatar, bool local) {
        auto* general = engine::GameObject::Create("General", avatar->GetTransform())->AddComponent<media::AudioSource>();
        auto* impact = engine::GameObject::Create("Impact", avatar->GetTransform())->AddComponent<media::AudioSource>();
        auto* walking = engine::GameObject::Create("Walking", avatar->GetTransform())->AddComponent<media::AudioSource>();
        auto* sounds = avatar->AddComponent<PlayerSoundManager>();
        sounds->_settings = settings;
        sounds->_stepSoundSettings = steps;
        sounds->_stepMarks = {0.25f, 0.75f};
        sounds->_generalSource = general;
        sounds->_impactSource = impact;
        sounds->_walkingSource = walking;
        sounds->SetIsLocal(local);
        return sounds;
    }
    // Each list holds a single clip, so whichever entry is picked the clip name is known and
    // CountPlays by name is exact.
    void SetUpWorld() override {
        LoadoutWorld::SetUpWorld();
        settings = std::make_shared<PlayerNetworkSettings>();
        settings->HitSounds = {std::make_shared<media::AudioClip>("hit")};
        settings->HeadShotSounds = {std::make_shared<media::AudioClip>("headshot")};
        steps = std::make_shared<CharacterStepSoundSettings>();
        steps->WalkClips = {std::make_shared<media::AudioClip>("walk")};
        steps->LadderClips = {std::make_shared<media::AudioClip>("ladder")};
        steps->JumpClips = {std::make_shared<media::AudioClip>("jump")};
        steps->FallClips = {std::make_shared<media::AudioClip>("fall")};
    }
    static media::AudioSource& Walking(PlayerSoundManager* s) { return *s->_walkingSource.Get(); }

    std::shared_ptr<PlayerNetworkSettings> settings;
    std::shared_ptr<CharacterStepSoundSettings> steps;
    // What the rig is told about the walk. The lambda given to the rig reads this field on each
    // call, so changing it here takes effect without installing the lambda again.
    WeaponViewManager::MovementSample movement;
};

}  // namespace

WORLD_TEST_F(Sounds, LocalFootstepsFallOnTheMarksOfTheWalkingCycleEachEndMarkOncePerTurn) {
    StartMatch();
    PlayerSoundManager* sounds = AddSounds(LocalAvatar().GetGameObject(), true);
    EXPECT_EQ(Walking(sounds).OutputAudioMixerGroup()->Name(), "FPWalking");
    WeaponViewManager* rig = WeaponViewManager::TryInstance();
    movement = {true, true, {0, 0, 50}};  // 0.1 of the timer per step: a rise takes 100 steps
    rig->_movement = [this] { return movement; };
    std::vector<float> at;
    // The frame limit ends the loop when steps stop coming, so the size check below fails instead
    // of the test hanging.
    for (int frame = 0; frame < 600 && at.size() < 6; ++frame) {
        // Comparing the totals around a single frame ties each play to the cycle position of that
        // frame.
        const int64_t before = Walking(sounds).Plays().Total();
        StepFrames(1, kStep);
        if (Walking(sounds).Plays().Total() > before) at.push_back(rig->BobbingEvaluateTime());
    }
    const std::vector<float> marks{0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f};
    ASSERT_EQ(at.size(), marks.size());
    // The timer runs at ten times the cycle position, so 0.1 of the timer per frame is 0.01 of the
    // cycle. A mark may be overrun by up to one frame, hence the tolerance.
    for (size_t i = 0; i < marks.size(); ++i) EXPECT_NEAR(at[i], marks[i], 0.0101f) << i;
    EXPECT_EQ(rig->WalkingTimer(), rig->BobbingEvaluateTime() * 10.0f);

    // Into the air at 0.7 of the cycle: the timer restarts near the beginning; the position stays.
    while (rig->BobbingEvaluateTime() < 0.7f || rig->BobbingEvaluateTime() > 0.71f) StepFrames(1, kStep);
    const float p = rig->BobbingEvaluateTime();
    movement.isGrounded = false;
    // The rig reads the sample and the sound component has its own state, so both must be changed
    // to describe the same jump.
    sounds->CurrentMovementState = static_cast<int32_t>(PlayerMovementState::InAir);
    StepFrames(3, kStep);
    // The factor is 1 - 0.02 * 8 = 0.84: with p at 0.70 the timer ends near 0.59, where it stood
    // near 7 before the jump.
    EXPECT_FLOAT_EQ(rig->WalkingTimer(), p * (1.0f - kStep * 8.0f));
    EXPECT_FLOAT_EQ(rig->BobbingEvaluateTime(), p);
    EXPECT_EQ(Walking(sounds).CountPlays("jump"), 1);
    movement.isGrounded = true;
    // Landing in a crouch instead of standing still has to give the fall sound.
    sounds->CurrentMovementState = static_cast<int32_t>(PlayerMovementState::Crouch);
    StepFrames(3, kStep);
    EXPECT_EQ(Walking(sounds).CountPlays("fall"), 1);
    EXPECT_EQ(Walking(sounds).CountPlays("jump"), 1);
}

WORLD_TEST_F(Sounds, LadderStepsComeEveryUnitClimbedAndRemoteWalkingIsSilentHere) {
    StartMatch();
    Remote remote = AddRemoteAvatar(2);
    PlayerSoundManager* sounds = AddSounds(remote.Avatar->GetGameObject(), false);
    EXPECT_EQ(Walking(sounds).OutputAudioMixerGroup()->Name(), "TPWalking");
    engine::Transform* body = remote.Avatar->GetTransform();
    for (int i = 0; i < 50; ++i) {  // walking 5 units
        body->SetPosition(body->Position() + glm::vec3(0.1f, 0, 0));
        StepFrames(1, kStep);
    }
    EXPECT_EQ(Walking(sounds).Plays().Total(), 0);
    sounds->CurrentMovementState = static_cast<int32_t>(PlayerMovementState::OnLadder);
    // The spare half unit keeps the count at three even though adding 0.1 repeatedly rounds a
    // little.
    for (int i = 0; i < 35; ++i) {  // climbing 3.5 units
        body->SetPosition(body->Position() + glm::vec3(0, 0.1f, 0));
        StepFrames(1, kStep);
    }
    EXPECT_EQ(Walking(sounds).CountPlays("ladder"), 3);
}

WORLD_TEST_F(Sounds, AHitOnTheLocalPlayerSoundsFlatFromTheImpactSource) {
    StartMatch();
    PlayerSoundManager* sounds = AddSounds(LocalAvatar().GetGameObject(), true);
    media::AudioSource& impact = *sounds->_impactSource.Get();
    // Starts fully spatial, so the 0 read below can only come from the play itself.
    impact.SetSpatialBlend(1.0f);
    sounds->PlayHeadshotSound(false);
    sounds->PlayGetHitSound();
    const auto plays = impact.Plays().Entries();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].value.clip, "headshot");
    EXPECT_EQ(plays[1].value.clip, "hit");
    EXPECT_EQ(plays[0].value.spatialBlend, 0.0f);
    EXPECT_EQ(plays[0].value.group, "FPImpact");
}
