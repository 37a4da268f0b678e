// One shot from the held fire button to the damage request, on an authored map: the shooter fires
// at its interval, the resolver traces the shot in a later frame, and the hit becomes a request on
// the victim's avatar.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "combat/ObjectProfile.h"
#include "combat/PlayerShooter.h"
#include "core/EventManager.h"
#include "core/events/EventEnemyHit.h"
#include "core/events/EventPlayerShoot.h"
#include "core/events/EventPlayerShootEffect.h"
#include "core/events/EventRaycastHit.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Script.h"
#include "platform/engine/Time.h"
#include "tests/support/CombatTargets.h"
#include "tests/support/MapScene.h"

namespace torvex::test {
namespace {

// Holds the fire button: asks the local shooter to fire in every frame update, as the match screen
// does. Made before the shot resolver, so it updates first in each frame.
class HoldFire : public engine::Script {
public:
    PlayerShooter* Shooter = nullptr;
    void Update() override {
        if (Shooter != nullptr) Shooter->CheckFiring();
    }
};

// What reached the bus, in order, with the frame it came in.
struct Seen {
    std::string what;
    int32_t frame;
    std::vector<ObjectProfile*> profiles;       // hits
    std::vector<bool> effectHits;               // effects: IsHaveHit per record
};

class RoadOfOneShot : public MapSceneOf<CombatTargets> {
protected:
    void OnShoot(EventPlayerShoot&) { seen.push_back({"shoot", engine::Time::frameCount(), {}, {}}); }
    void OnHit(EventRaycastHit& m) {
        seen.push_back({"hit", engine::Time::frameCount(), m.HitData().ObjectProfileList(), {}});
    }
    void OnEffect(EventPlayerShootEffect& m) {
        Seen s{"effect", engine::Time::frameCount(), {}, {}};
        for (const ShootEffectData& e : *m.ShootEffectDataList()) s.effectHits.push_back(e.IsHaveHit());
        seen.push_back(s);
    }
    void OnEnemyHit(EventEnemyHit& m) {
        enemyHits.push_back({m.EnemyHitData().ShooterID(), m.EnemyHitData().VictimID()});
    }

    void Listen() {
        EventManager::RegisterHandler<EventPlayerShoot>(this, &RoadOfOneShot::OnShoot);
        EventManager::RegisterHandler<EventRaycastHit>(this, &RoadOfOneShot::OnHit);
        EventManager::RegisterHandler<EventPlayerShootEffect>(this, &RoadOfOneShot::OnEffect);
        EventManager::RegisterHandler<EventEnemyHit>(this, &RoadOfOneShot::OnEnemyHit);
    }
    void TearDownWorld() override {
        EventManager::UnregisterHandler<EventPlayerShoot>(this, &RoadOfOneShot::OnShoot);
        EventManager::UnregisterHandler<EventRaycastHit>(this, &RoadOfOneShot::OnHit);
        EventManager::UnregisterHandler<EventPlayerShootEffect>(this, &RoadOfOneShot::OnEffect);
        EventManager::UnregisterHandler<EventEnemyHit>(this, &RoadOfOneShot::OnEnemyHit);
        MapSceneOf<CombatTargets>::TearDownWorld();
    }

    std::vector<Seen> seen;
    std::vector<std::pair<int32_t, int32_t>> enemyHits;
};

WORLD_TEST_F(RoadOfOneShot, HeldFireOnTheMapShootsAtTheIntervalAndEachHitBecomesARequestAFrameLater) {
    Levels[kRifle].FireRate = 0.1f;
    Levels[kRifle].Spread = 0.0f;  // every round goes where the camera looks
    HoldFire* trigger = engine::GameObject::Create("FireButton")->AddComponent<HoldFire>();
    StartCombat(PlayerTeam::BlueTeam);
    // Across Harbor's container yard, through its wire fence, at an enemy's head.
    const Target enemy = AddTarget(2, PlayerTeam::RedTeam, {13, 0, 20});
    enemy.Stats->Health = 1000;  // lives through the whole burst
    LocalCamera().SetPosition({13, kHeadHeight, 12});
    LocalCamera().LookAt({13, kHeadHeight, 20});
    Loadout().SwitchWeaponTo(SlotTypes::Primary);
    StepSeconds(Levels[kRifle].DeployTime + 0.05f);
    ASSERT_EQ(Loadout().EquippedWeapon()->WeaponId(), kRifle);
    const auto rifle = Loadout().EquippedWeapon();
    const int32_t clipBefore = rifle->AmmoData()->CurrentAmmoInClip();

    Listen();
    trigger->Shooter = &LocalShooter();
    StepSeconds(1.0f);
    trigger->Shooter = nullptr;
    StepFrames(2);  // the last shot's hit

    std::vector<int32_t> shotFrames;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].what != "shoot") continue;
        shotFrames.push_back(seen[i].frame);
    }
    // 60 frames a second: a shot on the first frame at least 0.1 s after the last one.
    ASSERT_GE(shotFrames.size(), 9u);
    ASSERT_LE(shotFrames.size(), 11u);
    for (size_t i = 1; i < shotFrames.size(); ++i) {
        EXPECT_GE(shotFrames[i] - shotFrames[i - 1], 6) << "shot " << i;
        EXPECT_LE(shotFrames[i] - shotFrames[i - 1], 7) << "shot " << i;
    }
    EXPECT_EQ(rifle->AmmoData()->CurrentAmmoInClip(), clipBefore - static_cast<int32_t>(shotFrames.size()));

    // Each shot: its hit in a later frame, its effects right after the hit. The fence is pierced
    // (a record without a hit) before the head is hit.
    size_t next = 0;
    for (const int32_t frame : shotFrames) {
        SCOPED_TRACE("shot of frame " + std::to_string(frame));
        while (next < seen.size() && seen[next].what != "hit") ++next;
        ASSERT_LT(next + 1, seen.size());
        EXPECT_EQ(seen[next].frame, frame + 1);
        ASSERT_EQ(seen[next].profiles.size(), 1u);
        EXPECT_EQ(seen[next].profiles[0], enemy.Head);
        EXPECT_EQ(seen[next + 1].what, "effect");
        EXPECT_EQ(seen[next + 1].frame, seen[next].frame);
        EXPECT_EQ(seen[next + 1].effectHits, (std::vector<bool>{false, true}));
        ++next;
    }

    // Every hit asks every client to damage the enemy: shooter 1, the rifle's record as it was at
    // the hit (the clip one round lower each time), the head.
    const auto requests = enemy.Calls->CallsOf("RPC_DamagePlayer");
    ASSERT_EQ(requests.size(), shotFrames.size());
    const auto record = PlayerService::Data::PlayerWeaponData::Serialize(rifle);
    ASSERT_TRUE(record.has_value());
    constexpr size_t kClipByte = 4;
    for (size_t i = 0; i < requests.size(); ++i) {
        std::vector<uint8_t> expected(record->begin(), record->end());
        expected[kClipByte] = static_cast<uint8_t>(clipBefore - static_cast<int32_t>(i) - 1);
        EXPECT_EQ(std::get<int32_t>(requests[i].Arguments.at(0)), kLocalId);
        EXPECT_EQ(std::get<std::vector<uint8_t>>(requests[i].Arguments.at(1)), expected);
        EXPECT_EQ(std::get<uint8_t>(requests[i].Arguments.at(2)), 3);
    }
    EXPECT_EQ(enemyHits, (std::vector<std::pair<int32_t, int32_t>>(shotFrames.size(), {kLocalId, 2})));
}

}  // namespace
}  // namespace torvex::test
