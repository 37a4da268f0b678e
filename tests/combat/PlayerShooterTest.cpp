/*
 * These tests fire weapons and check the resulting shots, spread, recoil, camera and ammo. A local
 * shot starts at CheckFiring, which refuses it during a weapon switch or before the fire interval
 * has passed; an accepted one publishes EventPlayerShoot, takes a round and announces
 * RPC_PlayerFire. A remote shot enters through the avatar's ReceiveCall and is replayed without
 * announcing anything. The fixture records the published events, and the tests compare them with
 * numbers worked out from the tuning. Levels and Mode are set before StartMatch, while weapon
 * tuning is edited after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "combat/CameraShakeSettings.h"
#include "combat/PlayerShooter.h"
#include "combat/WeaponFireSettings.h"
#include "core/events/EventPlayerShoot.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/media/Camera.h"
#include "platform/services/CameraShake.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/LoadoutWorld.h"

using engine::AnimationCurve;
using torvex::test::BusRecorder;
using torvex::test::kFrame;

namespace {

// The match screen's fire button, held: it asks the shooter to fire (twice, to show that a frame
// never fires twice) in every frame's update.
class FireButton : public engine::Script {
public:
    explicit FireButton(PlayerShooter* shooter) : m_shooter(shooter) {}
    // Clearing this ends a burst after a chosen number of shots while the component stays alive,
    // so the same button can be pressed again later.
    bool Held = true;

protected:
    // Runs inside the frame's update, so shots fall on real frame times. Tests that need exactly
    // one shot call CheckFiring themselves between steps.
    void Update() override {
        if (!Held) return;
        m_shooter->CheckFiring();
        m_shooter->CheckFiring();
    }

private:
    // Borrowed, not owned: the shooter has to outlive the updates of this button.
    PlayerShooter* m_shooter;
};

// Time and frame are taken while the event is delivered. The recorder is read only after many
// frames have been stepped, when the clock no longer tells when a shot happened.
struct Shot {
    float Time;
    int32_t Frame;
    ShootData Data;
};

class Firing : public torvex::test::LoadoutWorld {
protected:
    void SetUpWorld() override {
        // The base world is built before the recorder starts listening for shots.
        LoadoutWorld::SetUpWorld();
        m_shots.emplace([](const EventPlayerShoot& m) {
            return Shot{engine::Time::time(), engine::Time::frameCount(), m.ShootData()};
        });
    }
    void TearDownWorld() override { m_shots.reset(); }

    const std::vector<Shot>& Shots() const { return m_shots->Seen(); }
    void ClearShots() { m_shots->Clear(); }

    // Tuning with every curve flat at 1 (spread 3 x the level's spread), no recoil.
    static WeaponFireSettings FlatSettings() {
        WeaponFireSettings settings;
        settings.SpreadCurveWithPlayerSpeedStanding = AnimationCurve::Constant(0, 1, 1);
        settings.SpreadCurveWithBulletCount = AnimationCurve::Constant(0, 1, 1);
        settings.SpreadMultiplier = 3.0f;
        return settings;
    }
    // Returns a reference to the definition's own settings, so an assignment changes what the
    // shooter reads for that weapon from then on.
    WeaponFireSettings& Tuning(uint8_t weaponId) { return *Definition(weaponId)->WeaponFireSettings(); }

    // Each call creates another button, so a test calls this once and keeps the reference to
    // release or press it.
    FireButton& HoldFire() {
        return *engine::GameObject::Create("FireButton")->AddComponent<FireButton>(&LocalShooter());
    }
    void DrawWeapon(uint8_t weaponId) {
        // Checking the slot alone is not enough, because rifle and shotgun share Primary: asking
        // for the shotgun while the rifle is carried has to buy it. The carried check comes first,
        // since at() throws for a missing slot.
        if (!LocalInventory().HasCarriedWeaponSlot(Definition(weaponId)->SlotType()) ||
            LocalInventory().CarriedWeapons.at(Definition(weaponId)->SlotType())->WeaponId() != weaponId) {
            LocalInventory().BoughtWeapon(weaponId, -1);
        }
        Loadout().SwitchWeaponTo(Definition(weaponId)->SlotType());
        // Waits until the switch is over, as a shot during it would be refused. A failed ASSERT
        // leaves only this helper, so the calling test would still run on.
        ASSERT_TRUE(StepUntil([this] { return !Loadout().Switching(); }));
    }

private:
    std::optional<BusRecorder<EventPlayerShoot, Shot>> m_shots;
};

}  // namespace

WORLD_TEST_F(Firing, HeldFireShootsOncePerIntervalMeasuredFromTheFrameThatFired) {
    Levels[kRifle].FireRate = 0.1f;
    // Large enough that a second of fire cannot empty the clip and leave a gap in the shots.
    Levels[kRifle].AmmoPerClip = 200;
    StartMatch();
    DrawWeapon(kRifle);
    HoldFire();
    StepSeconds(1.0f);
    // One second at 0.1 s per shot allows about ten shots; eight leaves room for the wait for the
    // next frame after each interval.
    ASSERT_GE(Shots().size(), 8u);
    for (size_t i = 1; i < Shots().size(); ++i) {
        // The button asks twice per frame, so two shots with the same frame number would mean the
        // interval failed to block the second request.
        EXPECT_NE(Shots()[i].Frame, Shots()[i - 1].Frame);
        const float gap = Shots()[i].Time - Shots()[i - 1].Time;
        EXPECT_GE(gap, 0.1f - 1e-4f);
        // A shot can only happen in a frame, so it may come up to one frame after the interval has
        // ended.
        EXPECT_LE(gap, 0.1f + kFrame + 1e-4f);
    }
    const AmmoData& ammo = *Loadout().EquippedWeapon()->AmmoData();
    EXPECT_EQ(ammo.CurrentAmmoInClip(), 200 - static_cast<int32_t>(Shots().size()));
    EXPECT_EQ(LocalCalls().CallsOf("RPC_PlayerFire").size(), Shots().size());

    // Slow frames stretch the interval: each shot waits for a frame at least 0.1 s after the last.
    ClearShots();
    // One frame of 0.07 s is shorter than the 0.1 s interval and two make 0.14 s, so the shots
    // fall on every second frame.
    StepSeconds(1.0f, 0.07f);
    for (size_t i = 1; i < Shots().size(); ++i) EXPECT_NEAR(Shots()[i].Time - Shots()[i - 1].Time, 0.14f, 1e-3f);
}

WORLD_TEST_F(Firing, ARefusedShotStillPushesTheNextOneAnIntervalAway) {
    // The interval is longer than the deploy time, so a refused request pushes the next attempt
    // past the end of the switch and the delay becomes visible.
    Levels[kPistol].FireRate = 0.3f;
    Levels[kPistol].DeployTime = 0.2f;
    StartMatch();
    DrawWeapon(kRifle);
    // Called directly instead of through DrawWeapon, which would wait for the switch to finish and
    // leave nothing to refuse.
    Loadout().SwitchWeaponTo(SlotTypes::Secondary);
    const float refusedAt = engine::Time::time();
    LocalShooter().CheckFiring();
    EXPECT_TRUE(Shots().empty());
    EXPECT_FLOAT_EQ(LocalShooter().NextFireTime(), refusedAt + 0.3f);

    // The interval is the one of the weapon being drawn. Held through the switch, the first shot
    // comes after the deploy time, up to an interval late.
    HoldFire();
    ASSERT_TRUE(StepUntil([this] { return !Shots().empty(); }));
    EXPECT_GT(Shots()[0].Time - refusedAt, 0.2f);
    // The last refused request falls before 0.2 s and blocks firing for another 0.3 s, so the
    // first shot comes before 0.5 s plus one frame.
    EXPECT_LT(Shots()[0].Time - refusedAt, 0.2f + Levels[kPistol].FireRate + kFrame);
}

WORLD_TEST_F(Firing, AShotgunShotCarriesSevenPelletsEachScatteringWiderThanTheLast) {
    Levels[kShotgun].Spread = 0.01f;
    StartMatch();
    Tuning(kShotgun) = FlatSettings();
    DrawWeapon(kShotgun);
    // Turns the camera away from its starting direction, so the pellets match only if they are
    // built around the camera's current forward vector.
    LocalCamera().GetTransform()->SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
    StepFrames(3);  // a physics step sets the spread
    const float spread = LocalShooter().CurrentBulletSpread();
    // Level spread 0.01 times the multiplier 3, with both curves at 1, gives 0.03.
    ASSERT_NEAR(spread, 0.03f, 1e-6f);
    LocalShooter().CheckFiring();

    ASSERT_EQ(Shots().size(), 1u);
    const ShootData& shot = Shots()[0].Data;
    ASSERT_EQ(shot.Directions().size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        // The offset from forward grows by one spread per pellet: 0.03 for the first, 0.06 for the
        // second, 0.21 for the seventh.
        EXPECT_NEAR(glm::length(shot.Directions()[i] - LocalCamera().Forward()), spread * static_cast<float>(i + 1),
                    1e-5f);
    }
    EXPECT_EQ(shot.Weapon()->WeaponId(), kShotgun);
    // Seven pellets still cost a single round.
    EXPECT_EQ(Loadout().EquippedWeapon()->AmmoData()->CurrentAmmoInClip(), Levels[kShotgun].AmmoPerClip - 1);
}

WORLD_TEST_F(Firing, TheSpreadWidensWithTheBurstAndSettlesBackAsItDecays) {
    // The burst share is the burst count divided by the clip size, so with a clip of 10 each shot
    // adds 0.1.
    Levels[kRifle].AmmoPerClip = 10;
    Levels[kRifle].Spread = 0.5f;
    Levels[kRifle].FireRate = 0.05f;
    StartMatch();
    WeaponFireSettings settings = FlatSettings();
    // Rises from 1 at an empty burst to 3 at a full one. Five shots give a share of 0.5 and a
    // reading of 2, which doubles the resting spread from 1.5 to 3.
    settings.SpreadCurveWithBulletCount = AnimationCurve::Linear(0, 1, 1, 3);
    settings.EvaluateTimeDecreaseStartTime = AnimationCurve::Constant(0, 1, 0.5f);
    settings.EvaluateTimeDecreaseMultiplier = AnimationCurve::Constant(0, 1, 20.0f);
    Tuning(kRifle) = settings;
    DrawWeapon(kRifle);
    StepFrames(2);
    EXPECT_FLOAT_EQ(LocalShooter().CurrentBulletSpread(), 1.0f * 3.0f * 0.5f);

    FireButton& button = HoldFire();
    ASSERT_TRUE(StepUntil([this] { return Shots().size() == 5; }));
    button.Held = false;
    // Enough for a physics step to refresh the spread, yet well inside the 0.5 s delay, so the
    // burst has not begun to shrink.
    StepFrames(2);
    // Burst share 0.5: the burst curve reads 2.
    EXPECT_FLOAT_EQ(LocalShooter().CurrentBulletSpread(), 2.0f * 3.0f * 0.5f);
    EXPECT_EQ(LocalShooter().CurrentMovementState(), PlayerMovementState::Standing);
    // The delay takes 0.5 s and five bullets at 20 per second another 0.25 s, so the burst is gone
    // well before this ends.
    StepSeconds(1.5f);
    EXPECT_FLOAT_EQ(LocalShooter().CurrentBulletSpread(), 1.0f * 3.0f * 0.5f);
}

WORLD_TEST_F(Firing, ALocalShotIsRecordedWidensTheCrosshairShakesTheCameraAndIsAnnounced) {
    Levels[kRifle].FireRate = 0.2f;
    Levels[kRifle].Range = 75.0f;
    StartMatch();
    DrawWeapon(kRifle);
    // Position and team are set before the shot because its data is gathered when it is fired.
    LocalAvatar().GetGameObject()->GetTransform()->SetPosition({1.0f, 2.0f, 3.0f});
    PlayerStatManager::Instance()->LocalPlayerStats()->SetPlayerTeamValue(PlayerTeam::RedTeam);
    auto* shake = LocalCamera().GetGameObject()->AddComponent<platform::services::CameraShake>();
    LocalShooter()._cameraShake = shake;
    const CameraShakeSettings& shakeSettings = *Definition(kRifle)->CameraShakeSettings();
    StepFrames(2);  // a physics step evaluates the shake's rotation
    LocalShooter().CheckFiring();

    ASSERT_EQ(Shots().size(), 1u);
    const ShootData& shot = Shots()[0].Data;
    EXPECT_EQ(shot.ShooterID(), kLocalId);
    EXPECT_EQ(shot.ShooterTeam(), PlayerTeam::RedTeam);
    EXPECT_TRUE(shot.IsLocal());
    EXPECT_EQ(shot.Origin(), LocalCamera().Position());
    EXPECT_FLOAT_EQ(shot.MaxDistance(), 75.0f);
    EXPECT_EQ(Crosshair().ExtraSpread(), 3.0f * Definition(kRifle)->CrosshairFireSize());
    EXPECT_FLOAT_EQ(Crosshair().ExtraSizeDelay(), 0.1f);
    const auto shakes = shake->Recorded();
    ASSERT_EQ(shakes.size(), 1u);
    const platform::services::ShakeRequest& request = shakes[0].request;
    EXPECT_EQ(request.numberOfShakes, shakeSettings.NumberOfShakes);
    EXPECT_EQ(request.shakeAmount, shakeSettings.ShakeAmount);
    EXPECT_FLOAT_EQ(request.speed, shakeSettings.Speed);
    // Needed besides the equality below, which would also hold if the rotation had never been
    // evaluated and both sides were zero.
    EXPECT_NE(request.rotationAmount, glm::vec3(0.0f));
    EXPECT_EQ(request.rotationAmount, shakeSettings.RotationAmount());
    EXPECT_EQ(LocalCalls().CallsOf("RPC_PlayerFire").size(), 1u);
    // The announcement carries no data: a receiver rebuilds the shot from its own record and
    // avatar of the sender.
    EXPECT_TRUE(LocalCalls().CallsOf("RPC_PlayerFire")[0].Arguments.empty());

    // Tracer and decal are left by every weapon but a melee one.
    struct Case {
        uint8_t weapon;
        bool marks;
    };
    for (const Case& c : {Case{kKnife, false}, Case{kPistol, true}}) {
        DrawWeapon(c.weapon);
        // Lets the interval left by the previous weapon's shot run out, so the single request
        // below is accepted.
        StepSeconds(1.0f);
        ClearShots();
        LocalShooter().CheckFiring();
        ASSERT_EQ(Shots().size(), 1u) << int(c.weapon);
        EXPECT_EQ(Shots()[0].Data.LeaveBulletTrace(), c.marks) << int(c.weapon);
        EXPECT_EQ(Shots()[0].Data.LeaveDecal(), c.marks) << int(c.weapon);
    }
}

WORLD_TEST_F(Firing, ARemotePlayersShotIsReplayedAndTakesARoundFromItsClipHere) {
    StartMatch();
    const Remote remote = AddRemoteAvatar(2);
    GiveRemoteWeapon(remote, kShotgun);
    remote.Avatar->Init(2, false);  // a fire is replayed once the character is attached
    const AmmoData& ammo = *remote.Stats->Inventory().EquippedWeapon()->AmmoData();
    remote.Avatar->ReceiveCall({2, "RPC_PlayerFire", RpcTarget::Others, {}});
    // No frame passes between the two calls, so the interval that limits local fire would have
    // swallowed this one; replays are not held back by it.
    remote.Avatar->ReceiveCall({2, "RPC_PlayerFire", RpcTarget::Others, {}});  // each announcement replays

    ASSERT_EQ(Shots().size(), 2u);
    EXPECT_EQ(Shots()[0].Data.Directions().size(), 7u);
    EXPECT_FALSE(Shots()[0].Data.IsLocal());
    EXPECT_EQ(Shots()[0].Data.ShooterID(), 2);
    // The effect starts at the third-person model's muzzle, which is why a missing model stops the
    // replay further down.
    EXPECT_EQ(Shots()[0].Data.EffectStartPosition(), remote.ThirdPerson->GetMuzzleFlashPosition());
    EXPECT_EQ(remote.ThirdPerson->FireProceduresPlayed(), 2);
    EXPECT_EQ(ammo.CurrentAmmoInClip(), Levels[kShotgun].AmmoPerClip - 2);
    // Nothing local moves: no round, no crosshair, no announcement.
    EXPECT_EQ(Loadout().EquippedWeapon()->AmmoData()->CurrentAmmoInClip(), Levels[kRifle].AmmoPerClip);
    EXPECT_EQ(Crosshair().ExtraSpread(), 0.0f);
    EXPECT_TRUE(LocalCalls().CallsOf("RPC_PlayerFire").empty());

    // A dead avatar, or one without a third-person model, replays nothing.
    remote.Stats->Health = 0;
    remote.Avatar->ReceiveCall({2, "RPC_PlayerFire", RpcTarget::Others, {}});
    // Health is restored so that the next call can fail only because of the missing model.
    remote.Stats->Health = 100;
    // Destroyed at once, since no frame is stepped before the next call.
    engine::DestroyImmediate(remote.ThirdPerson->GetGameObject());
    remote.Avatar->ReceiveCall({2, "RPC_PlayerFire", RpcTarget::Others, {}});
    EXPECT_EQ(Shots().size(), 2u);
}

WORLD_TEST_F(Firing, TheTrainingLevelNeverTakesARound) {
    // Set before StartMatch, so the match begins in the training mode.
    Mode = GameModeTypes::TUTORIAL;
    StartMatch();
    const Remote remote = AddRemoteAvatar(3);
    GiveRemoteWeapon(remote, kRifle);
    remote.Avatar->Init(3, false);  // a fire is replayed once the character is attached
    for (uint8_t weapon : {kRifle, kPistol, kShotgun}) {
        DrawWeapon(weapon);
        StepSeconds(1.0f);
        LocalShooter().CheckFiring();
        // A full clip alone could also mean that nothing was fired; the shot count after the loop
        // rules that out.
        EXPECT_EQ(Loadout().EquippedWeapon()->AmmoData()->CurrentAmmoInClip(), Levels[weapon].AmmoPerClip);
    }
    remote.Avatar->ReceiveCall({3, "RPC_PlayerFire", RpcTarget::Others, {}});
    // Three local shots, one per weapon, and one replayed for player 3.
    EXPECT_EQ(Shots().size(), 4u);
    EXPECT_EQ(remote.Stats->Inventory().EquippedWeapon()->AmmoData()->CurrentAmmoInClip(), Levels[kRifle].AmmoPerClip);
}

WORLD_TEST_F(Firing, RecoilKicksAlongTheCurvesThenReturnsOnceTheBurstDecays) {
    Levels[kRifle].AmmoPerClip = 10;
    Levels[kRifle].FireRate = 0.05f;
    StartMatch();
    WeaponFireSettings settings = FlatSettings();
    // A straight line from 0 to 1 returns its input, so with a clip of 10 three shots read as 0.3
    // on this and the other curves of that shape.
    settings.EvaluateTimeValueByBullet = AnimationCurve::Linear(0, 0, 1, 1);
    // The 0.2 s delay outlasts the 0.04 s step after the burst, so the kick is measured before the
    // decay starts.
    settings.EvaluateTimeDecreaseStartTime = AnimationCurve::Constant(0, 1, 0.2f);
    settings.EvaluateTimeDecreaseMultiplier = AnimationCurve::Constant(0, 1, 5.0f);
    settings.RecoilCameraRotationScaleInTime = AnimationCurve::Linear(0, 0, 1, 1);
    settings.CameraRotationScale = 100.0f;
    settings.RecoilCameraRotationX = AnimationCurve::Linear(0, 0, 1, 1);
    settings.RecoilWeaponRotationScaleInTime = AnimationCurve::Constant(0, 1, 1);
    settings.WeaponRotationScale = 20.0f;
    settings.RecoilWeaponRotationY = AnimationCurve::Linear(0, 0, 1, 1);
    settings.WeaponRotationPositionPivot = {0.0f, 0.0f, -0.1f};
    settings.WeaponRotationPositionPivotLerpSpeed = 50.0f;
    // Factors of 1 per physics step: each step lands on its target.
    settings.RecoilCameraRotatonLerpSpeed = 50.0f;
    settings.RecoilWeaponRotatonLerpSpeed = 50.0f;
    Tuning(kRifle) = settings;
    engine::GameObject* avatar = LocalAvatar().GetGameObject();
    engine::Transform* cameraParent = engine::GameObject::Create("CameraRecoil", avatar->GetTransform())->GetTransform();
    engine::Transform* weaponParent = engine::GameObject::Create("WeaponRecoil", avatar->GetTransform())->GetTransform();
    engine::Transform* pivot = engine::GameObject::Create("WeaponPivot", avatar->GetTransform())->GetTransform();
    // The shooter writes its recoil to these transforms. They are newly created and unrotated, so
    // a rotation found on them later is recoil.
    LocalShooter()._cameraRecoilParent = cameraParent;
    LocalShooter()._weaponRecoilParent = weaponParent;
    LocalShooter()._weaponRecoilParentPivot = pivot;
    DrawWeapon(kRifle);

    FireButton& button = HoldFire();
    ASSERT_TRUE(StepUntil([this] { return Shots().size() == 3; }));
    button.Held = false;
    StepSeconds(0.04f);
    // Burst share 0.3: camera 0.3 x (scale 0.3 x 100) = 9 degrees up, weapon 0.3 x 20 = 6 sideways.
    EXPECT_NEAR(cameraParent->LocalEulerAngles().x, 9.0f, 1e-3f);
    EXPECT_NEAR(weaponParent->LocalEulerAngles().y, 6.0f, 1e-3f);
    EXPECT_NEAR(pivot->LocalPosition().z, -0.1f, 1e-6f);

    // After the decay delay the burst falls at 5 per second and both return to rest.
    ASSERT_TRUE(StepUntil([this] { return LocalShooter().IsDecreasingEvaluate(); }, 30));
    EXPECT_TRUE(StepUntil([this] { return LocalShooter().BurstCounter() == 0.0f; }, 60));
    const glm::quat rest(1.0f, 0.0f, 0.0f, 0.0f);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is 1
    // at rest whichever sign the interpolation ends on.
    EXPECT_NEAR(std::abs(glm::dot(cameraParent->LocalRotation(), rest)), 1.0f, 1e-6f);
    EXPECT_NEAR(std::abs(glm::dot(weaponParent->LocalRotation(), rest)), 1.0f, 1e-6f);

    // The scale time keeps the burst's peak: one shot now kicks with the scale of 0.3, not 0.1.
    button.Held = true;
    ASSERT_TRUE(StepUntil([this] { return Shots().size() == 4; }));
    button.Held = false;
    StepSeconds(0.04f);
    // Share 0.1 times the kept scale 0.3 times 100 is 3 degrees. If the scale had fallen back with
    // the burst it would be 0.1 times 0.1 times 100, only 1 degree.
    EXPECT_NEAR(cameraParent->LocalEulerAngles().x, 0.1f * 0.3f * 100.0f, 1e-3f);
}

WORLD_TEST_F(Firing, TheFieldOfViewGoesToTheAimOrTheDefaultWithTheRecoilCurve) {
    StartMatch();
    auto* camera = LocalCamera().GetGameObject()->AddComponent<media::Camera>();
    LocalShooter()._recoilCamera = camera;
    DrawWeapon(kRifle);
    struct Case {
        bool changable;
        bool aiming;
        float expected;
    };
    // The default view is 60 and the aimed one 40. The curve's 10 is added only when the weapon
    // allows it and the player is not aiming. Each case expects a different value from the one
    // before, so a view that stopped moving would fail.
    for (const Case& c : {Case{true, false, 60.0f + 10.0f}, Case{true, true, 40.0f}, Case{false, false, 60.0f},
                          Case{false, true, 40.0f}}) {
        WeaponFireSettings settings = FlatSettings();
        settings.IsCameraFOVChangable = c.changable;
        settings.RecoilCameraFOV = AnimationCurve::Constant(0, 1, 10.0f);
        Tuning(kRifle) = settings;
        Loadout().IsAiming = c.aiming;
        // The view moves towards its target over time, so it gets three seconds to settle within
        // the tolerance.
        StepSeconds(3.0f);
        EXPECT_NEAR(camera->FieldOfView(), c.expected, 1e-2f) << c.changable << c.aiming;
    }
}

WORLD_TEST_F(Firing, ARemoteShootersBurstNeverDecays) {
    StartMatch();
    // With these values a decay would start after 0.05 s and remove three bullets in 0.06 s, so
    // two seconds would show it clearly if it applied to remote shooters.
    Tuning(kRifle).EvaluateTimeDecreaseStartTime = AnimationCurve::Constant(0, 1, 0.05f);
    Tuning(kRifle).EvaluateTimeDecreaseMultiplier = AnimationCurve::Constant(0, 1, 50.0f);
    const Remote remote = AddRemoteAvatar(2);
    GiveRemoteWeapon(remote, kRifle);
    remote.Avatar->Init(2, false);  // a fire is replayed once the character is attached
    for (int i = 0; i < 3; ++i) remote.Avatar->ReceiveCall({2, "RPC_PlayerFire", RpcTarget::Others, {}});
    StepSeconds(2.0f);
    EXPECT_EQ(remote.Shooter->BurstCounter(), 3.0f);
}
