/*
 * Drives the animation, audio and rendering components frame by frame and checks them mostly
 * through the records they keep of calls, plays, material writes and renders. Two small components
 * stand on the animated objects and receive callbacks: one notes animation events with their
 * frame, the other places a hand in each IK pass. Clip tests step by a tenth of a second, so that
 * clip times translate into frame counts. Records carry the frame in which an entry was made, so
 * the number of frames stepped beforehand matters to the expected values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <limits>
#include <type_traits>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Script.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/media/Animation.h"
#include "platform/media/AnimationEventReceiver.h"
#include "platform/media/Animator.h"
#include "platform/media/AnimatorIKReceiver.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Camera.h"
#include "platform/media/MeshEffect.h"
#include "platform/media/SkinnedMeshRenderer.h"
#include "tests/support/WorldFixture.h"

using namespace media;
using torvex::test::kFrame;

namespace {

// Notes each event as name, number and frame, such as "Begin:7@1", so one comparison covers which
// events fired, in what order and when. It has to sit on the same object as the Animation that
// plays the clip.
class EventLog : public engine::Component, public AnimationEventReceiver {
public:
    void OnAnimationEvent(const AnimationEvent& e) override {
        seen.push_back(e.functionName + ":" + std::to_string(e.intParameter) + "@" + std::to_string(engine::Time::frameCount()));
    }
    std::vector<std::string> seen;
};

// Sets the right hand's goal anew in each IK pass and counts the passes, which shows both that the
// goal is kept and how often the animator asks for it.
class HandPlacer : public engine::Component, public AnimatorIKReceiver {
public:
    void OnAnimatorIK(int32_t) override {
        GetComponent<Animator>()->SetIKPosition(AvatarIKGoal::RightHand, {1, 2, 3});
        GetComponent<Animator>()->SetIKPositionWeight(AvatarIKGoal::RightHand, 1.0f);
        ++passes;
    }
    int passes = 0;
};

// A frame of 0.1 s keeps clip times exact enough to count frames.
constexpr float kTenth = 0.1f;

}  // namespace

WORLD_TEST(ClipAnimation, QueuedClipsPlayInOrderAtTheirQueuedSpeedAndPlayDropsTheQueue) {
    engine::GameObject* go = World().CreateGameObject("View");
    auto* anim = go->AddComponent<Animation>();
    auto* log = go->AddComponent<EventLog>();
    auto shell = std::make_shared<AnimationClip>("shell", 0.5f);
    // The event lies at 0.25 s of clip time. At half speed it is reached 0.5 s after a shell
    // begins.
    shell->AddEvent({0.25f, "InsertShell", 0});
    anim->AddClip(std::make_shared<AnimationClip>("start", 0.2f));
    anim->AddClip(shell);
    anim->AddClip(std::make_shared<AnimationClip>("fire", 0.3f));

    anim->Play("start");
    // Set before the clips are queued, since they are to play at the speed they were queued with.
    anim->State("shell")->speed = 0.5f;  // each shell lasts 1 s
    anim->PlayQueued("shell");
    anim->PlayQueued("shell");
    EXPECT_EQ(anim->QueuedCount(), 2u);
    StepFrames(2, kTenth);  // start ends; the first shell begins
    EXPECT_EQ(anim->CurrentClip(), "shell");
    StepFrames(6, kTenth);  // 0.6 s into the first shell: past its event
    ASSERT_EQ(log->seen.size(), 1u);
    // That is 1.6 s after the first shell began: it ended at 1 s, and the second is 0.6 s in, past
    // its own event at 0.5.
    StepFrames(10, kTenth);  // into the second shell, past its event too
    EXPECT_EQ(log->seen.size(), 2u);
    EXPECT_EQ(anim->QueuedCount(), 0u);

    anim->PlayQueued("shell");
    anim->Play("fire");
    EXPECT_EQ(anim->QueuedCount(), 0u);
    // One second outlasts the 0.3 s clip, so a shell still in the queue would have started by now.
    StepFrames(10, kTenth);
    EXPECT_EQ(log->seen.size(), 2u);  // the dropped shell never played
    EXPECT_FALSE(anim->IsPlaying());
    // The record counts requests and not clips played, so the dropped third shell is included.
    EXPECT_EQ(anim->CountCalls(Animation::CallKind::Queue, "shell"), 3);
}

WORLD_TEST(ClipAnimation, EventsStayOnTheSharedClipAndFireOncePerPassAtTheirTime) {
    auto clip = std::make_shared<AnimationClip>("fire", 1.0f, 30.0f);
    // An event exactly at the clip's length is still inside it. It is added before the one at 0,
    // but events fire by time and not in the order they were added.
    clip->AddEvent({1.0f, "End", 0});
    clip->AddEvent({0.0f, "Begin", 7});
    EXPECT_FALSE(clip->AddEvent({1.5f, "Late", 0}));  // outside the clip: dropped

    engine::GameObject* a = World().CreateGameObject("A");
    engine::GameObject* b = World().CreateGameObject("B");
    a->AddComponent<Animation>()->AddClip(clip);
    auto* other = b->AddComponent<Animation>();
    other->AddClip(clip);
    auto* log = b->AddComponent<EventLog>();
    // The clip is shared by both objects, and adding it to a second one must not double its
    // events. The count is 2 because the one at 1.5 s was refused.
    ASSERT_EQ(other->GetClip("fire")->Events().size(), 2u);

    other->Play("fire");
    StepFrames(12, kTenth);
    // The event at 0 fires in the first frame after Play, and the one at 1.0 s in frame 10, as 10
    // x 0.1 = 1.0. The two frames after that add nothing, because this clip does not loop.
    EXPECT_EQ(log->seen, (std::vector<std::string>{"Begin:7@1", "End:0@10"}));

    auto loop = std::make_shared<AnimationClip>("idle", 0.25f, 30.0f, true);
    loop->AddEvent({0.0f, "Step", 1});
    other->AddClip(loop);
    other->Play("idle");
    log->seen.clear();
    StepFrames(10, kTenth);  // 1 s of a 0.25 s loop: four passes
    EXPECT_EQ(log->seen.size(), 4u);
}

WORLD_TEST(ClipAnimation, BlendKeepsTheMainClipAndRewindRestarts) {
    engine::GameObject* go = World().CreateGameObject("Bomb");
    auto* anim = go->AddComponent<Animation>();
    anim->AddClip(std::make_shared<AnimationClip>("fire", 2.0f));
    anim->AddClip(std::make_shared<AnimationClip>("press", 2.0f));
    anim->Play("fire");
    // Blending brings press to full weight beside fire and does not replace it: fire keeps playing
    // and reaches 5 x 0.1 = 0.5 s.
    anim->Blend("press", 1.0f, 0.0f);
    StepFrames(5, kTenth);
    EXPECT_TRUE(anim->IsPlaying("fire"));
    EXPECT_FLOAT_EQ(anim->State("press")->Weight(), 1.0f);
    EXPECT_NEAR(anim->State("fire")->Time(), 0.5f, 1e-4f);
    anim->Rewind("fire");
    EXPECT_FLOAT_EQ(anim->State("fire")->Time(), 0.0f);
    // A clip that was never added makes Play return false on both calls, though the error is
    // logged for the first alone.
    EXPECT_FALSE(anim->Play("missing"));
    EXPECT_FALSE(anim->Play("missing"));
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 1);  // a repeating error is logged once
}

WORLD_TEST(SkeletalAnimator, HashedParametersLayersStatesAndHandGoals) {
    // A name must hash alike whether it comes as a literal or as a std::string, or parameters set
    // one way could not be read the other way.
    EXPECT_EQ(Animator::StringToHash("Vertical"), Animator::StringToHash(std::string("Vertical")));
    EXPECT_NE(Animator::StringToHash("Vertical"), Animator::StringToHash("Horizontal"));

    engine::GameObject* go = World().CreateGameObject("Soldier");
    auto* animator = go->AddComponent<Animator>();
    auto* hands = go->AddComponent<HandPlacer>();
    const int32_t actions = animator->AddLayer("Actions");
    // Index 0 is taken by the layer that exists from the start, so the first one added gets 1. An
    // unknown name gives -1.
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(animator->GetLayerIndex("Actions"), 1);
    EXPECT_EQ(animator->GetLayerIndex("Missing"), -1);

    animator->SetFloat("Vertical", 2.5f);
    animator->SetBool("IsDead", true);
    // Parameters can be set by hash as well as by name, and reading one that was never set gives
    // 0.
    animator->SetTrigger(Animator::StringToHash("Fire"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Vertical"), 2.5f);
    EXPECT_TRUE(animator->GetBool("IsDead"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Unset"), 0.0f);

    StepFrames(3);
    const int32_t shooting = Animator::StringToHash("Shooting");
    animator->Play(shooting, actions);
    // An update of zero seconds lets no time pass but is recorded as a call of its own. The state
    // changes on the given layer only, and layer 0 still reports 0.
    animator->UpdateAnimator(0.0f);
    EXPECT_EQ(animator->CurrentState(actions), shooting);
    EXPECT_EQ(animator->CurrentState(0), 0);
    const auto calls = animator->Calls().Entries();
    // Stops the test before size() - 2 is used as an index: with fewer than two entries the
    // unsigned subtraction would wrap round.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2].value.kind, Animator::CallKind::Play);
    // Three frames were stepped before the call to Play, so its entry carries frame 3.
    EXPECT_EQ(calls[calls.size() - 2].frame, 3);
    EXPECT_EQ(calls.back().value.kind, Animator::CallKind::Update);

    StepFrames(2);
    // One pass per stepped frame, 3 + 2 = 5. The update by hand above added none.
    EXPECT_EQ(hands->passes, 5);
    EXPECT_EQ(animator->GetIKGoal(AvatarIKGoal::RightHand).position, glm::vec3(1, 2, 3));
    animator->SetEnabled(false);
    StepFrames(2);
    EXPECT_EQ(hands->passes, 5);  // no pass while the animator is off
}

WORLD_TEST(Audio, SourcesRecordEachPlayWithItsSettingsAndGroup) {
    auto mixer = AudioMixer::WithCharacterGroups();
    EXPECT_EQ(mixer->GroupCount(), 6u);
    for (const char* name : {"FPGeneral", "FPImpact", "FPWalking", "TPGeneral", "TPImpact", "TPWalking"})
        EXPECT_NE(mixer->FindGroup(name), nullptr) << name;
    EXPECT_TRUE(mixer->SetFloat("Master", -6.0f));
    // A value that is not a number is refused, and the -6 set before it stays.
    EXPECT_FALSE(mixer->SetFloat("Master", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FLOAT_EQ(*mixer->GetFloat("Master"), -6.0f);

    auto* source = World().CreateGameObject("Feet")->AddComponent<AudioSource>();
    source->SetOutputAudioMixerGroup(mixer->FindGroup("TPWalking"));
    source->SetPriority(0);
    source->SetSpatialBlend(0.0f);
    StepFrames(2);
    // The pitch is set just before the play, as the entry holds the settings in force when the
    // sound started.
    source->SetPitch(1.1f);
    source->PlayOneShot(std::make_shared<AudioClip>("step"));
    // A null clip leaves no entry in the record. Two such calls still give a single warning, so a
    // repeated mistake does not fill the log.
    source->PlayOneShot(nullptr);
    source->PlayOneShot(nullptr);
    const auto plays = source->Plays().Entries();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].frame, 2);
    EXPECT_EQ(plays[0].value.clip, "step");
    EXPECT_FLOAT_EQ(plays[0].value.pitch, 1.1f);
    EXPECT_EQ(plays[0].value.group, "TPWalking");
    EXPECT_EQ(plays[0].value.priority, 0);
    EXPECT_TRUE(plays[0].value.oneShot);
    EXPECT_EQ(Logs().Count(engine::LogType::Warning), 1);
}

WORLD_TEST(Rendering, MaterialArraysEffectsAndTheBoundedRecord) {
    engine::GameObject* go = World().CreateGameObject("Arms");
    auto* arms = go->AddComponent<SkinnedMeshRenderer>();
    arms->SetSharedMaterials({"skin", "sleeve"});
    // Replaces the first material only; the sleeve in the second slot stays.
    arms->SetSharedMaterial("blue-hands");
    EXPECT_EQ(arms->SharedMaterials(), (std::vector<std::string>{"blue-hands", "sleeve"}));

    auto* effect = World().CreateGameObject("Shimmer")->AddComponent<MeshEffect>();
    effect->Retarget(arms);
    // Aiming at the same renderer again must not append the effect's material a second time.
    effect->Retarget(arms);
    EXPECT_EQ(arms->SharedMaterials(), (std::vector<std::string>{"blue-hands", "sleeve", "MeshEffect"}));
    EXPECT_EQ(effect->Target(), arms);

    EXPECT_TRUE(arms->IsVisible());
    arms->SetOnScreen(false);
    EXPECT_FALSE(arms->IsVisible());
    arms->SetOnScreen(true);
    // Being on screen is not enough: a renderer on an inactive object is not visible either.
    go->SetActive(false);
    EXPECT_FALSE(arms->IsVisible());

    // The type is stripped of reference and const because a static member cannot be named through
    // a reference type.
    const size_t capacity = std::remove_cvref_t<decltype(arms->MaterialWrites())>::kCapacity;
    // Goes five past the capacity, so the oldest entries have to give way to new ones.
    for (size_t i = 0; i < capacity + 5; ++i) arms->SetSharedMaterial("m" + std::to_string(i));
    const auto writes = arms->MaterialWrites().Entries();
    EXPECT_EQ(writes.size(), capacity);
    // The total also counts entries that were dropped: three writes from above, namely the list,
    // the single material and the first Retarget, plus capacity + 5 from the loop. The second
    // Retarget wrote nothing.
    EXPECT_EQ(arms->MaterialWrites().Total(), static_cast<int64_t>(capacity + 8));
    EXPECT_EQ(writes.back().value.front(), "m" + std::to_string(capacity + 4));
}

WORLD_TEST(Rendering, CameraRendersAPlaceholderThatDependsOnCameraAndFrame) {
    auto* camera = World().CreateGameObject("Preview")->AddComponent<Camera>();
    // The angle is limited rather than refused: 400 becomes 179.
    camera->SetFieldOfView(400.0f);
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 179.0f);
    camera->SetFieldOfView(45.0f);
    auto texture = std::make_shared<RenderTexture>(8, 4);
    camera->SetTargetTexture(texture);
    camera->Render();
    // Kept before the next render, which writes into the same texture.
    const auto first = texture->Pixels();
    camera->Render();
    EXPECT_EQ(texture->Pixels(), first);  // same camera, same frame
    // One frame later the same camera must give other pixels, so a viewer can tell a fresh picture
    // from an old one.
    StepFrames(1);
    camera->Render();
    EXPECT_NE(texture->Pixels(), first);
    EXPECT_EQ(texture->RenderCount(), 3);
    // The render record stores the field of view in use at the time, here the 45 set last.
    EXPECT_EQ(camera->Renders().Entries().back().value, 45.0f);
}
