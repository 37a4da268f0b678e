#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "combat/DecalProfile.h"
#include "combat/EffectManager.h"
#include "combat/ObjectProfile.h"
#include "core/EventManager.h"
#include "core/events/EventPlayerShootEffect.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/media/LineRenderer.h"
#include "services/QualityManager.h"
#include "services/TunableQuality.h"
#include "tests/support/WorldFixture.h"

namespace {

constexpr float kTick = 0.01f;  // frames of 10 ms make the trace's timings read plainly

// A match scene's effects: 25 trace lines, decal sets of Concrete (3) and Water (2), each decal
// with two visual variants, and the quality manager at a chosen level.
class Effects : public torvex::test::WorldFixture {
protected:
    // missingDecal: the index of a decal the scene's list holds no object for.
    void Build(Qualities quality = Qualities::High, int missingDecal = -1) {
        auto* qualityManager = engine::GameObject::Create("Quality")->AddComponent<QualityManager>();
        qualityManager->TunableQuality = QualityManager::GetLocalTunableQuality(quality);
        engine::GameObject* root = engine::GameObject::Create("Effects");
        manager = root->AddComponent<EffectManager>();
        auto settings = std::make_shared<EffectManagerSettings>();
        settings->DecalArray = {{{}, MaterialTypes::Concrete, 3}, {{}, MaterialTypes::Water, 2}};
        manager->_effectManagerSettings = settings;
        engine::GameObject* traces = engine::GameObject::Create("Traces", root->GetTransform());
        for (int i = 0; i < 25; ++i) {
            auto* line = engine::GameObject::Create("Trace", traces->GetTransform())->AddComponent<media::LineRenderer>();
            line->SetVisible(false);
            manager->_bulletTracePool.emplace_back(line);
        }
        engine::GameObject* decals = engine::GameObject::Create("Decals", root->GetTransform());
        for (int i = 0; i < 5; ++i) {
            if (i == missingDecal) {
                manager->_allDecals.emplace_back();
                continue;
            }
            // Decals wait hidden until placed; a decal chooses its variant when first shown.
            engine::GameObject* go = engine::GameObject::Create("Decal", decals->GetTransform());
            go->SetActive(false);
            engine::GameObject* visual = engine::GameObject::Create("Visual", go->GetTransform());
            for (int v = 0; v < 2; ++v) engine::GameObject::Create("Variant", visual->GetTransform())->SetActive(false);
            auto* decal = go->AddComponent<DecalProfile>();
            decal->DecalParent = visual->GetTransform();
            manager->_allDecals.emplace_back(decal);
        }
        StepFrames(1, kTick);
    }
    void Shoot(std::vector<ShootEffectData> effects) {
        m_effects = std::move(effects);
        EventManager::Send(EventPlayerShootEffect::Create(&m_effects));
    }
    static ShootEffectData Hit(glm::vec3 from, glm::vec3 to, ObjectProfile* profile, glm::vec3 normal = {0, 0, -1}) {
        return ShootEffectData(from, glm::normalize(to - from), to, normal, true, true, true, profile);
    }
    media::LineRenderer& Line(int i) { return *manager->BulletTracePool()[static_cast<size_t>(i)].Get(); }
    DecalProfile& DecalAt(int i) { return *manager->AllDecals()[static_cast<size_t>(i)].Get(); }
    ObjectProfile* Surface(MaterialTypes material, bool leaveDecal = true) {
        return engine::GameObject::Create("Surface")->AddComponent<ObjectProfile>(EnvironmentProfile(material, leaveDecal, false));
    }
    bool Shows(DecalProfile& d) { return d.GetGameObject()->ActiveSelf() && d.DecalParent->GetGameObject()->ActiveSelf(); }

