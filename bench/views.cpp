// The presentation of a match from one client, in the match scene of Harbor (MatchScene::Build):
// the local first-person rig walking (bobbing, lean and sway each physics step) and eight remote
// characters running, each with its animator, hand goals, footsteps and a looping clip with an
// event, and one third-person weapon flashing.
// One iteration is one frame. "allocs_per_frame" counts heap allocations per frame in steady state.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchMatchScene.h"
#include "bench/support/BenchWorld.h"
#include "combat/CharacterStepSoundSettings.h"
#include "combat/SoldierAnimator.h"
#include "combat/WeaponViewManager.h"
#include "combat/WeaponViewSettings.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/media/Animation.h"
#include "platform/media/AnimationEventReceiver.h"
#include "platform/media/Animator.h"
#include "platform/media/AudioSource.h"

namespace {

// Measures the time and heap allocations of one client's view work per frame. Match builds the
// scene, a first-person rig and the characters, all wired by hand, and steps the world once. Each
// Frame call then places the characters and their feet and steps the world, which runs the
// components on those poses. The benchmark plays warm-up frames, notes the allocation count and
// only then enters the timed loop.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kCharacters = 8;

// Sits on each model beside its Animation and tallies the clip events delivered to it, giving the
// events a real receiver.
struct Counter : engine::Component, media::AnimationEventReceiver {
    void OnAnimationEvent(const media::AnimationEvent&) override { ++events; }
    int64_t events = 0;
};

struct Match : bench::BenchWorld {
    Match() : bench::BenchWorld("torvex-bench-views") {
        // The base constructor has already made the world that this call fills. The returned scene
        // objects are not needed here.
        bench::BuildMatchScene();
        engine::GameObject* rigObject = engine::GameObject::Create("Rig");
        rig = rigObject->AddComponent<WeaponViewManager>();
        auto tuned = std::make_shared<WeaponViewSettings>();
        tuned->BobbingCurveY = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.05f);
        tuned->RotationCurveX = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.02f);
        tuned->SwayMultiplier = 0.1f;
        tuned->SwayMaxLimit = 2.0f;
        tuned->SwayResetSpeed = 4.0f;
        tuned->SwayLerpSpeed = 8.0f;
        rig->_defaultViewSettings = tuned;
        // Walks the addresses of seven pointer members and gives each a new transform of its own.
        // All seven are siblings directly under the rig, not nested in one another.
        for (auto* slot : {&rig->_swayPivot, &rig->_swayTransform, &rig->_positionBobbing, &rig->_positionBobbingVelocity,
                           &rig->_positionBobbingPivot, &rig->_rotationBobbing, &rig->_rotationBobbingPivot})
            *slot = engine::GameObject::Create("Stage", rigObject->GetTransform())->GetTransform();
        // Stands in for a player controller: each call returns the same sample with a speed of 5
        // along z, so the rig keeps walking.
        rig->_movement = [] { return WeaponViewManager::MovementSample{true, true, {0.0f, 0.0f, 5.0f}}; };

        auto steps = std::make_shared<CharacterStepSoundSettings>();
        steps->WalkClips = {std::make_shared<media::AudioClip>("walk")};
        auto run = std::make_shared<media::AnimationClip>("run", 0.5f, 30.0f, true);
        // The event is added once, before the loop, because all the characters share this one
        // clip.
        run->AddEvent({0.25f, "Step", 0});
        for (int i = 0; i < kCharacters; ++i) {
            engine::GameObject* model = engine::GameObject::Create("Character");
            auto* animator = model->AddComponent<media::Animator>();
            animator->AddLayer("Actions");
            auto* clips = model->AddComponent<media::Animation>();
            clips->AddClip(run);
            clips->Play("run");
            counters.push_back(model->AddComponent<Counter>());
            auto* foot = engine::GameObject::Create("Foot", model->GetTransform());
            auto* floor = engine::GameObject::Create("Floor", model->GetTransform());
            // The floor mark at 0.05 and the upper mark at 0.15 lie inside the foot's travel of 0
            // to 0.2 in Frame, so each swing crosses both.
            floor->GetTransform()->SetLocalPosition({0.0f, 0.05f, 0.0f});
            auto* upper = engine::GameObject::Create("Upper", model->GetTransform());
            upper->GetTransform()->SetLocalPosition({0.0f, 0.15f, 0.0f});
            auto* soldier = model->AddComponent<SoldierAnimator>();
            soldier->_feet = {foot->GetTransform()};
            soldier->_floorMark = floor->GetTransform();
            soldier->_upperMark = upper->GetTransform();
            soldier->_footstepSource = model->AddComponent<media::AudioSource>();
            soldier->_stepSoundSettings = steps;
            auto* hand = engine::GameObject::Create("Hand", model->GetTransform());
            soldier->ChangeWeapon(SlotTypes::Primary, {hand->GetTransform(), hand->GetTransform()});
            models.push_back(model);
            feet.push_back(foot->GetTransform());
        }
        // Lets the new components have their first frame here, outside the measured part.
        world->Step(kFrame);
    }

    void Frame() {
        ++frame;
        for (size_t i = 0; i < models.size(); ++i) {
            engine::Transform* t = models[i]->GetTransform();
            // 0.08 a frame at 60 frames a second is 4.8 units a second. The poses are set before
            // the step so that the step works on this frame's positions.
            t->SetPosition(t->Position() + glm::vec3(0.0f, 0.0f, 0.08f));
            // A swing takes 2 * pi / 0.3, about 21 frames. Adding i shifts the phase, so the
            // characters' feet do not all move in unison.
            feet[i]->SetLocalPosition({0.0f, 0.1f + 0.1f * std::sin(0.3f * static_cast<float>(frame + i)), 0.0f});
        }
        world->Step(kFrame);
    }

    WeaponViewManager* rig = nullptr;
    // Runs parallel to feet: feet[i] is the foot of models[i], and Frame depends on the two
    // staying in step.
    std::vector<engine::GameObject*> models;
    std::vector<engine::Transform*> feet;
    std::vector<Counter*> counters;
    int frame = 0;
};

void BM_ViewsFrame(benchmark::State& state) {
    Match match;
    // 120 frames are two seconds of play, more than five full foot swings.
    for (int i = 0; i < 120; ++i) match.Frame();  // records and maps reach their size
    const int64_t before = bench::Allocations();
    for (auto _ : state) match.Frame();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before), benchmark::Counter::kAvgIterations);
    // Uses the tally after the loop, so the event counting cannot be dropped as unused work.
    benchmark::DoNotOptimize(match.counters.front()->events);
}

}  // namespace

BENCHMARK(BM_ViewsFrame);
