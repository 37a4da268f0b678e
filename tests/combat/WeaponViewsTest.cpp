// The local player's first-person views, driven through the loadout, the bus and the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "combat/MuzzleFlashQualiltyApplier.h"
#include "combat/PlayerNetworkSettings.h"
#include "combat/WeaponView.h"
#include "combat/WeaponViewManager.h"
#include "combat/WeaponViewSettings.h"
#include "platform/engine/AnimationCurve.h"
#include "core/EventManager.h"
#include "core/events/EventIlvulnerability.h"
#include "core/events/EventPlayerShoot.h"
#include "match/GameModeBase.h"
#include "platform/media/Camera.h"
#include "platform/media/MeshEffect.h"
#include "platform/media/MeshRenderer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "tests/support/LoadoutWorld.h"

using torvex::test::LoadoutWorld;

namespace {

// Drives the local player's views from outside: the loadout switches weapons, the bus carries
// shots, and stepped frames run clips and their events. The helpers look up the equipped weapon
// afresh on each call.
class Views : public LoadoutWorld {
protected:
    // Returns once the switch has ended, so the view is ready for use. A failed ASSERT leaves only
    // this helper, and the calling test still runs on.
    void Draw(SlotTypes slot) {
        Loadout().SwitchWeaponTo(slot);
        ASSERT_TRUE(StepUntil([this] { return !Loadout().Switching(); }));
    }
    // Follows the equipped weapon, so a test that compares views across a switch must keep its own
    // pointer. Needs a view to be equipped, as the pointer is not checked.
    WeaponView& View() { return *WeaponViewManager::Instance()->EquippedView(); }
    AmmoData& Ammo() { return *Loadout().EquippedWeapon()->AmmoData(); }
    // Announces a shot on the bus without firing the weapon, so no round leaves the clip; the ammo
    // counts in the reload tests depend on that. With local false the event still carries the
    // local player's id and differs only in that flag.
    void Shot(bool local = true) {
        EventManager::Send(EventPlayerShoot::Create(ShootData(kLocalId, PlayerTeam::None, Loadout().EquippedWeapon(), {}, false,
                                                              {}, {{0, 0, 1}}, 100.0f, local, false)));
    }
    // A running total over the whole test, so later checks compare with the sum of the earlier
    // reloads and not with zero.
    size_t EndReloads() { return LocalCalls().CallsOf("RPC_EndPlayerReload").size(); }
    // The clips played on the view (Play calls), oldest first.
    std::vector<std::string> Played() {
        std::vector<std::string> out;
        // The log also holds queued clips and other calls; those are skipped.
        for (const auto& call : View().Animation()->Calls().Entries())
            if (call.value.kind == media::Animation::CallKind::Play) out.push_back(call.value.clip);
        return out;
    }
};

}  // namespace

