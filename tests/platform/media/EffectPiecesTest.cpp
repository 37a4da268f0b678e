/*
 * Exercises three small effect components through their public calls: a line with a bounded list
 * of points, a decal that expires and a particle system that counts its emissions. Wrong or empty
 * requests must leave the state as it was.
 */
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/media/Decal.h"
#include "platform/media/LineRenderer.h"
#include "platform/media/ParticleSystem.h"
#include "tests/support/WorldFixture.h"

namespace {

WORLD_TEST(EffectPieces, ALineKeepsItsPointsAndRefusesOnesItHasNot) {
    auto* line = engine::GameObject::Create("Line")->AddComponent<media::LineRenderer>();
    ASSERT_EQ(line->PositionCount(), 2);
    line->SetPosition(1, {1, 2, 3});
    // A new line has the points 0 and 1. Index 2 is refused with a logged message, and reading it
    // gives zeros rather than the value passed in.
    line->SetPosition(2, {9, 9, 9});
    EXPECT_EQ(line->GetPosition(1), glm::vec3(1, 2, 3));
    EXPECT_EQ(line->GetPosition(2), glm::vec3(0, 0, 0));
    EXPECT_TRUE(Logs().Contains("no point 2 of 2"));
    // A count above the limit is cut to kMaxPositions, and the points gained start at zero.
    line->SetPositionCount(100);
    EXPECT_EQ(line->PositionCount(), media::LineRenderer::kMaxPositions);
    EXPECT_EQ(line->GetPosition(5), glm::vec3(0, 0, 0));
    line->SetVisible(false);
    EXPECT_FALSE(line->Visible());
}

WORLD_TEST(EffectPieces, ADecalLivesForItsLifetimeAndParticlesCountWhatTheyEmit) {
    auto* decal = engine::GameObject::Create("Decal")->AddComponent<media::Decal>();
    EXPECT_FALSE(decal->IsLive());
    StepFrames(1);
    // The lifetime of 0.5 s starts here: the decal is live at 0.4 s and gone at 0.6 s.
    decal->Place(0.5f);
    StepSeconds(0.4f);
    EXPECT_TRUE(decal->IsLive());
    StepSeconds(0.2f);
    EXPECT_FALSE(decal->IsLive());

    auto* particles = engine::GameObject::Create("Sparks")->AddComponent<media::ParticleSystem>();
    particles->Play();
    particles->Emit(1);
    // Emitting nothing leaves no record: the count is 1 + 3 = 4 particles from two emissions.
    particles->Emit(0);
    particles->Emit(3);
    EXPECT_TRUE(particles->IsPlaying());
    EXPECT_EQ(particles->EmittedCount(), 4);
    EXPECT_EQ(particles->Emissions().Total(), 2);
    particles->Stop();
    EXPECT_FALSE(particles->IsPlaying());
}

}  // namespace
