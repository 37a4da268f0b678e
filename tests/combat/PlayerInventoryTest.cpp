/*
 * These tests drive a PlayerInventory through purchases, resets, reloads, pickups and drops, and
 * check which slots and weapon instances it ends up with. StartMatch gives the local player the
 * mode's defaults and so leaves three purchase announcements in the room's call log before a
 * test's own steps begin. Records of other players are filled either by feeding an
 * RPC_BoughtWeapon call to GameNetworkManager, which checks it first, or by calling the inventory
 * directly. Settings that shape the match, such as OnSale, are changed before StartMatch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "backend/PlayerInventoryHelper.h"
#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "combat/PlayerInventory.h"
#include "core/GameSettings.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "core/events/EventWeaponAmmoChange.h"
#include "match/DroppedWeapon.h"
#include "platform/engine/GameObject.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/LoadoutWorld.h"

using PlayerService::Data::PlayerWeaponData;
using PlayerService::Helper::PlayerInventoryHelper;
using torvex::test::BusRecorder;

namespace {

class Inventory : public torvex::test::LoadoutWorld {};

// Walks CarriedSlots rather than the weapon map, so the ids come out in carrying order and a
// comparison checks order as well as content. A slot that is listed but has no weapon yields 0
// instead of being skipped, which keeps positions aligned with CarriedSlots.
std::vector<uint8_t> WeaponIds(PlayerInventory& inventory) {
    std::vector<uint8_t> ids;
    for (SlotTypes slot : inventory.CarriedSlots) {
        const auto it = inventory.CarriedWeapons.find(slot);
        ids.push_back(it == inventory.CarriedWeapons.end() || !it->second ? 0 : it->second->WeaponId());
    }
    return ids;
}

}  // namespace

WORLD_TEST_F(Inventory, ALocalInventoryBuysTheModeDefaultsAndAnnouncesEachInstance) {
    StartMatch();
    PlayerInventory& inventory = LocalInventory();
    EXPECT_EQ(inventory.CarriedSlots, (std::vector{SlotTypes::Melee, SlotTypes::Secondary, SlotTypes::Primary}));
    EXPECT_EQ(WeaponIds(inventory), (std::vector<uint8_t>{kKnife, kPistol, kRifle}));
    EXPECT_EQ(inventory.EquippedSlot(), SlotTypes::Primary);

    // Each purchase is announced with the instance now in the slot, which every client can find
    // again under the same unique id.
    const auto bought = RoomCalls().CallsOf("RPC_BoughtWeapon");
    ASSERT_EQ(bought.size(), 3u);
    for (const PlayerNetworkCall& call : bought) {
        EXPECT_EQ(call.Target, RpcTarget::Others);
        const uint8_t weaponId = std::get<uint8_t>(call.Arguments.at(0));
        const int32_t instanceId = std::get<int32_t>(call.Arguments.at(1));
        // The slot is derived from the announced weapon id, and at() throws if nothing is carried
        // there, so an announcement without a matching purchase cannot pass unnoticed.
        const auto& inSlot = inventory.CarriedWeapons.at(Definition(weaponId)->SlotType());
        EXPECT_EQ(inSlot->InstanceId(), instanceId);
        EXPECT_NE(inSlot->InstanceId(), 0);
        // Compares shared pointers, so the lookup has to return the very object in the slot; an
        // equal copy would fail.
        EXPECT_EQ(PlayerWeaponData::Find(PlayerInventoryHelper::CalculateUniqueId(kLocalId, inSlot->InstanceId(),
                                                                                  weaponId)),
                  inSlot);
    }
    EXPECT_EQ(inventory.DefaultPrimary()->WeaponId(), kRifle);
}

WORLD_TEST_F(Inventory, AnAnnouncedPurchaseMakesTheSameInstanceOnTheBuyersRecordHere) {
    StartMatch();
    const Remote remote = AddRemoteAvatar(4);
    GameNetworkManager::Instance().ReceiveCall({4, "RPC_BoughtWeapon", RpcTarget::Others, {kShotgun, int32_t{6}}});
    PlayerInventory& inventory = remote.Stats->Inventory();
    // Nothing was equipped on this record before, so the announced purchase has to equip the
    // weapon as well as store it.
    const auto shotgun = inventory.EquippedWeapon();
    ASSERT_NE(shotgun, nullptr);
    EXPECT_EQ(shotgun->WeaponId(), kShotgun);
    EXPECT_EQ(shotgun->InstanceId(), 6);
    EXPECT_EQ(PlayerWeaponData::Find(PlayerInventoryHelper::CalculateUniqueId(4, 6, kShotgun)), shotgun);
    EXPECT_EQ(shotgun->AmmoData()->CurrentAmmoInClip(), Levels[kShotgun].AmmoPerClip);
    // A remote record is never re-announced, nor does it buy defaults.
    EXPECT_EQ(RoomCalls().CallsOf("RPC_BoughtWeapon").size(), 3u);

    // Malformed and unknown calls are dropped with a log, and change nothing.
    GameNetworkManager::Instance().ReceiveCall({4, "RPC_BoughtWeapon", RpcTarget::Others, {int32_t{2}}});
    GameNetworkManager::Instance().ReceiveCall({4, "RPC_Nonsense", RpcTarget::Others, {}});
    // Player 77 has no record here. The call itself is well formed, so only the unknown sender can
    // be the reason for dropping it.
    GameNetworkManager::Instance().ReceiveCall({77, "RPC_BoughtWeapon", RpcTarget::Others, {kRifle, int32_t{1}}});
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "RPC_BoughtWeapon from player 4"));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "RPC_Nonsense"));
    EXPECT_EQ(PlayerStatManager::Instance()->TryFind(77), nullptr);
    // Just the shotgun's slot is listed: the three bad calls added nothing, not even the rifle
    // sent by player 77.
    EXPECT_EQ(inventory.CarriedSlots, std::vector{SlotTypes::Primary});
}

WORLD_TEST_F(Inventory, AnAnnouncedWeaponTheModeNeverHandedOutIsDropped) {
    StartMatch();
    const Remote remote = AddRemoteAvatar(4);
    PlayerInventory& inventory = remote.Stats->Inventory();
    const auto receive = [](uint8_t weapon, int32_t instance) {
        GameNetworkManager::Instance().ReceiveCall({4, "RPC_BoughtWeapon", RpcTarget::Others, {weapon, instance}});
    };
    // Counted before the bad calls so the later comparison shows whether handling them made this
    // client announce a purchase of its own.
    const size_t announced = RoomCalls().CallsOf("RPC_BoughtWeapon").size();
    struct Case {
        uint8_t weapon;
        int32_t instance;
        const char* why;
    };
    // The bomb comes with a usable instance number and fails because player 4 is not its carrier.
    // The shotgun is acceptable as a weapon and fails on the instance alone: -1 is what local
    // purchases pass to request a new instance, and 40000 lies above the accepted range.
    for (const Case& c : {Case{kBomb, 5, "not carried by the sender"}, Case{kShotgun, -1, "out of range"},
                          Case{kShotgun, 40000, "out of range"}}) {
        receive(c.weapon, c.instance);
        EXPECT_TRUE(Logs().Contains(engine::LogType::Error, c.why)) << int(c.weapon) << " " << c.instance;
    }
    EXPECT_TRUE(inventory.CarriedSlots.empty());
    // Asking for an instance of our own would have made this client announce one.
    EXPECT_EQ(RoomCalls().CallsOf("RPC_BoughtWeapon").size(), announced);

    // The default knife is handed out though not on sale; the bomb to its carrier.
    receive(kKnife, 2);
    GameSettings::SetC4_Owner(4);
    // Player 4 has to be made the carrier first; the same weapon from the same sender was refused
    // in the loop above.
    receive(kBomb, 3);
    // The knife arrived first, yet Special leads, because adding the bomb sorts the slots.
    EXPECT_EQ(inventory.CarriedSlots, (std::vector{SlotTypes::Special, SlotTypes::Melee}));
}

WORLD_TEST_F(Inventory, AWeaponNeitherOnSaleNorInTheDefaultsIsDropped) {
    // Set before StartMatch. The shotgun is now missing from the shop and was never among the
    // defaults of knife, pistol and rifle, so neither rule can admit it.
    OnSale = {kRifle};
    StartMatch();
    const Remote remote = AddRemoteAvatar(4);
    GameNetworkManager::Instance().ReceiveCall({4, "RPC_BoughtWeapon", RpcTarget::Others, {kShotgun, int32_t{2}}});
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "weapon 2 is neither on sale nor in the default loadout"));
    EXPECT_TRUE(remote.Stats->Inventory().CarriedSlots.empty());
}

WORLD_TEST_F(Inventory, TheBombSortsTheSlotsOnceAndTheLocalPlayerSwitchesToItBeforeItsCountersAreRenewed) {
    StartMatch();
    PlayerInventory& inventory = LocalInventory();
    // Holds the address of the ammo counters as they are while the switch event is being
    // delivered. Reading them after BoughtWeapon returns would only show the renewed ones, and the
    // order of switch and renewal could not be told.
    const AmmoData* switchedAmmo = nullptr;
    BusRecorder<EventStartWeaponSwitch, std::shared_ptr<PlayerWeaponData>> switches(
        [&switchedAmmo](const EventStartWeaponSwitch& m) {
            switchedAmmo = m.PlayerWeaponData()->AmmoData().get();
            return m.PlayerWeaponData();
        });
    inventory.BoughtWeapon(kBomb, -1);
    EXPECT_EQ(inventory.CarriedSlots,
              (std::vector{SlotTypes::Special, SlotTypes::Melee, SlotTypes::Secondary, SlotTypes::Primary}));
    ASSERT_EQ(switches.Seen().size(), 1u);
    const auto bomb = switches.Seen()[0];
    EXPECT_EQ(bomb->WeaponId(), kBomb);
    EXPECT_NE(switchedAmmo, nullptr);
    // A different object after the purchase proves that the counters were replaced after the
    // switch. Had they been renewed first, both addresses would be equal.
    EXPECT_NE(bomb->AmmoData().get(), switchedAmmo);
    EXPECT_EQ(Loadout().EquippedWeapon(), bomb);

    // A slot after the bomb is appended, not sorted in.
    inventory.RemoveSlotAndItem(SlotTypes::Melee);
    inventory.RemoveSlotAndItem(SlotTypes::Melee);  // not carried: nothing
    // With Melee removed the order is Special, Secondary, Primary. The knife lands behind Primary
    // although the earlier sort had put Melee second.
    inventory.BoughtWeapon(kKnife, -1);
    EXPECT_EQ(inventory.CarriedSlots,
              (std::vector{SlotTypes::Special, SlotTypes::Secondary, SlotTypes::Primary, SlotTypes::Melee}));

    // The bomb bought on another player's record switches nothing here.
    const Remote remote = AddRemoteAvatar(3);
    switches.Clear();
    // The recorder was cleared just before, as it still held the local player's switch; an event
    // seen now could only come from this purchase.
    remote.Stats->Inventory().BoughtWeapon(kBomb, 1);
    EXPECT_TRUE(switches.Seen().empty());
    EXPECT_EQ(remote.Stats->Inventory().EquippedSlot(), SlotTypes::Special);
}

WORLD_TEST_F(Inventory, TheEquippedSlotIsClampedIntoTheCarriedSlots) {
    StartMatch();
    PlayerInventory& inventory = LocalInventory();
    // Three slots are carried, so the valid indexes are 0 to 2. Reading the slot pulls 7 down to 2
    // and also stores the corrected index.
    inventory.EquippedSlotIndex = 7;
    EXPECT_EQ(inventory.EquippedSlot(), SlotTypes::Primary);
    EXPECT_EQ(inventory.EquippedSlotIndex, 2);

    inventory.SetEquippedSlot(SlotTypes::Special);  // not carried
    // Check the index before calling EquippedSlot(), because that call overwrites it: the -1
    // stored for a slot that is not carried becomes 0, the Melee slot.
    EXPECT_EQ(inventory.EquippedSlotIndex, -1);
    EXPECT_EQ(inventory.EquippedSlot(), SlotTypes::Melee);
    EXPECT_EQ(inventory.EquippedSlotIndex, 0);

    // Clearing leaves Melee listed without a weapon behind it. Code that walks CarriedSlots must
    // therefore expect a slot whose weapon is absent.
    inventory.ClearInventory();
    EXPECT_EQ(inventory.EquippedWeapon(), nullptr);
    EXPECT_EQ(inventory.CarriedSlots, std::vector{SlotTypes::Melee});
    EXPECT_FALSE(inventory.HasCarriedWeaponSlot(SlotTypes::Melee));
    EXPECT_EQ(inventory.GetFirstWeaponAvailable(), nullptr);
}

WORLD_TEST_F(Inventory, AfterADeathTheRememberedDefaultsOrTheModesOwnAreBoughtAgain) {
    StartMatch();
    PlayerInventory& inventory = LocalInventory();
    // The shotgun shares the Primary slot with the rifle, so it replaces the rifle and becomes the
    // remembered primary default.
    inventory.BoughtWeapon(kShotgun, -1);
    EXPECT_EQ(inventory.DefaultPrimary()->WeaponId(), kShotgun);

    inventory.ResetInventory(Defaults.get());
    EXPECT_EQ(WeaponIds(inventory), (std::vector<uint8_t>{kKnife, kPistol, kShotgun}));

    // ResetInventory above bought the remembered shotgun again; this call drops that memory and
    // returns to the mode's rifle.
    inventory.ResetToDefault(Defaults.get());
    EXPECT_EQ(WeaponIds(inventory), (std::vector<uint8_t>{kKnife, kPistol, kRifle}));
    EXPECT_EQ(inventory.DefaultPrimary()->WeaponId(), kRifle);

    // Weapons the owner does not own change nothing; a record without backend data holds none.
    inventory.BoughtWeapon(200, -1);
    inventory.SetDefaultWeapon(200);
    inventory.WeaponSwitched(200);
    EXPECT_EQ(WeaponIds(inventory), (std::vector<uint8_t>{kKnife, kPistol, kRifle}));
    PlayerStats* stranger = PlayerStatManager::Instance()->Find(9);
    stranger->Inventory().BoughtWeapon(kRifle, 3);
    stranger->Inventory().ResetInventory(Defaults.get());
    EXPECT_EQ(stranger->Inventory().EquippedWeapon(), nullptr);
}

WORLD_TEST_F(Inventory, EndReloadTakesOneShellForAShotgunAndFillsAnythingElse) {
    StartMatch();
    const Remote remote = AddRemoteAvatar(2);
    PlayerInventory& inventory = remote.Stats->Inventory();
    BusRecorder<EventWeaponAmmoChange, const AmmoData*> changes(
        [](const EventWeaponAmmoChange& m) { return m.CurrentAmmo(); });
    struct Case {
        uint8_t weapon;
        int32_t expectedClip;
        int32_t expectedSpare;
    };
    // Both start at 20 in the clip and 90 spare. The shotgun moves one shell, giving 21 and 89;
    // the rifle moves the 10 rounds missing from its clip of 30, leaving 80.
    for (const Case& c : {Case{kShotgun, 21, 89}, Case{kRifle, 30, 80}}) {
        GiveRemoteWeapon(remote, c.weapon);
        AmmoData& ammo = *inventory.EquippedWeapon()->AmmoData();
        ammo.ChangeAmmoSettings(20, 90);
        inventory.EndReload();
        EXPECT_EQ(ammo.CurrentAmmoInClip(), c.expectedClip) << int(c.weapon);
        EXPECT_EQ(ammo.CurrentlyOwnedAmmo(), c.expectedSpare) << int(c.weapon);
    }
    // Another player's reload is not announced on this client's bus.
    EXPECT_TRUE(changes.Seen().empty());

    inventory.ClearInventory();
    // With no weapon equipped the reload has no counters to change, so it logs an error and
    // returns.
    inventory.EndReload();
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "End reload equipped weapon is null."));
}

WORLD_TEST_F(Inventory, PickingUpTheBombMakesThePickerTheCarrier) {
    StartMatch();
    const Remote remote = AddRemoteAvatar(5);
    auto* dropped = engine::GameObject::Create("Dropped")->AddComponent<DroppedWeapon>();
    // The weapon is created with the local player's id, so the wielder id of 5 checked below can
    // only have been set by the pickup.
    dropped->PlayerWeaponData = PlayerWeaponData::Create(kBomb, 1, kLocalId, 1, 0, nullptr);
    remote.Stats->Inventory().WeaponPickedUp(*dropped);
    EXPECT_EQ(GameSettings::C4_Owner(), 5);
    EXPECT_TRUE(remote.Avatar->BombBackpackActive());
    EXPECT_EQ(dropped->PlayerWeaponData->WielderId(), 5);
    // The picker holds the dropped instance itself, not a new one, so its state travels with it.
    EXPECT_EQ(remote.Stats->Inventory().EquippedWeapon(), dropped->PlayerWeaponData);

    // A dropped weapon goes Primary first, then Secondary.
    PlayerInventory& local = LocalInventory();
    EXPECT_EQ(local.GetFirstWeaponToBeDropped(false, SlotTypes::Melee)->WeaponId(), kRifle);
    local.RemoveSlotAndItem(SlotTypes::Primary);
    EXPECT_EQ(local.GetFirstWeaponToBeDropped(false, SlotTypes::Melee)->WeaponId(), kPistol);
    // With true the named slot alone decides: the knife is returned although a pistol is carried,
    // and a Special slot that is not carried gives null instead of falling back to another weapon.
    EXPECT_EQ(local.GetFirstWeaponToBeDropped(true, SlotTypes::Melee)->WeaponId(), kKnife);
    EXPECT_EQ(local.GetFirstWeaponToBeDropped(true, SlotTypes::Special), nullptr);
}