// The deploy clip is sped up to fill the deploy time: the clip lasts 1 s, so 0.25 s needs speed 4
// and 0.5 s needs speed 2.
WORLD_TEST_F(Views, EachDefinitionHasOneViewDeployedAtTheSpeedOfItsDeployTimeAndDressedWithItsSkin) {
    Levels[kRifle].DeployTime = 0.25f;
    Levels[kPistol].DeployTime = 0.5f;
    StartMatch();
    Draw(SlotTypes::Primary);
    WeaponView* rifle = &View();
    EXPECT_FLOAT_EQ(rifle->Animation()->State("1-deploy")->Speed(), 4.0f);
    EXPECT_EQ(rifle->Animation()->CurrentClip(), "1-idle");  // queued behind the deploy
    // No side yet: the Red hands; the weapon's first material only is the skin's.
    EXPECT_EQ(rifle->ArmRenderer()->SharedMaterials(), (std::vector<std::string>{"1-Factory-red-hands"}));
    EXPECT_EQ(rifle->Renderer()->SharedMaterials(), (std::vector<std::string>{"1-Factory-fp", "1-scope"}));

    // The side is set while the rifle is drawn; the pistol drawn next wears the blue hands.
    PlayerStatManager::Instance()->LocalPlayerStats()->SetPlayerTeamValue(PlayerTeam::BlueTeam);
    Draw(SlotTypes::Secondary);
    EXPECT_FALSE(rifle->GetGameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(View().Animation()->State("3-deploy")->Speed(), 2.0f);
    EXPECT_EQ(View().ArmRenderer()->SharedMaterial(), "3-Factory-blue-hands");

    Draw(SlotTypes::Primary);
    // The same address shows that the view was kept inactive and used again, not made anew.
    EXPECT_EQ(&View(), rifle);
    EXPECT_TRUE(rifle->GetGameObject()->ActiveSelf());
    // Passing true counts inactive children too: three draws of two weapons leave two views.
    EXPECT_EQ(WeaponViewManager::Instance()->GetGameObject()->GetComponentsInChildren<WeaponView>(true).size(), 2u);
    EXPECT_EQ(WeaponViewManager::Instance()->GetMuzzleFlashPosition(), rifle->GetCurrentMuzzleFlashPosition());
}

// The 1 s reload clip plays at 1 / 2.5 = 0.4, and the rounds arrive only when the time is up:
// still 5 at 2.4 s, 30 at 2.6 s.
WORLD_TEST_F(Views, ARifleRefillsAfterItsReloadTimeButNotWhenASwitchComesFirst) {
    Levels[kRifle].ReloadTime = 2.5f;
    StartMatch();
    Draw(SlotTypes::Primary);
    Ammo().SetCurrentAmmoInClip(5);
    WeaponViewManager::Instance()->StartReload();
    EXPECT_FLOAT_EQ(View().Animation()->State("1-reload")->Speed(), 0.4f);
    StepSeconds(2.4f);
    EXPECT_EQ(Ammo().CurrentAmmoInClip(), 5);
    EXPECT_TRUE(Loadout().Reloading);
    StepSeconds(0.2f);
    EXPECT_EQ(Ammo().CurrentAmmoInClip(), 30);
    EXPECT_FALSE(Loadout().Reloading);
    EXPECT_EQ(EndReloads(), 1u);

    // A switch stops the reload, also one to the weapon already drawn.
    for (const SlotTypes slot : {SlotTypes::Secondary, SlotTypes::Primary}) {
        SCOPED_TRACE(static_cast<int>(slot));
        // Each pass ends with the rifle drawn, so the ammo and view taken at the top of the next
        // are the rifle's again.
        Ammo().SetCurrentAmmoInClip(5);
        WeaponViewManager::Instance()->StartReload();
        WeaponView* rifle = &View();
        StepSeconds(1.0f);
        Draw(slot);
        EXPECT_FALSE(Loadout().Reloading);
        EXPECT_FALSE(rifle->Reloading());
        // Only 1.5 s of the reload were left, so a refill that survived the switch would have
        // happened by now.
        StepSeconds(3.0f);
        Draw(SlotTypes::Primary);
        EXPECT_EQ(Ammo().CurrentAmmoInClip(), 5);
        EXPECT_EQ(EndReloads(), 1u);
    }
}

WORLD_TEST_F(Views, AShotgunLoadsOneShellPerQueuedClipUntilFullAShotOrTheSpareRoundsRunOut) {
    Levels[kShotgun].AmmoPerClip = 7;
    Levels[kShotgun].ReloadTime = 0.5f;  // the 0.5 s shell clip at speed 1; its shell at 0.2 s
    // Puts the shotgun in the primary slot; the loadout is chosen before StartMatch so that the
    // player starts with it.
    Defaults = std::make_shared<DefaultInventory>();
    Defaults->_primary = Definition(kShotgun);
    Defaults->_secondary = Definition(kPistol);
    StartMatch();
    Draw(SlotTypes::Primary);
    const auto shells = [this] { return View().Animation()->CountCalls(media::Animation::CallKind::Queue, "2-shell"); };

    // 2 of 7: five shell clips; each shell is announced; the fifth ends the reload.
    Ammo().SetCurrentAmmoInClip(2);
    WeaponViewManager::Instance()->StartReload();
    // All clips are queued at once, one for each free place: 7 - 2 = 5.
    EXPECT_EQ(shells(), 5);
    // The start clip takes 0.3 s and a shell goes in 0.2 s into its 0.5 s clip, so shells land at
    // 0.5, 1.0, 1.5, 2.0 and 2.5 s. At 0.55 s there is one.
    StepSeconds(0.3f + 0.2f + 0.05f);  // the start clip, then the first shell
    EXPECT_EQ(Ammo().CurrentAmmoInClip(), 3);
    EXPECT_EQ(EndReloads(), 1u);
    // Now at 2.55 s, just after the fifth shell.
    StepSeconds(2.0f);
    EXPECT_EQ(Ammo().CurrentAmmoInClip(), 7);
    EXPECT_FALSE(Loadout().Reloading);
    EXPECT_EQ(EndReloads(), 5u);

    // A shot stops the reload: no shell after it.
    Ammo().SetCurrentAmmoInClip(2);
    WeaponViewManager::Instance()->StartReload();
    // Lets one shell in, then the shot comes before the second at 1.0 s. The total of
    // announcements rises from 5 to 6.
    StepSeconds(0.55f);
    Shot();
    EXPECT_FALSE(Loadout().Reloading);
    StepSeconds(3.0f);
    EXPECT_EQ(Ammo().CurrentAmmoInClip(), 3);
    EXPECT_EQ(EndReloads(), 6u);

    // Two spare rounds: the later shells add nothing, are still announced, and the flags stay.
    Ammo().SetCurrentAmmoInClip(2);
    // The number of queued clips depends on the free places and not on the spare rounds: five
    // clips run, two add a round (2 + 2 = 4), and the total becomes 6 + 5 = 11. The clip never
    // fills, and that is what would have ended the reload.
    Ammo().SetCurrentlyOwnedAmmo(2);
    WeaponViewManager::Instance()->StartReload();
    StepSeconds(3.0f);
    EXPECT_EQ(Ammo().CurrentAmmoInClip(), 4);
    EXPECT_EQ(EndReloads(), 11u);
    EXPECT_TRUE(Loadout().Reloading);
    EXPECT_TRUE(View().Reloading());
}

WORLD_TEST_F(Views, DualPistolsAlternateTheirFireClipsAndOnlyLocalShotsPlay) {
    Levels[kPistol].FireRate = 0.4f;
    StartMatch();
    Draw(SlotTypes::Secondary);
    Shot();
    // Must neither play nor take a turn. Had it done so, the last three clips would be 3-fire,
    // 3-fire2, 3-fire.
    Shot(false);
    Shot();
    Shot();
    const std::vector<std::string> played = Played();
    // Stops the test before end() - 3 could reach in front of the first element.
    ASSERT_GE(played.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(played.end() - 3, played.end()),
              (std::vector<std::string>{"3-fire2", "3-fire", "3-fire2"}));
    // Without the override the fire clip plays at its own speed.
    EXPECT_FLOAT_EQ(View().Animation()->State("3-fire2")->Speed(), 1.0f);
}

WORLD_TEST_F(Views, AScopeHidesTheViewWhileAimingAndACameraOnlyAimLeavesItInPlace) {
    StartMatch();
    WeaponViewManager* rig = WeaponViewManager::TryInstance();
    auto* main = engine::GameObject::Create("MainCamera")->AddComponent<media::Camera>();
    rig->_mainCamera = main;
    rig->_weaponCamera = engine::GameObject::Create("WeaponCamera")->AddComponent<media::Camera>();
    Draw(SlotTypes::Primary);
    main->SetFieldOfView(40.0f);
    StepFrames(1);
    EXPECT_FLOAT_EQ(rig->_weaponCamera->FieldOfView(), 40.0f);  // the weapon camera follows the zoom
    // Copied before aiming, as the view itself is about to move.
    const glm::vec3 rest = View().GetTransform()->LocalPosition();
    Loadout().IsAiming = true;
    StepFrames(1);
    // Hiding is done by placement: the view is put at a fixed spot with z at -5 and returns to
    // rest when aiming stops.
    EXPECT_EQ(View().GetTransform()->LocalPosition(), glm::vec3(-0.17f, -0.2f, -5.0f));
    Loadout().IsAiming = false;
    StepFrames(1);
    EXPECT_EQ(View().GetTransform()->LocalPosition(), rest);

    Draw(SlotTypes::Secondary);
    Loadout().IsAiming = true;
    StepFrames(1);
    // The pistol shares the rifle's resting position, so the stored value serves for both.
    EXPECT_EQ(View().GetTransform()->LocalPosition(), rest);
}

// Views made from one template share their clips, so an event added by each view piles up on the
// clip. Two views of each weapon are made: the events for the shell and the end of a shot must be
// there once, while the sound cues of the reload appear once per view.
WORLD_TEST_F(Views, ReloadAndReScopeEventsStayOnTheSharedClipWhileSoundCuesComeWithEveryView) {
    StartMatch();
    for (int made = 0; made < 2; ++made) {
        for (const uint8_t id : {kRifle, kShotgun}) {
            // Made straight from the template, without the manager, so that a second view of the
            // same weapon can exist.
            engine::GameObject* root = World().Instantiate(torvex::test::FirstPersonTemplate(id));
            WeaponView* view = root->GetComponent<WeaponView>();
            view->Init(nullptr);
            view->CreateAnimationEvents();
        }
    }
    const auto names = [this](uint8_t id, const char* clip) {
        std::vector<std::string> out;
        for (const auto& e : Templates.Clip(id, clip)->Events()) out.push_back(e.functionName);
        return out;
    };
    EXPECT_EQ(names(kRifle, "fire"), (std::vector<std::string>{"SniperFireEnd"}));
    EXPECT_EQ(names(kShotgun, "shell"), (std::vector<std::string>{"InsertShell"}));
    EXPECT_EQ(names(kRifle, "reload"), (std::vector<std::string>{"PlayClip", "PlayClip"}));
    EXPECT_FLOAT_EQ(Templates.Clip(kRifle, "reload")->Events()[0].time, 0.5f);  // frame 15 at 30 per second
}

WORLD_TEST_F(Views, SpawnProtectionGoesOnAtTheNextSwitchAndComesOffWithTheSkinBack) {
    StartMatch();
    // The look is the mode's avatar settings' prefab.
    auto avatar = std::make_shared<PlayerNetworkSettings>();
    avatar->IlvulEffect = "effects/Shield";
    InGameController::Instance()->CurrentGameMode()->_playerNetworkSettings = avatar;
    // Stands in for the effect prefab: a child whose MeshEffect names the material that is then
    // added to the view's renderers.
    World().GetPrefabs().Register(avatar->IlvulEffect, [](engine::GameObject& root) {
        engine::GameObject::Create("Shimmer", root.GetTransform())->AddComponent<media::MeshEffect>()->SetMaterial("Shield");
    });
    Draw(SlotTypes::Primary);
    // The last argument turns protection on or off. Turning it on waits for the next switch, while
    // turning it off below works at once.
    EventManager::Send(EventIlvulnerability::Create(true, kLocalId, true));
    EXPECT_EQ(View().ArmRenderer()->SharedMaterials().size(), 1u);  // nothing until the next switch
    LocalInventory().BoughtWeapon(kBomb, -1);
    Loadout().SwitchWeaponTo(SlotTypes::Special);  // the bomb: the look, but no skin
    ASSERT_EQ(WeaponViewManager::Instance()->EquippedWeaponData()->ID(), kBomb);
    // The bomb has no skin, so the template's own arms material stays, with the shield material
    // after it.
    EXPECT_EQ(View().ArmRenderer()->SharedMaterials(), (std::vector<std::string>{"arms", "Shield"}));
    EXPECT_EQ(View().Renderer()->SharedMaterials(), (std::vector<std::string>{"21-body", "21-scope", "Shield"}));
    Loadout().SwitchWeaponTo(SlotTypes::Primary);
    // The new skin is put on while the effect is active, and the shield material still comes last.
    EXPECT_EQ(View().ArmRenderer()->SharedMaterials(),
              (std::vector<std::string>{"1-Factory-red-hands", "Shield"}));
    EXPECT_EQ(View().Renderer()->SharedMaterials(), (std::vector<std::string>{"1-Factory-fp", "1-scope", "Shield"}));

    EventManager::Send(EventIlvulnerability::Create(true, kLocalId, false));
    // The effect object is switched off and not destroyed, so it can still be reached through the
    // manager.
    EXPECT_FALSE(WeaponViewManager::Instance()->ArmEffect()->GetGameObject()->ActiveSelf());
    EXPECT_EQ(View().ArmRenderer()->SharedMaterials(), (std::vector<std::string>{"1-Factory-red-hands"}));
    EXPECT_EQ(View().Renderer()->SharedMaterials(), (std::vector<std::string>{"1-Factory-fp", "1-scope"}));
}

WORLD_TEST_F(Views, TheBombPressLastsThePlantingTimeAndIdleRestsItsClips) {
    StartMatch();
    LocalInventory().BoughtWeapon(kBomb, -1);
    Draw(SlotTypes::Special);
    media::Animation& clips = *View().Animation();
    // Both clips are stretched to end together after 4 s: the 0.2 s fire clip runs at 0.05 and the
    // 1 s pressing clip at 0.25.
    WeaponViewManager::Instance()->PlayBombPlant(4.0f);
    EXPECT_FLOAT_EQ(clips.State("21-fire")->Speed(), 0.2f / 4.0f);
    EXPECT_FLOAT_EQ(clips.State("21-pressing")->Speed(), 1.0f / 4.0f);
    EXPECT_FLOAT_EQ(clips.State("21-pressing")->Weight(), 1.0f);
    StepSeconds(1.0f);
    // After 1 s the slowed fire clip has moved only 0.05 s; at its own speed it would have ended
    // long before.
    EXPECT_TRUE(clips.IsPlaying("21-fire"));
    WeaponViewManager::Instance()->StopBombPlant();
    EXPECT_EQ(clips.CurrentClip(), "21-idle");
    // Stopping also resets the layered clips: pressing is rewound, unpressed gets full weight and
    // the fire clip's speed is 0, so nothing of the broken-off press remains.
    EXPECT_FLOAT_EQ(clips.State("21-pressing")->Time(), 0.0f);
    EXPECT_FLOAT_EQ(clips.State("21-unpressed")->Weight(), 1.0f);
    EXPECT_FLOAT_EQ(clips.State("21-fire")->Speed(), 0.0f);
}

WORLD_TEST_F(Views, TheEndOfAScopedShotReopensTheScopeOnlyWithARoundLeftAndTheScopeClosedBySelf) {
    StartMatch();
    Draw(SlotTypes::Primary);
    struct Case {
        int32_t rounds;
        bool autoClosed;
        bool reopened;
    };
    // Of the three rows only the first meets both conditions; each of the others lacks one, so
    // neither condition is enough alone.
    for (const Case& c : {Case{5, true, true}, Case{0, true, false}, Case{5, false, false}}) {
        // Needed on each pass, since the first row leaves the player aiming.
        Loadout().IsAiming = false;
        Loadout().SetIsScopeAutoClosed(c.autoClosed);
        Ammo().SetCurrentAmmoInClip(c.rounds);
        Shot();
        StepSeconds(0.15f);
        EXPECT_FALSE(Loadout().IsAiming);  // the fire clip lasts 0.2 s
        StepSeconds(0.1f);
        EXPECT_EQ(Loadout().IsAiming, c.reopened) << c.rounds << c.autoClosed;
        if (c.reopened) {
            // Reopening uses up the auto-closed mark, so the next shot does not reopen the scope
            // because of an old one.
            EXPECT_FALSE(Loadout().IsScopeAutoClosed());
        }
    }
}

WORLD_TEST_F(Views, IdleTimersOvershootByAStepAndAStillBodyInTheAirLeansNowhere) {
    auto tuned = std::make_shared<WeaponViewSettings>();
    tuned->IdlePositionLoopCountPerSecond = 30.0f;  // 0.6 of the timer per 0.02 s step
    // Vertical speed is multiplied by 0, so the later fall at -5 adds nothing and the offset
    // returns to 0.
    tuned->MovementBobbingMultiplierVelocity = {1, 0, 1};
    tuned->MovementBobbingMultiplierLimit = {0.5f, 0, 0.5f};
    tuned->MovementBobbingLerpSpeed = 100.0f;  // at once
    StartMatch();
    WeaponViewManager* rig = WeaponViewManager::TryInstance();
    rig->_defaultViewSettings = tuned;
    engine::GameObject* velocity = engine::GameObject::Create("Velocity", rig->GetTransform());
    rig->_positionBobbingVelocity = velocity->GetTransform();
    WeaponViewManager::MovementSample movement{true, true, {3, 0, 0}};
    // Captured by reference, so each assignment to movement below is what the rig sees in the next
    // frame.
    rig->_movement = [&movement] { return movement; };
    StepFrames(1, 0.02f);
    // The offset goes against the movement: 3 times 1 is cut to the limit 0.5 and becomes -0.5.
    EXPECT_NEAR(velocity->GetTransform()->LocalPosition().x, -0.5f, 1e-5f);  // the offset is bounded
    movement = {false, false, {0, -5, 0}};  // falling straight down
    StepFrames(1, 0.02f);
    EXPECT_NEAR(velocity->GetTransform()->LocalPosition().x, 0.0f, 1e-5f);

    // Idle: the position timer runs down first, turns at once, and passes 10 by less than a step.
    movement = {false, true, {0, 0, 0}};
    float highest = 0.0f;
    engine::GameObject* idle = engine::GameObject::Create("Idle", rig->GetTransform());
    rig->_positionBobbing = idle->GetTransform();
    // A straight line through equal times and values, so the position shows the timer directly: x
    // is a tenth of it. The line runs on to 2, so a timer of 10.6 shows as 1.06 and is not held at
    // 1.
    tuned->IdleBobbingCurveX = engine::AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 2.0f);
    tuned->IdlePositionLerpSpeed = 1000.0f;
    // 40 steps of 0.6 move the timer by 24, more than a full run down from 10 to 0 and back up.
    for (int i = 0; i < 40; ++i) {
        StepFrames(1, 0.02f);
        highest = std::max(highest, idle->GetTransform()->LocalPosition().x * 10.0f);
    }
    EXPECT_GT(highest, 10.0f);
    // The timer turns only after it has passed 10, so it may exceed it, but by less than one step.
    EXPECT_LT(highest, 10.0f + 0.6f + 1e-4f);
}

