/*
 * Drives the local player's loadout through a simulated match and checks weapon switching, the
 * swipe between slots, automatic reloading, buying, and what is drawn after a spawn. Tests that
 * change weapon numbers or the mode do so before StartMatch, then act through Loadout(), the
 * inventory or messages sent with EventManager. Results are read in three places: the loadout's
 * own state, recorders listening on the message bus, and the recorded room calls. A recorder holds
 * only what was sent after it was built, so the order of setup, recorder and action matters. Time
 * moves only when a test steps the world.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "combat/LocalInventoryManager.h"
#include "core/EventManager.h"
#include "core/events/EventAimChange.h"
#include "core/events/EventPlayerSpawn.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "core/events/EventStopWeaponSwitch.h"
#include "core/events/EventTryReload.h"
#include "core/events/EventWeaponBought.h"
#include "platform/engine/Time.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/LoadoutWorld.h"

using PlayerService::Data::PlayerWeaponData;
using torvex::test::BusRecorder;

namespace {

// Adds timing helpers to the loadout world. State that changes inside a call is checked straight
// after it, while waits are measured in game time between two reads of the clock.
class LocalLoadout : public torvex::test::LoadoutWorld {
protected:
    // Game time of each message of the type from now on.
    template <class T>
    struct Times : BusRecorder<T, float> {
        // The message content is ignored; the clock is read while the message is being delivered,
        // so the list holds sending times and its size is the number of messages.
        Times() : BusRecorder<T, float>([](const T&) { return engine::Time::time(); }) {}
    };

    // Steps until the loadout is no longer switching; the time it stopped.
    float FinishSwitch() {
        // A fatal ASSERT needs a void function, so this uses EXPECT. If the switch never ends, the
        // test is marked failed but goes on with the time at which stepping gave up.
        EXPECT_TRUE(StepUntil([this] { return !Loadout().Switching(); }));
        return engine::Time::time();
    }

    // Gives 0 when nothing is equipped, so a comparison with a weapon's id fails cleanly instead
    // of reading through a null pointer.
    uint8_t EquippedId() { return Loadout().EquippedWeapon() ? Loadout().EquippedWeapon()->WeaponId() : 0; }
};

}  // namespace

WORLD_TEST_F(LocalLoadout, ASwitchBlocksFiringForTheDeployTimeAndTellsTheViewsAndTheRoom) {
    Levels[kPistol].DeployTime = 0.4f;
    StartMatch();
    FinishSwitch();
    // Recorders are built after the first switch has finished, so the draw at the start of the
    // match is not counted.
    BusRecorder<EventStartWeaponSwitch, uint8_t> starts(
        [](const EventStartWeaponSwitch& m) { return m.PlayerWeaponData()->WeaponId(); });
    BusRecorder<EventAimChange, bool> aims([](const EventAimChange& m) { return m.AimOn(); });
    Times<EventStopWeaponSwitch> stops;
    // Set by hand so that the switch has an aim to end; otherwise the false seen below would prove
    // nothing.
    Loadout().IsAiming = true;

    const float start = engine::Time::time();
    Loadout().SwitchWeaponTo(SlotTypes::Secondary);
    // No frame has been stepped since the call, so the messages, the crosshair, the blocked firing
    // and the room call all have to happen inside SwitchWeaponTo itself.
    EXPECT_EQ(starts.Seen(), std::vector<uint8_t>{kPistol});
    EXPECT_EQ(aims.Seen(), std::vector<bool>{false});
    EXPECT_FALSE(Loadout().IsAiming);
    EXPECT_TRUE(Crosshair().IsActive());
    EXPECT_FALSE(Loadout().CanFire());
    EXPECT_FALSE(Loadout().CanReload());
    const auto changes = LocalCalls().CallsOf("RPC_ChangeWeapon");
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(std::get<uint8_t>(changes.back().Arguments.at(0)), kPistol);
    EXPECT_EQ(changes.back().Target, RpcTarget::Others);
    EXPECT_EQ(LocalAvatar().LastWeaponID(), kPistol);

    const float end = FinishSwitch();
    ASSERT_EQ(stops.Seen().size(), 1u);
    // The wait may not be shorter than the deploy time, apart from float rounding, and may overrun
    // it by less than two frames because its end is only noticed on a step.
    EXPECT_GE(end - start, 0.4f - 1e-4f);
    EXPECT_LT(end - start, 0.4f + 2 * torvex::test::kFrame);
    EXPECT_TRUE(Loadout().CanFire());

    // A second switch during the wait restarts it for the new weapon; the bomb hides the crosshair.
    LocalInventory().BoughtWeapon(kBomb, -1);
    StepSeconds(0.3f);
    const float second = engine::Time::time();
    // Both switches happen at the same game time, with the pistol's wait still open when the bomb
    // is asked for. One stop message, no earlier than the bomb's deploy time, shows that the
    // pistol's wait did not finish on its own.
    Loadout().SwitchWeaponTo(SlotTypes::Secondary);
    EXPECT_TRUE(Crosshair().IsActive());
    Loadout().SwitchWeaponTo(SlotTypes::Special);
    EXPECT_FALSE(Crosshair().IsActive());
    stops.Clear();
    const float secondEnd = FinishSwitch();
    EXPECT_EQ(stops.Seen().size(), 1u);
    EXPECT_GE(secondEnd - second, Levels[kBomb].DeployTime - 1e-4f);
}

WORLD_TEST_F(LocalLoadout, SwitchingToASlotThatIsNotCarriedTakesTheLastCarriedOne) {
    StartMatch();
    // The knife is drawn first so that the rifle seen after the failed request for Special must
    // come from the fallback, not from a weapon that simply stayed in hand.
    Loadout().SwitchWeaponTo(SlotTypes::Melee);
    EXPECT_EQ(EquippedId(), kKnife);
    Loadout().SwitchWeaponTo(SlotTypes::Special);
    EXPECT_EQ(EquippedId(), kRifle);
    // The same slot again is a full switch too.
    BusRecorder<EventStartWeaponSwitch, uint8_t> starts(
        [](const EventStartWeaponSwitch& m) { return m.PlayerWeaponData()->WeaponId(); });
    // The rifle is already drawn by the fallback, yet asking for its slot by name still sends a
    // start message.
    Loadout().SwitchWeaponTo(SlotTypes::Primary);
    EXPECT_EQ(starts.Seen(), std::vector<uint8_t>{kRifle});
}

WORLD_TEST_F(LocalLoadout, TheSwipeWrapsAroundAndSkipsSlotsWithoutAWeapon) {
    StartMatch();
    struct Case {
        SlotTypes from;
        WeaponSwitch direction;
        SlotTypes to;
    };
    // With all three slots filled, Next runs Primary, Melee, Secondary. No frame is stepped
    // between the two calls in the loop, so a swipe also works while the switch before it has had
    // no time to finish.
    for (const Case& c : {Case{SlotTypes::Primary, WeaponSwitch::Next, SlotTypes::Melee},
                          Case{SlotTypes::Melee, WeaponSwitch::Previous, SlotTypes::Primary},
                          Case{SlotTypes::Melee, WeaponSwitch::Next, SlotTypes::Secondary}}) {
        Loadout().SwitchWeaponTo(c.from);
        Loadout().SwitchWeaponTo(c.direction);
        EXPECT_EQ(Loadout().EquippedSlot(), c.to) << int(c.from) << " " << int(c.direction);
    }

    // A listed Melee slot without a weapon is stepped over.
    PlayerInventory& inventory = LocalInventory();
    // Only the weapon entry is erased, the slot stays listed. Next from Primary meets the empty
    // Melee and must go one further to Secondary.
    inventory.CarriedWeapons.erase(SlotTypes::Melee);
    Loadout().SwitchWeaponTo(SlotTypes::Primary);
    Loadout().SwitchWeaponTo(WeaponSwitch::Next);
    EXPECT_EQ(Loadout().EquippedSlot(), SlotTypes::Secondary);

    // No listed slot holds a weapon: the search gives up after its extra steps, back where it began.
    inventory.CarriedWeapons.clear();
    BusRecorder<EventStartWeaponSwitch, int> starts([](const EventStartWeaponSwitch&) { return 0; });
    // The value 5 is neither Next nor Previous; it must also leave the index alone and end without
    // a switch.
    for (WeaponSwitch direction : {WeaponSwitch::Next, WeaponSwitch::Previous, static_cast<WeaponSwitch>(5)}) {
        const int32_t before = Loadout().EquippedSlotIndex();
        Loadout().SwitchWeaponTo(direction);
        EXPECT_EQ(Loadout().EquippedSlotIndex(), before);
    }
    // A counter one past the limit shows that the search was ended by failSafe, not by finding a
    // weapon. Without that limit, a ring of empty slots would have no end.
    EXPECT_EQ(Loadout().currentFailSafe, LocalInventoryManager::failSafe + 1);
    EXPECT_TRUE(starts.Seen().empty());

    // A single carried weapon never switches.
    inventory.ClearInventory();
    // Unlike a request by slot name, which redraws the weapon in hand, a swipe with nothing else
    // to go to sends no start message.
    inventory.BoughtWeapon(kPistol, -1);
    starts.Clear();
    Loadout().SwitchWeaponTo(WeaponSwitch::Next);
    EXPECT_TRUE(starts.Seen().empty());
}

WORLD_TEST_F(LocalLoadout, AnEmptiedClipReloadsAfterTheFireIntervalAndTheExtraWait) {
    Levels[kRifle].AmmoPerClip = 2;
    Levels[kRifle].FireRate = 0.25f;
    Levels[kRifle].ReloadTime = 0.5f;
    StartMatch();
    Loadout()._autoReloadWaitTime = 0.3f;
    Loadout().SwitchWeaponTo(SlotTypes::Primary);  // the drawn rifle's view does the reload
    FinishSwitch();
    Times<EventTryReload> tries;
    LocalShooter().CheckFiring();
    // The first shot leaves one of the two rounds. A second of stepping is longer than the 0.55
    // seconds an automatic reload would take to start, so silence here means none was scheduled,
    // and the 0.25 second fire interval is over before the next shot.
    StepSeconds(1.0f);
    EXPECT_TRUE(tries.Seen().empty());

    const float emptied = engine::Time::time();
    LocalShooter().CheckFiring();
    EXPECT_TRUE(Loadout().IsFired);
    EXPECT_EQ(Loadout().EquippedWeapon()->AmmoData()->CurrentAmmoInClip(), 0);
    ASSERT_TRUE(StepUntil([&] { return !tries.Seen().empty(); }));
    // The request is due 0.25 for the fire interval plus 0.3 for the extra wait, so 0.55 seconds
    // after the emptying shot, give or take a frame and a half.
    EXPECT_NEAR(tries.Seen()[0] - emptied, 0.25f + 0.3f, 1.5f * torvex::test::kFrame);
    EXPECT_TRUE(Loadout().Reloading);
    EXPECT_EQ(LocalCalls().CallsOf("RPC_PlayerReload").size(), 1u);

    // The view refills the clip after the reload time and tells the room.
    ASSERT_TRUE(StepUntil([this] { return !Loadout().Reloading; }));
    const AmmoData& ammo = *Loadout().EquippedWeapon()->AmmoData();
    EXPECT_EQ(ammo.CurrentAmmoInClip(), 2);
    // The two rounds put in the clip are taken from the spare ones, so the owned count drops by
    // the same two.
    EXPECT_EQ(ammo.CurrentlyOwnedAmmo(), Levels[kRifle].MaxAmmo - 2);
    EXPECT_EQ(LocalCalls().CallsOf("RPC_EndPlayerReload").size(), 1u);
    EXPECT_EQ(tries.Seen().size(), 1u);
}

WORLD_TEST_F(LocalLoadout, DrawingAnotherWeaponCancelsTheReload) {
    StartMatch();
    Loadout().SwitchWeaponTo(SlotTypes::Primary);
    FinishSwitch();
    // The reference stays on the rifle's ammunition after the pistol is drawn, so the clip of the
    // holstered weapon can still be checked.
    AmmoData& rifle = *Loadout().EquippedWeapon()->AmmoData();
    rifle.SetCurrentAmmoInClip(5);
    WeaponViewManager::Instance()->StartReload();
    ASSERT_TRUE(Loadout().Reloading);
    StepSeconds(0.5f * Levels[kRifle].ReloadTime);
    Loadout().SwitchWeaponTo(SlotTypes::Secondary);
    EXPECT_FALSE(Loadout().Reloading);
    // By now 2.5 reload times have passed since the reload began. A cancelled reload that was
    // still counting would have filled the clip and told the room.
    StepSeconds(2.0f * Levels[kRifle].ReloadTime);
    EXPECT_EQ(rifle.CurrentAmmoInClip(), 5);
    EXPECT_TRUE(LocalCalls().CallsOf("RPC_EndPlayerReload").empty());
    EXPECT_TRUE(Loadout().CanFire());
}

WORLD_TEST_F(LocalLoadout, SwitchingToAnEmptyWeaponReloadsItAfterTheDeployTime) {
    Levels[kPistol].DeployTime = 0.4f;
    StartMatch();
    Loadout()._autoReloadWaitTime = 0.2f;
    FinishSwitch();
    LocalInventory().CarriedWeapons.at(SlotTypes::Secondary)->AmmoData()->SetCurrentAmmoInClip(0);
    Times<EventTryReload> tries;
    const float start = engine::Time::time();
    Loadout().SwitchWeaponTo(SlotTypes::Secondary);
    ASSERT_TRUE(StepUntil([&] { return !tries.Seen().empty(); }));
    // Here no shot was fired, so the deploy time takes the place of the fire interval: 0.4 plus
    // 0.2 gives 0.6 seconds after the switch.
    EXPECT_NEAR(tries.Seen()[0] - start, 0.4f + 0.2f, 1.5f * torvex::test::kFrame);

    // An unlimited weapon never reloads, however its clip reads.
    Loadout().SwitchWeaponTo(SlotTypes::Melee);
    FinishSwitch();
    Loadout().EquippedWeapon()->AmmoData()->SetCurrentAmmoInClip(0);
    // Drops the pistol's request, so that anything recorded from here on would belong to the
    // knife.
    tries.Clear();
    Loadout().TryDeductAmmo();
    StepSeconds(2.0f);
    EXPECT_TRUE(tries.Seen().empty());
    EXPECT_TRUE(Loadout().CanFire());
}

WORLD_TEST_F(LocalLoadout, OnlyAShotgunFiresThroughItsReload) {
    StartMatch();
    LocalInventory().BoughtWeapon(kShotgun, -1);
    Loadout().SwitchWeaponTo(SlotTypes::Primary);
    FinishSwitch();
    // One round in the clip and ten spare: ammunition cannot be what blocks firing, so the result
    // depends on the Reloading flag, set by hand.
    Loadout().EquippedWeapon()->AmmoData()->ChangeAmmoSettings(1, 10);
    Loadout().Reloading = true;
    EXPECT_TRUE(Loadout().CanFire());

    LocalInventory().BoughtWeapon(kRifle, -1);
    Loadout().SwitchWeaponTo(SlotTypes::Primary);
    FinishSwitch();
    Loadout().Reloading = true;
    EXPECT_FALSE(Loadout().CanFire());
    Loadout().Reloading = false;
    EXPECT_TRUE(Loadout().CanFire());
    // An empty clip blocks firing on its own, with no reload running.
    Loadout().EquippedWeapon()->AmmoData()->SetCurrentAmmoInClip(0);
    EXPECT_FALSE(Loadout().CanFire());
}

WORLD_TEST_F(LocalLoadout, AReloadNeedsASpareRoundAndRoomInTheClipOfAWeaponThatCountsRounds) {
    StartMatch();
    FinishSwitch();
    struct Case {
        const char* name;
        SlotTypes slot;
        int32_t clip;
        int32_t spare;
        bool reloading;
        bool expected;
    };
    // Rows differ from the first in what should refuse the reload. "Already reloading" has the
    // same 10 and 5 and changes only the flag; "melee" has an empty clip and spare rounds, but its
    // weapon does not count rounds.
    const Case cases[] = {
        {"room in the clip", SlotTypes::Primary, 10, 5, false, true},
        {"full clip", SlotTypes::Primary, 30, 5, false, false},
        {"no spare rounds", SlotTypes::Primary, 10, 0, false, false},
        {"out of ammunition", SlotTypes::Primary, 0, 0, false, false},
        {"already reloading", SlotTypes::Primary, 10, 5, true, false},
        {"melee", SlotTypes::Melee, 0, 5, false, false},
    };
    for (const Case& c : cases) {
        Loadout().SwitchWeaponTo(c.slot);
        // CanReload is false during a switch and a switch ends a reload, so the wait comes first
        // and the flag is set after it.
        FinishSwitch();
        Loadout().EquippedWeapon()->AmmoData()->ChangeAmmoSettings(c.clip, c.spare);
        Loadout().Reloading = c.reloading;
        EXPECT_EQ(Loadout().CanReload(), c.expected) << c.name;
    }
    // Cleared so that the refusal below comes from the empty inventory and not from the last row's
    // flag.
    Loadout().Reloading = false;
    LocalInventory().ClearInventory();
    EXPECT_FALSE(Loadout().CanReload());
    EXPECT_FALSE(Loadout().HasAmmo());
    EXPECT_EQ(Loadout().GetWeaponID(SlotTypes::Primary), -1);
    EXPECT_EQ(Loadout().GetWeaponName(SlotTypes::Primary), "none");
}

WORLD_TEST_F(LocalLoadout, AfterASpawnTheBombOrTheModesMainSlotIsDrawn) {
    struct Case {
        GameModeTypes mode;
        bool bomb;
        bool primaryCarried;
        uint8_t expected;
    };
    for (const Case& c : {Case{GameModeTypes::TDM, false, true, kRifle}, Case{GameModeTypes::DEFUSE, true, true, kBomb},
                          Case{GameModeTypes::TUTORIAL, false, true, kPistol},
                          Case{GameModeTypes::TDM, false, false, kPistol}}) {
        // A fresh world for each row keeps weapons and mode of the row before from deciding what
        // is drawn.
        RestartWorld();
        Mode = c.mode;
        StartMatch();
        if (c.bomb) LocalInventory().BoughtWeapon(kBomb, -1);
        if (!c.primaryCarried) LocalInventory().RemoveSlotAndItem(SlotTypes::Primary);
        Loadout().SwitchWeaponTo(SlotTypes::Melee);
        // A clip of one round makes the refill visible. It is checked in rows where the pistol is
        // not drawn too, so the spawn refills carried weapons, not just the one in hand.
        LocalInventory().CarriedWeapons.at(SlotTypes::Secondary)->AmmoData()->ChangeAmmoSettings(1, 2);

        EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(kLocalId + 1)));
        StepFrames(1);
        EXPECT_EQ(EquippedId(), kKnife) << "another player's spawn changes nothing";

        EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(kLocalId)));
        EXPECT_EQ(EquippedId(), kKnife) << "the switch waits for the end of the frame";
        StepFrames(1);
        EXPECT_EQ(EquippedId(), c.expected) << int(c.mode);
        EXPECT_EQ(LocalInventory().CarriedWeapons.at(SlotTypes::Secondary)->AmmoData()->CurrentAmmoInClip(),
                  Levels[kPistol].AmmoPerClip);
        Defaults.reset();
    }
}

WORLD_TEST_F(LocalLoadout, ABoughtWeaponIsTakenOverAndDrawnOnceTheAvatarExists) {
    StartMatch();
    EventManager::Send(EventWeaponBought::Create(Definition(kShotgun).get()));
    // The weapon counts as equipped at once, inside the send, while its deploy wait is still
    // running.
    EXPECT_EQ(EquippedId(), kShotgun);
    EXPECT_TRUE(Loadout().Switching());
    EXPECT_EQ(LocalInventory().DefaultPrimary()->WeaponId(), kShotgun);

    // A picked-up instance goes into its slot and is drawn.
    const auto picked = PlayerWeaponData::Create(kRifle, 3, 6, 1, 0, nullptr);
    Loadout().Pickup(picked);
    // Compares pointers: the picked-up instance itself is carried, with its own ammunition, not a
    // new one of the same kind.
    EXPECT_EQ(Loadout().EquippedWeapon(), picked);

    // Without the avatar the weapon is bought but no switch starts.
    engine::DestroyImmediate(LocalAvatar().GetGameObject());
    EXPECT_FALSE(Loadout().CanEquip());
    BusRecorder<EventStartWeaponSwitch, int> starts([](const EventStartWeaponSwitch&) { return 0; });
    // Counted beforehand, so that room calls from earlier purchases do not disturb the check for
    // exactly one more.
    const size_t announced = RoomCalls().CallsOf("RPC_BoughtWeapon").size();
    EventManager::Send(EventWeaponBought::Create(Definition(kPistol).get()));
    EXPECT_EQ(RoomCalls().CallsOf("RPC_BoughtWeapon").size(), announced + 1);
    EXPECT_TRUE(starts.Seen().empty());
}
