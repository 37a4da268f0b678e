/*
 * Checks how shots sent on the event bus are resolved against bodies and walls. A shot is only
 * queued by the send; a later frame traces it, sends a hit event and then an effect event whose
 * records tell of pierced surfaces, the hit or a miss. The fixture copies both events and notes
 * the order they came in, so a test builds its scene, calls Record before shooting, and steps
 * frames before it reads anything. The later tests turn to the queue kept per shooter, the
 * crosshair probe and the direct line of sight query.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backend/CatalogWeaponData.h"
#include "backend/PlayerWeaponData.h"
#include "combat/ObjectProfile.h"
#include "combat/RaycastManager.h"
#include "core/events/EventPlayerShootEffect.h"
#include "core/events/EventRaycastHit.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "platform/engine/GameObject.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/CombatTargets.h"

namespace torvex::test {
namespace {

// What one EventRaycastHit carried, copied during the send.
struct SeenHits {
    int32_t shooter = 0;
    // Both lists stay empty when no profiled surface stopped the shot; the event is sent all the
    // same.
    std::vector<ObjectProfile*> profiles;
    std::vector<physics::RaycastHit> hits;
};

const glm::vec3 kForward{0.0f, 0.0f, 1.0f};
const EnvironmentProfile kSolid{MaterialTypes::Concrete, true, false};
// Differs from kSolid in material and in the last flag: the tests expect rays to pierce this one
// and leave a record, and to stop at kSolid.
const EnvironmentProfile kFoliage{MaterialTypes::Foliage, true, true};

class ShotResolution : public CombatTargets {
protected:
    // Has to run before the first shot of a test, since events sent earlier are not recorded. Each
    // event type has its own recorder, so both callbacks also append to the shared order list;
    // without it the tests could not tell which event came first.
    void Record() {
        hits = std::make_unique<BusRecorder<EventRaycastHit, SeenHits>>([this](const EventRaycastHit& m) {
            order.push_back("hit");
            const HitData& data = m.HitData();
            return SeenHits{data.ShootData().ShooterID(), data.ObjectProfileList(), data.RaycastHitList()};
        });
        effects = std::make_unique<BusRecorder<EventPlayerShootEffect, std::vector<ShootEffectData>>>(
            [this](const EventPlayerShootEffect& m) {
                order.push_back("effect");
                // Copies the records themselves, not the pointer, so a test can read them after
                // the send has returned.
                return *m.ShootEffectDataList();
            });
    }
    // The recorder callbacks capture this fixture, so both recorders are dropped before the base
    // class takes the world down.
    void TearDownWorld() override {
        hits.reset();
        effects.reset();
        CombatTargets::TearDownWorld();
    }

    // A rifle shot of the local player from a point in front of z = 0 straight along +Z.
    void LocalShot(glm::vec3 origin, std::vector<glm::vec3> directions = {kForward}) {
        SendShot(kLocalId, PlayerTeam::BlueTeam, MatchWeapon(kLocalId, kRifle), origin, std::move(directions), true);
    }
    // Needs at least one recorded effect event, because back() on an empty vector is undefined:
    // step a frame after the shot first.
    const std::vector<ShootEffectData>& LastEffects() { return effects->Seen().back(); }

    std::unique_ptr<BusRecorder<EventRaycastHit, SeenHits>> hits;
    std::unique_ptr<BusRecorder<EventPlayerShootEffect, std::vector<ShootEffectData>>> effects;
    std::vector<std::string> order;
};

#define SHOT_TEST(Name) WORLD_TEST_F(ShotResolution, Name)

SHOT_TEST(SevenMissingPelletsSendEmptyHitsThenSevenMissRecords) {
    StartCombat();
    Record();
    std::vector<glm::vec3> pellets;
    // The directions point almost straight up, where nothing stands, and are left unnormalized:
    // the last one is (0.06, 1, 0). The records must return them exactly as sent, so a resolver
    // that normalized them for its output would fail here.
    for (int i = 0; i < 7; ++i) pellets.push_back(glm::vec3(0.01f * static_cast<float>(i), 1.0f, 0.0f));
    SendShot(kLocalId, PlayerTeam::BlueTeam, MatchWeapon(kLocalId, kShotgun), {0.0f, 1.0f, 0.0f}, pellets, true);
    EXPECT_TRUE(hits->Seen().empty()) << "resolved inside the send";
    StepFrames(1);

    // Seven pellets make one shot, hence one hit event and one effect event, with a record for
    // each pellet in the order sent.
    ASSERT_EQ(hits->Seen().size(), 1u);
    EXPECT_TRUE(hits->Seen()[0].profiles.empty());
    EXPECT_TRUE(hits->Seen()[0].hits.empty());
    EXPECT_EQ(order, (std::vector<std::string>{"hit", "effect"}));
    ASSERT_EQ(LastEffects().size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        const ShootEffectData& miss = LastEffects()[i];
        EXPECT_FALSE(miss.IsHaveHit());
        EXPECT_EQ(miss.EffectForward(), pellets[i]);
        // A miss has no surface to describe, so point, normal and profile stay at zero or null.
        // Only the bullet trace is wanted, drawn from the start position along the forward vector.
        EXPECT_EQ(miss.HitPoint(), glm::vec3(0.0f));
        EXPECT_EQ(miss.Normal(), glm::vec3(0.0f));
        EXPECT_FALSE(miss.LeaveDecal());
        EXPECT_TRUE(miss.LeaveBulletTrace());
        EXPECT_EQ(miss.ObjectProfile(), nullptr);
        EXPECT_EQ(miss.EffectStartPosition(), glm::vec3(0.0f, 1.0f, 0.0f));
    }
}

SHOT_TEST(TheNearestProfiledHitIsTakenAndPiercedSurfacesGetRecordsEvenBeyondIt) {
    StartCombat();
    const Target enemy = AddTarget(2, PlayerTeam::RedTeam, {0.0f, 0.0f, 10.0f});
    // The walls span heights 0.15 to 2.15, so a shot at torso height crosses them all unless
    // something stops it.
    AddWall({0.0f, 1.15f, 5.0f}, {2.0f, 2.0f, 0.1f}, kFoliage);   // in front of the enemy
    AddWall({0.0f, 1.15f, 8.0f}, {2.0f, 2.0f, 0.1f}, std::nullopt);  // no profile: passed through
    AddWall({0.0f, 1.15f, 14.0f}, {2.0f, 2.0f, 0.1f}, kFoliage);  // beyond the enemy
    AddWall({0.0f, 1.15f, 20.0f}, {4.0f, 4.0f, 1.0f}, kSolid);    // beyond the enemy, not taken
    Record();
    LocalShot({0.0f, kTorsoHeight, 0.0f});
    StepFrames(1);

    ASSERT_EQ(hits->Seen().size(), 1u);
    ASSERT_EQ(hits->Seen()[0].profiles.size(), 1u);
    EXPECT_EQ(hits->Seen()[0].profiles[0], enemy.Torso);
    ASSERT_EQ(hits->Seen()[0].hits.size(), 1u);
    // The torso's front face lies 0.15 before its centre, so a ray starting at z = 0 travels 9.85.
    EXPECT_NEAR(hits->Seen()[0].hits[0].distance, 10.0f - 0.15f, 1e-3f);
    EXPECT_EQ(hits->Seen()[0].hits[0].GetTransform(), enemy.Torso->GetTransform());

    const std::vector<ShootEffectData>& records = LastEffects();
    // Two foliage walls and the torso make three records, with the hit last. The wall without a
    // profile and the concrete behind the enemy add none.
    ASSERT_EQ(records.size(), 3u);
    std::vector<float> pierced;
    for (size_t i = 0; i < 2; ++i) {
        const ShootEffectData& pierce = records[i];
        // A pierced surface counts as no hit although it has a point, a normal and a profile. It
        // gets a decal but no trace, so the shot's trace comes from its final record alone.
        EXPECT_FALSE(pierce.IsHaveHit());
        EXPECT_TRUE(pierce.LeaveDecal());
        EXPECT_FALSE(pierce.LeaveBulletTrace());
        EXPECT_EQ(pierce.EffectForward(), kForward);
        ASSERT_NE(pierce.ObjectProfile(), nullptr);
        EXPECT_TRUE(pierce.ObjectProfile()->Environment.FullPenetration);
        EXPECT_EQ(pierce.Normal(), glm::vec3(0.0f, 0.0f, -1.0f));
        pierced.push_back(pierce.HitPoint().z);
    }
    // Sorted so that the test does not rely on the order in which pierced surfaces are reported.
    // The front faces are at 5 - 0.05 = 4.95 and 14 - 0.05 = 13.95.
    std::sort(pierced.begin(), pierced.end());
    EXPECT_NEAR(pierced[0], 4.95f, 1e-3f);
    EXPECT_NEAR(pierced[1], 13.95f, 1e-3f);
    const ShootEffectData& hit = records[2];
    EXPECT_TRUE(hit.IsHaveHit());
    EXPECT_EQ(hit.ObjectProfile(), enemy.Torso);
    // Unlike the pierce and miss records, the hit record leaves the forward vector at zero.
    EXPECT_EQ(hit.EffectForward(), glm::vec3(0.0f));
    EXPECT_NEAR(hit.HitPoint().z, 9.85f, 1e-3f);
    EXPECT_TRUE(hit.LeaveDecal());
    EXPECT_TRUE(hit.LeaveBulletTrace());
}

SHOT_TEST(AProfiledWallInFrontOfABodyTakesTheHit) {
    StartCombat();
    const Target enemy = AddTarget(2, PlayerTeam::RedTeam, {0.0f, 0.0f, 10.0f});
    // The front face is at 6 - 0.1 = 5.9, well before the torso at 9.85, and concrete is not
    // pierced.
    engine::GameObject* wall = AddWall({0.0f, 1.15f, 6.0f}, {2.0f, 2.0f, 0.2f}, kSolid);
    Record();
    LocalShot({0.0f, kTorsoHeight, 0.0f});
    StepFrames(1);

    ASSERT_EQ(hits->Seen().size(), 1u);
    ASSERT_EQ(hits->Seen()[0].profiles.size(), 1u);
    EXPECT_EQ(hits->Seen()[0].profiles[0], wall->GetComponent<ObjectProfile>());
    EXPECT_EQ(hits->Seen()[0].profiles[0]->Environment.MaterialType(), MaterialTypes::Concrete);
    // The wall is reported as an ordinary hit, but no damage request may reach the player behind
    // it.
    EXPECT_TRUE(enemy.Calls->CallsOf("RPC_DamagePlayer").empty());
}

SHOT_TEST(TheShootersOwnBodyIsSkipped) {
    StartCombat();
    const Target own = AddLocalBody({0.0f, 0.0f, 2.0f});
    Record();
    // Only the own body on the ray: a miss.
    LocalShot({0.0f, kTorsoHeight, 0.0f});
    StepFrames(1);
    ASSERT_EQ(LastEffects().size(), 1u);
    EXPECT_FALSE(LastEffects()[0].IsHaveHit());
    // The hit event is still sent for the miss, only with nothing in it.
    EXPECT_TRUE(hits->Seen().back().profiles.empty());

    // Through the own body onto an enemy behind it.
    const Target enemy = AddTarget(2, PlayerTeam::RedTeam, {0.0f, 0.0f, 6.0f});
    LocalShot({0.0f, kTorsoHeight, 0.0f});
    StepFrames(1);
    ASSERT_EQ(hits->Seen().back().profiles.size(), 1u);
    EXPECT_EQ(hits->Seen().back().profiles[0], enemy.Torso);

    // The same body is an ordinary target for another shooter.
    SendShot(2, PlayerTeam::RedTeam, MatchWeapon(2, kRifle), {0.0f, kTorsoHeight, 0.0f}, {kForward}, false);
    StepFrames(1);
    ASSERT_EQ(hits->Seen().back().profiles.size(), 1u);
    // Skipping depends on who shoots: for shooter 2 the local player's torso at z = 2 is simply
    // the nearest hit, and shooter 2's own body stands behind it at z = 6.
    EXPECT_EQ(hits->Seen().back().profiles[0], own.Torso);
}

SHOT_TEST(ALaterPelletWithFewerHitsIgnoresTheBufferEntriesPastItsCount) {
    StartCombat();
    // Five walls at z = 2, 4, 6, 8 and 10, from height 4.5 to 5.5 and x from -0.5 to 0.5, so the
    // second shot at x = 3 passes clear of them.
    for (int i = 0; i < 5; ++i) AddWall({0.0f, 5.0f, 2.0f + 2.0f * static_cast<float>(i)}, {1.0f, 1.0f, 0.1f}, kFoliage);
    const Target enemy = AddTarget(2, PlayerTeam::RedTeam, {3.0f, 0.0f, 10.0f});
    Record();
    // Pellet 1 fills the buffer with five pierced surfaces; pellet 2 reports one hit only.
    LocalShot({0.0f, 5.0f, 0.0f}, {kForward});
    LocalShot({3.0f, kTorsoHeight, 0.0f}, {kForward});
    // Both shots come from one shooter, who is served one shot a frame, so two frames are needed.
    StepFrames(2);
    ASSERT_EQ(effects->Seen().size(), 2u);
    EXPECT_EQ(effects->Seen()[0].size(), 6u);  // five pierces and a miss
    // Entries left over from the first shot would show up here as extra pierce records.
    ASSERT_EQ(effects->Seen()[1].size(), 1u);
    EXPECT_EQ(effects->Seen()[1][0].ObjectProfile(), enemy.Torso);
    ASSERT_EQ(hits->Seen()[1].profiles.size(), 1u);
}

SHOT_TEST(EachShooterIsServedOncePerFrameInTheOrderOfItsFirstShot) {
    StartCombat();
    Record();
    const auto weapon = MatchWeapon(kLocalId, kRifle);
    // Fired at height 50, where nothing is hit, so each served shot shows up as one empty hit
    // event carrying its shooter's id.
    const auto shoot = [&](int32_t shooter) {
        SendShot(shooter, PlayerTeam::BlueTeam, weapon, {0.0f, 50.0f, 0.0f}, {kForward}, false);
    };
    shoot(5);
    shoot(3);
    shoot(5);
    shoot(5);
    EXPECT_EQ(Resolver().Shooters(), (std::vector<int32_t>{5, 3}));
    // Clears the recorder after reading, so each call returns only the shooters served since the
    // previous call.
    const auto shootersSeen = [&] {
        std::vector<int32_t> ids;
        for (const SeenHits& seen : hits->Seen()) ids.push_back(seen.shooter);
        hits->Clear();
        return ids;
    };
    // Shooter 5 has three shots queued and shooter 3 has one. Serving one shot each per frame
    // gives 5 and 3, then 5, then 5.
    StepFrames(1);
    EXPECT_EQ(shootersSeen(), (std::vector<int32_t>{5, 3}));
    // Shooter 3 is found empty and leaves; shooter 5 is still served in that frame.
    StepFrames(1);
    EXPECT_EQ(shootersSeen(), (std::vector<int32_t>{5}));
    // A shooter stays listed in the frame that serves its last shot and is removed in the next
    // one, when its queue is found empty. Removing shooter 3 must not disturb the turn of shooter
    // 5.
    EXPECT_EQ(Resolver().Shooters(), (std::vector<int32_t>{5}));
    StepFrames(1);
    EXPECT_EQ(shootersSeen(), (std::vector<int32_t>{5}));
    StepFrames(1);
    EXPECT_TRUE(shootersSeen().empty());
    // The fourth frame serves nobody; it only removes shooter 5.
    EXPECT_TRUE(Resolver().Shooters().empty());

    // A shooter that left queues again as a new one.
    shoot(3);
    EXPECT_EQ(Resolver().Shooters(), (std::vector<int32_t>{3}));
    StepFrames(1);
    EXPECT_EQ(shootersSeen(), (std::vector<int32_t>{3}));
}

SHOT_TEST(AShootersBacklogIsBoundedAndTheOverflowIsLoggedOnce) {
    StartCombat();
    Record();
    const auto weapon = MatchWeapon(kLocalId, kRifle);
    for (size_t i = 0; i < RaycastManager::kMaxQueuedShots + 10; ++i) {
        // The start z holds the shot's index, which later tells which shots were kept.
        SendShot(4, PlayerTeam::RedTeam, weapon, {0.0f, 50.0f, static_cast<float>(i)}, {kForward}, false);
    }
    EXPECT_EQ(Resolver().QueuedShots(4), RaycastManager::kMaxQueuedShots);
    EXPECT_EQ(Logs().CountContaining("later shots are dropped"), 1);
    // The five extra frames would reveal any shot served beyond the limit.
    StepFrames(static_cast<int>(RaycastManager::kMaxQueuedShots) + 5);
    ASSERT_EQ(hits->Seen().size(), RaycastManager::kMaxQueuedShots);
    // The oldest shots were kept, in order.
    EXPECT_EQ(effects->Seen().front()[0].EffectStartPosition().z, 0.0f);
    // Indexes start at 0, so the last kept shot is the limit minus one; the ten after it were
    // dropped.
    EXPECT_EQ(effects->Seen().back()[0].EffectStartPosition().z,
              static_cast<float>(RaycastManager::kMaxQueuedShots - 1));
}

SHOT_TEST(TheCrosshairProbeFollowsTheLocalWeaponAndCamera) {
    StartCombat();
    const Target enemy = AddTarget(2, PlayerTeam::RedTeam, {0.0f, 0.0f, 10.0f});
    AddLocalBody({0.0f, 0.0f, 0.0f});
    // The camera sits half a unit behind the local player's head, so the probe ray meets that head
    // first and the enemy's only after it.
    LocalCamera().SetPosition({0.0f, kHeadHeight, -0.5f});
    LocalCamera().SetForward(kForward);
    StepFrames(1);
    // No weapon switch yet in this scene: the probe is off.
    EXPECT_EQ(Resolver().CenterOfScreenProfile(), nullptr);

    // The probe takes its weapon, and with it its range, from this event.
    EventManager::Send(EventStartWeaponSwitch::Create(MatchWeapon(kLocalId, kRifle)));
    StepFrames(1);
    EXPECT_EQ(Resolver().CenterOfScreenProfile(), enemy.Head) << "the own head in front of the camera is skipped";

    // Turned away: the buffer still holds the last probe's entries, which count for nothing.
    LocalCamera().SetForward({0.0f, 1.0f, 0.0f});
    StepFrames(1);
    EXPECT_EQ(Resolver().CenterOfScreenProfile(), nullptr);

    // Out of the weapon's range.
    LocalCamera().SetForward(kForward);
    auto shortRange = MatchWeapon(kLocalId, kPistol);
    // The enemy's head is about 10 units from the camera, so a range of 5 cannot reach it.
    shortRange->LevelData()->Range = 5.0f;
    EventManager::Send(EventStartWeaponSwitch::Create(shortRange));
    StepFrames(1);
    EXPECT_EQ(Resolver().CenterOfScreenProfile(), nullptr);

    // A dead local player's probe is skipped and the profile kept.
    EventManager::Send(EventStartWeaponSwitch::Create(MatchWeapon(kLocalId, kRifle)));
    StepFrames(1);
    // The probe must hold the enemy's head before the death, or the last check would prove
    // nothing.
    ASSERT_EQ(Resolver().CenterOfScreenProfile(), enemy.Head);
    LocalAvatar().SetPlayerKilled(true);
    LocalCamera().SetForward({0.0f, 1.0f, 0.0f});
    StepFrames(1);
    // Looking up cleared the profile earlier while the player lived, so a head still stored here
    // shows that the probe did not run.
    EXPECT_EQ(Resolver().CenterOfScreenProfile(), enemy.Head);
}

SHOT_TEST(TheLineOfSightIsBlockedByAnUnprofiledColliderNearerThanTheBody) {
    StartCombat();
    const Target enemy = AddTarget(2, PlayerTeam::RedTeam, {0.0f, 0.0f, 10.0f});
    AddLocalBody({0.0f, 0.0f, 1.0f});
    const glm::vec3 eye{0.0f, kTorsoHeight, 0.0f};
    EXPECT_EQ(Resolver().RaycastToSomewhere(eye, kForward, 50.0f), enemy.Torso) << "own torso skipped";
    EXPECT_EQ(Resolver().RaycastToSomewhere(eye, kForward, 5.0f), nullptr) << "only the own body within reach";
    EXPECT_EQ(Resolver().RaycastToSomewhere(eye, {0.0f, 1.0f, 0.0f}, 50.0f), nullptr);

    AddWall({0.0f, kTorsoHeight, 6.0f}, {2.0f, 2.0f, 0.2f}, std::nullopt);
    // Differs from a shot, which passes through a collider without a profile: here the wall's face
    // at 5.9 hides the torso and the result is null.
    EXPECT_EQ(Resolver().RaycastToSomewhere(eye, kForward, 50.0f), nullptr);
    // The form towards a point needs the local movement component, which no avatar has yet.
    EXPECT_EQ(Resolver().RaycastToSomewhere(enemy.Feet + glm::vec3(0.0f, kHeadHeight, 0.0f), 50.0f), nullptr);
}

}  // namespace
}  // namespace torvex::test