WORLD_TEST_F(Views, EachFlashEjectsAShellFromTheNextSystemAndSkipsAnInactiveOneWithoutMovingOn) {
    StartMatch();
    Draw(SlotTypes::Primary);
    std::vector<media::ParticleSystem*> systems;
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* o = engine::GameObject::Create("Shells", View().GetTransform());
        systems.push_back(o->AddComponent<media::ParticleSystem>());
        View()._shellSystems.emplace_back(systems.back());
    }
    // The three flashes go to systems 0, 1 and 0, which leaves system 1 next in turn.
    View().ShowMuzzleFlash();
    View().ShowMuzzleFlash();
    View().ShowMuzzleFlash();
    EXPECT_EQ(systems[0]->EmittedCount(), 2);
    EXPECT_EQ(systems[1]->EmittedCount(), 1);
    systems[1]->GetGameObject()->SetActive(false);
    // Both flashes meet the inactive system 1. Nothing is emitted, system 0 does not step in, and
    // the turn stays at 1.
    View().ShowMuzzleFlash();
    View().ShowMuzzleFlash();
    EXPECT_EQ(systems[1]->EmittedCount(), 1);
    EXPECT_EQ(systems[0]->EmittedCount(), 2);
    EXPECT_EQ(View().NextShellSystem(), 1u);
}

