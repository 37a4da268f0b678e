/*
 * Exercises the registry of player records and the default loadout that fills the local one. Most
 * tests start a match in a LoadoutWorld, which provides the local record, then reach further
 * records by id through PlayerStatManager and read back the inventory, order or weapons. One test
 * builds a bare manager instead, so that no match has put a record in it. A test that replaces the
 * loadout does so before StartMatch, because the local record is made during that call.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "backend/PlayerWeaponData.h"
#include "combat/WeaponsSettings.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "match/DefaultInventory.h"
#include "match/PlayerStatManager.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/LoadoutWorld.h"

namespace {

class MatchRecords : public torvex::test::LoadoutWorld {};

// Keeps the list's order, so a comparison with the result checks the sorting as well as the
// membership.
std::vector<int32_t> Ids(const std::vector<PlayerStats*>& list) {
    std::vector<int32_t> ids;
    for (const PlayerStats* record : list) ids.push_back(record->PlayerId());
    return ids;
}

}  // namespace

WORLD_TEST_F(MatchRecords, OnlyTheLocalPlayersRecordHasALocalInventoryWithTheModeDefaults) {
    StartMatch();
    PlayerStatManager& stats = *PlayerStatManager::Instance();
    PlayerStats* local = stats.LocalPlayerStats();
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->IsLocal());
    EXPECT_TRUE(local->Inventory().IsLocal());
    EXPECT_EQ(local->Inventory().CarriedSlots.size(), 3u);

    const Remote remote = AddRemoteAvatar(2);
    EXPECT_FALSE(remote.Stats->IsLocal());
    EXPECT_TRUE(remote.Stats->Inventory().CarriedSlots.empty());
    EXPECT_FALSE(remote.Stats->IsDead());
    remote.Stats->Health = 0;
    EXPECT_TRUE(remote.Stats->IsDead());

    // An unknown id gets an empty record; a replaced local record is looked up again.
    PlayerStats* unknown = stats.Find(12);
    EXPECT_EQ(unknown->Name, "");
    // The first lookup registered the record it made, so the second returns the same pointer.
    EXPECT_EQ(stats.Find(12), unknown);
    PlayerStats* replaced = stats.Add(kLocalId, OwningRecord(kLocalId, "local"));
    EXPECT_EQ(stats.LocalPlayerStats(), replaced);
}

WORLD_TEST_F(MatchRecords, TheOrderedListHoldsThePlayersStillInByKillsHighestFirst) {
    StartMatch();
    PlayerStatManager& stats = *PlayerStatManager::Instance();
    struct Entry {
        int32_t id;
        int16_t kills;
        bool enabled;
    };
    for (const Entry& e : {Entry{2, 3, true}, Entry{3, 9, true}, Entry{4, 12, false}, Entry{5, 3, true}}) {
        PlayerStats* record = stats.Find(e.id);
        record->KillCount = e.kills;
        record->Enabled = e.enabled;
    }
    stats.LocalPlayerStats()->KillCount = 5;
    const auto ordered = stats.OrderedPlayerStatsList();
    ASSERT_NE(ordered, nullptr);
    // Kills are 9 for 3, 5 for the local player and 3 each for 2 and 5, whose tie stays in the
    // order they were made. Player 4 has the most, 12, but is disabled and so left out.
    EXPECT_EQ(Ids(*ordered), (std::vector<int32_t>{3, kLocalId, 2, 5}));

    // The registry is bounded; a record past the limit is refused with a log.
    for (int32_t id = 100; id < 100 + static_cast<int32_t>(PlayerStatManager::kMaxRecords); ++id) stats.Find(id);
    // The earlier records already take up places, so the loop runs past the limit before this new
    // id is asked for.
    EXPECT_EQ(stats.Find(999), nullptr);
    EXPECT_NE(stats.Find(3), nullptr);
    EXPECT_EQ(stats.Find(1000), nullptr);
    // Several ids were refused by now, yet the log line appears once.
    EXPECT_EQ(Logs().CountContaining("Player stat list is full"), 1);
}

WORLD_TEST(MatchRecordsEmpty, AnEmptyRegistryHasNoOrderedList) {
    auto* stats = engine::GameObject::Create("Stats")->AddComponent<PlayerStatManager>();
    // The result is null, not an empty list, so callers must test it before use.
    EXPECT_EQ(stats->OrderedPlayerStatsList(), nullptr);
}

WORLD_TEST_F(MatchRecords, ARandomisedSlotDrawsFromItsFamiliesOnEveryRead) {
    DefaultInventory defaults;
    defaults._melee = Definition(kKnife);
    defaults._primary = Definition(kRifle);
    defaults._randomPrimary = true;
    defaults._primaryFamilies = {WeaponTypes::Rifle, WeaponTypes::Shotgun};
    defaults._secondary = Definition(kPistol);
    defaults._randomSecondary = true;
    defaults._secondaryFamilies = {WeaponTypes::Machinegun};  // none in the roster
    std::set<uint8_t> drawn;
    // With two equally likely weapons, 60 draws all giving the same one has a chance of 2 in 2^60.
    for (int i = 0; i < 60; ++i) drawn.insert(defaults.Primary()->ID());
    EXPECT_EQ(drawn, (std::set<uint8_t>{kRifle, kShotgun}));
    // A random slot with no candidate gives null; it does not fall back to the fixed pistol.
    EXPECT_EQ(defaults.Secondary(), nullptr);
    EXPECT_EQ(defaults.Melee()->ID(), kKnife);
}

WORLD_TEST_F(MatchRecords, ADefaultBombBoughtWhileTheLocalRecordIsMadeMakesNoSecondRecord) {
    Defaults = std::make_shared<DefaultInventory>();
    Defaults->_randomPrimary = true;
    Defaults->_primaryFamilies = {WeaponTypes::Special};
    // A second record would have an empty inventory and draw nothing.
    torvex::test::BusRecorder<EventStartWeaponSwitch, bool> switches(
        [](const EventStartWeaponSwitch& m) { return m.PlayerWeaponData() != nullptr; });
    // The recorder is already listening here, so switches sent while the local record is being
    // made are seen too.
    StartMatch();
    for (bool hasWeapon : switches.Seen()) EXPECT_TRUE(hasWeapon);
    PlayerStatManager& stats = *PlayerStatManager::Instance();
    EXPECT_EQ(stats.OrderedPlayerStatsList()->size(), 1u);
    PlayerInventory& inventory = stats.LocalPlayerStats()->Inventory();
    EXPECT_EQ(inventory.CarriedSlots, std::vector{SlotTypes::Special});
    EXPECT_EQ(inventory.EquippedWeapon()->WeaponId(), kBomb);
}