    EffectManager* manager = nullptr;

private:
    std::vector<ShootEffectData> m_effects;
};

WORLD_TEST_F(Effects, ATraceFliesAtMuzzleVelocityAndItsTailFollowsAfterTheFadeTime) {
    Build();
    ObjectProfile* wall = Surface(MaterialTypes::Concrete);
    Shoot({Hit({0, 0, 0}, {0, 0, 18}, wall)});
    ASSERT_TRUE(Line(0).Visible());
    StepSeconds(0.05f, kTick);
    EXPECT_NEAR(Line(0).GetPosition(0).z, 10.8f, 0.01f);  // head: 180 x 0.06 (its first step ran at once)
    EXPECT_EQ(Line(0).GetPosition(1).z, 0.0f);            // tail still waiting
    StepSeconds(0.05f, kTick);
    EXPECT_NEAR(Line(0).GetPosition(0).z, 18.0f, 1e-4f);  // at the wall after 0.1 s
    EXPECT_GT(Line(0).GetPosition(1).z, 0.0f);
    StepSeconds(0.05f, kTick);
    EXPECT_TRUE(Line(0).Visible());
    StepSeconds(0.04f, kTick);  // the tail arrives at about 0.17 s
    EXPECT_FALSE(Line(0).Visible());
}

WORLD_TEST_F(Effects, WhatEachRecordLeaves) {
    Build();
    ObjectProfile* wall = Surface(MaterialTypes::Concrete);
    ObjectProfile* body = engine::GameObject::Create("Body")->AddComponent<ObjectProfile>(ObjectCategories::PlayerBody);
    const ShootEffectData miss({0, 1, 0}, {1, 0, 0}, {}, {}, false, false, true, nullptr);
    const ShootEffectData pierced({0, 1, 0}, {0, 0, 1}, {0, 1, 5}, {0, 0, -1}, true, true, false, wall);
    const ShootEffectData melee({0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {0, 0, -1}, true, false, false, wall);
    Shoot({miss, Hit({0, 1, 0}, {0, 1, 10}, body), pierced, melee});
    // A miss draws 100 units along the shot; the body hit a trace and no decal; the pierced
    // surface a decal and no trace; melee nothing.
    StepSeconds(1.0f, kTick);  // well past the head's arrival; only the tails are left
    EXPECT_EQ(manager->BulletTraceIndex(), 2);
    EXPECT_NEAR(Line(0).GetPosition(0).x, 100.0f, 1e-3f);
    EXPECT_TRUE(Shows(DecalAt(0)));
    EXPECT_NEAR(DecalAt(0).GetTransform()->Position().z, 5.0f, 1e-5f);
    EXPECT_FALSE(DecalAt(1).GetGameObject()->ActiveSelf());
    StepSeconds(1.1f, kTick);  // decals stay two seconds
    EXPECT_FALSE(DecalAt(0).GetGameObject()->ActiveSelf());
}

WORLD_TEST_F(Effects, TheTwentySixthTraceCutsTheFirstShort) {
    Build();
    ObjectProfile* wall = Surface(MaterialTypes::Concrete);
    for (int i = 0; i < 25; ++i) Shoot({Hit({0, 0, 0}, {0, 0, 50}, wall)});
    StepFrames(1, kTick);
    EXPECT_EQ(manager->BulletTraceIndex(), 0);
    Shoot({Hit({5, 0, 0}, {5, 0, 50}, wall)});
    EXPECT_EQ(manager->BulletTraceIndex(), 1);
    EXPECT_EQ(Line(0).GetPosition(1).x, 5.0f);  // the first line, restarted for the new shot
    StepSeconds(0.5f, kTick);
    for (int i = 0; i < 25; ++i) EXPECT_FALSE(Line(i).Visible()) << i;
}

WORLD_TEST_F(Effects, AMaterialRingMovesItsOldestDecalAndWaterLiesFlat) {
    Build();
    ObjectProfile* wall = Surface(MaterialTypes::Concrete);
    for (int i = 0; i < 4; ++i) Shoot({Hit({0, 1, 0}, {float(i), 1, 5}, wall, {-1, 0, 0})});
    // Three concrete decals at most: the fourth hit took the first one.
    EXPECT_NEAR(DecalAt(0).GetTransform()->Position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(DecalAt(1).GetTransform()->Position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(DecalAt(0).GetTransform()->Forward().x, -1.0f, 1e-5f);  // along the normal
    Shoot({Hit({0, 1, 0}, {0, 0, 5}, Surface(MaterialTypes::Water), {0.6f, 0.8f, 0})});
    EXPECT_NEAR(DecalAt(3).GetTransform()->Forward().y, 1.0f, 1e-5f);  // facing up, whatever the normal
    // A material without a set leaves nothing, and neither does anything before the rings exist.
    Shoot({Hit({0, 1, 0}, {0, 1, 5}, Surface(MaterialTypes::Wood))});
    EXPECT_FALSE(DecalAt(4).GetGameObject()->ActiveSelf());
    // Each placed decal shows one of its variants, never the last of several.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(DecalAt(i).ShownVariant(), 0);
}

WORLD_TEST_F(Effects, AMissingDecalCostsOnlyItsOwnSlotAndTheLaterSetsKeepTheirs) {
    Build(Qualities::High, 1);
    EXPECT_TRUE(Logs().Contains("decal 1"));
    // Concrete keeps decals 0 and 2: the third hit takes the oldest again.
    ObjectProfile* wall = Surface(MaterialTypes::Concrete);
    for (int i = 0; i < 3; ++i) Shoot({Hit({0, 1, 0}, {float(i), 1, 5}, wall)});
    EXPECT_NEAR(DecalAt(0).GetTransform()->Position().x, 2.0f, 1e-5f);
    EXPECT_NEAR(DecalAt(2).GetTransform()->Position().x, 1.0f, 1e-5f);
    // Water still has decals 3 and 4.
    ObjectProfile* water = Surface(MaterialTypes::Water);
    for (int i = 0; i < 2; ++i) Shoot({Hit({0, 1, 0}, {float(i), 0, 5}, water, {0, 1, 0})});
    EXPECT_TRUE(Shows(DecalAt(3)));
    EXPECT_TRUE(Shows(DecalAt(4)));
}

WORLD_TEST_F(Effects, LowQualityPlacesDecalsInvisibly) {
    for (const Qualities level : {Qualities::VeryLow, Qualities::Low, Qualities::Medium}) {
        SCOPED_TRACE(static_cast<int>(level));
        RestartWorld();
        Build(level);
        Shoot({Hit({0, 1, 0}, {0, 1, 5}, Surface(MaterialTypes::Concrete))});
        EXPECT_TRUE(DecalAt(0).GetGameObject()->ActiveSelf());
        EXPECT_EQ(DecalAt(0).DecalParent->GetGameObject()->ActiveSelf(), level == Qualities::Medium);
    }
    // A surface that keeps no decals shows none at any level.
    Shoot({Hit({0, 1, 0}, {0, 1, 5}, Surface(MaterialTypes::Concrete, false))});
    EXPECT_FALSE(DecalAt(1).DecalParent->GetGameObject()->ActiveSelf());
}

WORLD_TEST_F(Effects, NothingIsDrawnBeforeThePoolsAreBuilt) {
    engine::GameObject* root = engine::GameObject::Create("Effects");
    manager = root->AddComponent<EffectManager>();
    manager->_effectManagerSettings = std::make_shared<EffectManagerSettings>();
    manager->InstantiateBulletTrace({0, 0, 0}, {0, 0, 1});
    EXPECT_FALSE(manager->AllReady());
    StepFrames(1);
    // Fewer lines than slots: logged, and the ring uses the lines there are (none here).
    EXPECT_TRUE(manager->AllReady());
    EXPECT_TRUE(Logs().Contains("trace lines"));
    manager->InstantiateBulletTrace({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(manager->BulletTraceIndex(), 0);
}

}  // namespace