WORLD_TEST_F(Views, AViewKeepsItsTemplatesPlacementUnderATurnedRig) {
    StartMatch();
    WeaponViewManager* rig = WeaponViewManager::Instance();
    // The rig is moved and turned before the view is made. A view that kept its world placement
    // when attached would show a local offset and rotation below.
    rig->GetTransform()->SetPosition({3.0f, 1.0f, -2.0f});
    rig->GetTransform()->SetRotation(engine::Transform::FromEuler({0.0f, 90.0f, 0.0f}));
    Draw(SlotTypes::Primary);
    EXPECT_EQ(View().GetTransform()->Parent(), rig->GetTransform());
    EXPECT_NEAR(glm::length(View().GetTransform()->LocalPosition()), 0.0f, 1e-5f);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(View().GetTransform()->LocalRotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);
}

WORLD_TEST_F(Views, TheInstanceIsTheManagerThatLastInitialisedWasEnabledOrHandledASwitch) {
    StartMatch();
    WeaponViewManager* first = WeaponViewManager::Instance();
    // Adding the component is enough to make it the instance, before any frame runs. The Ref tests
    // false once its object is destroyed, which the check after the next frame uses.
    engine::Ref<WeaponViewManager> second = engine::GameObject::Create("OtherViews")->AddComponent<WeaponViewManager>();
    EXPECT_EQ(WeaponViewManager::Instance(), second.Get());
    StepFrames(1);
    ASSERT_TRUE(second) << "a second manager stays";
    EXPECT_EQ(WeaponViewManager::Instance(), second.Get());
    first->SetEnabled(false);
    first->SetEnabled(true);
    EXPECT_EQ(WeaponViewManager::Instance(), first);
    // With the first manager disabled, only the second handles the switch and thereby becomes the
    // instance again.
    first->SetEnabled(false);
    Loadout().SwitchWeaponTo(SlotTypes::Secondary);
    EXPECT_EQ(WeaponViewManager::Instance(), second.Get());
}

// The checks fall 0.03 and 0.06 s after the second shot. The first finds the flash lit although
// 0.06 s have passed since the first shot, the second finds it out.
WORLD_TEST_F(Views, AShotsMuzzleFlashGoesOutAfterItsTimeAndEachShotLightsItAfresh) {
    StartMatch();
    Draw(SlotTypes::Primary);
    const media::Renderer& flash = *View()._muzzleFlash->_flashRenderer;
    EXPECT_FALSE(flash.Enabled());
    Shot();
    EXPECT_TRUE(flash.Enabled());
    StepSeconds(0.03f);
    Shot();
    StepSeconds(0.03f);
    EXPECT_TRUE(flash.Enabled()) << "the second shot restarted the flash";
    StepSeconds(0.03f);
    EXPECT_FALSE(flash.Enabled());
}
