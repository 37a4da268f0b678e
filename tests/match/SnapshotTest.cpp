// The late-join statistics snapshot: the byte form of one record, the master's array and the
// joiner's merge, and the snapshot read as outside input. The players are members of a real room
// (one server, three room clients in this world), so the reader finds them as a joiner would.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendDataManager.h"
#include "backend/BackendGameManager.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerWeaponData.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStatsSnapshot.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "tests/support/LoadoutWorld.h"

namespace {

using PlayerService::Data::BackendDataManager;
using PlayerService::Data::OwnerProfile;
using PlayerService::Data::PlayerWeaponData;
using Bytes = std::vector<uint8_t>;

// Builds the room before the match: clients[0] creates it and becomes the current client, while
// the other two only supply members with ids 2 and 3. Nothing reaches a client until Pump
// dispatches it, so each step that relies on an earlier answer has a Pump before it.
class Snapshot : public torvex::test::LoadoutWorld {
protected:
    void SetUpWorld() override {
        LoadoutWorld::SetUpWorld();
        auto server = std::make_shared<realtime::RoomServer>();
        for (auto& client : clients) {
            client = std::make_unique<realtime::InProcessRoomClient>(server);
            client->Connect("v3.0.6");
        }
        Pump();
        clients[0]->CreateRoom("match", {}, {});
        Pump();
        // Members 2 and 3; 2 chose the Red team.
        clients[1]->SetLocalMemberProperties({{"PlayfabId", std::string("p2")}, {"PlayerTeam", uint8_t{2}}});
        // Properties are set before joining, so the member already carries them when it appears in
        // the room. This one has no team, unlike member 2.
        clients[2]->SetLocalMemberProperties({{"PlayfabId", std::string("p3")}});
        for (int i : {1, 2}) {
            // Joining one at a time, with a Pump after each, makes the ids follow the loop:
            // clients[1] becomes 2 and clients[2] becomes 3.
            clients[i]->JoinRoom("match");
            Pump();
        }
        clients[0]->SetLocalMemberProperties({{"PlayfabId", std::string("local")}});
        Pump();
        // Must come before StartMatch, so that the match finds the room through the current
        // client.
        realtime::IRoomClient::SetCurrent(clients[0].get());
        StartMatch();
        // In a room now: the scene's backend bridge starts with the next frame.
        Scene().Bridge->GetGameObject()->SetActive(true);
        StepFrames(1);
        // Filled in once the bridge has started. The keys equal the members' "PlayfabId" values,
        // which is how a player id leads to its backend record. Only 2 and 3 are added here; a
        // later case relies on player 9 having none.
        for (int32_t id : {2, 3}) {
            const std::string backendId = "p" + std::to_string(id);
            BackendDataManager::Instance()->BackendDataList()[backendId] = OwningRecord(id, backendId);
        }
    }
    // Clears the current pointer before the clients it could refer to are freed, and ends the base
    // world last.
    void TearDownWorld() override {
        realtime::IRoomClient::SetCurrent(nullptr);
        for (auto& client : clients) client.reset();
        LoadoutWorld::TearDownWorld();
    }
    // Several rounds are needed because one client's dispatch can cause work for another that has
    // already had its turn in the round.
    void Pump() {
        for (int f = 0; f < 3; ++f) {
            for (auto& client : clients) client->Dispatch();
        }
    }

    // Takes the owner before the instance, while Create takes the instance first; the two int16_t
    // arguments would swap without a compile error.
    static std::shared_ptr<PlayerWeaponData> Weapon(uint8_t weaponId, int16_t owner, int16_t instance) {
        return PlayerWeaponData::Create(weaponId, instance, owner, 1, 0,
                                        std::make_shared<OwnerProfile>("P" + std::to_string(owner), "", owner));
    }
    // Replaces what the record carries, keeping the map and the slot list in step. The slot list
    // follows the argument order, which is also the order of encoding, and instances count up from
    // 1. The equipped slot and dropped weapons are left alone.
    static void Carry(PlayerStats& record, std::initializer_list<std::pair<SlotTypes, uint8_t>> weapons) {
        PlayerInventory& inventory = record.Inventory();
        inventory.CarriedWeapons.clear();
        inventory.CarriedSlots.clear();
        int16_t instance = 1;
        for (const auto& [slot, weaponId] : weapons) {
            inventory.CarriedWeapons[slot] = Weapon(weaponId, static_cast<int16_t>(record.PlayerId()), instance++);
            inventory.CarriedSlots.push_back(slot);
        }
    }
    // Puts the value together from the lowest byte up, so the result does not depend on the byte
    // order of the host. Bytes 00 00 C0 3F give 0x3FC00000, which is 1.5.
    static float FloatAt(const Bytes& bytes, size_t at) {
        uint32_t bits = 0;
        for (size_t i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
        return std::bit_cast<float>(bits);
    }
    // Passes through uint16_t so the sign bit lands in the right place: FE FF becomes 0xFFFE and
    // then -2.
    static int16_t Int16At(const Bytes& bytes, size_t at) {
        return static_cast<int16_t>(static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
    }
    // Gives the registry's own order, which the merge changes, and not a ranking by kills.
    static std::vector<int32_t> Ids() {
        std::vector<int32_t> ids;
        for (const PlayerStats* record : PlayerStatManager::Instance()->PlayerStatList()) ids.push_back(record->PlayerId());
        return ids;
    }

    std::unique_ptr<realtime::InProcessRoomClient> clients[3];
};

}  // namespace

WORLD_TEST_F(Snapshot, ARecordEncodesItsCountsWeaponsAndDroppedPositionsLittleEndian) {
    PlayerStats& two = *PlayerStatManager::Instance()->Add(2, OwningRecord(2, "p2"));
    two.Health = 73;
    two.DeathCount = 258;  // both bytes used
    two.KillCount = -2;
    Carry(two, {{SlotTypes::Primary, kRifle}, {SlotTypes::Secondary, kPistol}});
    two.Inventory().SetEquippedSlot(SlotTypes::Secondary);

    const Bytes carried = PlayerStatsSnapshot::Serialize(&two);
    // A 10-byte header, two weapons of 13 bytes each (a length byte and 12 bytes of data) and one
    // byte for the dropped count: 10 + 26 + 1 = 37.
    ASSERT_EQ(carried.size(), 37u);
    EXPECT_EQ(Int16At(carried, 0), 2);
    EXPECT_EQ(Int16At(carried, 2), 73);
    // 258 is 0x0102, so the low byte 2 comes first and the 1 follows.
    EXPECT_EQ(carried[4], 2);
    EXPECT_EQ(carried[5], 1);
    EXPECT_EQ(Int16At(carried, 6), -2);
    EXPECT_EQ(carried[8], static_cast<uint8_t>(SlotTypes::Secondary));
    EXPECT_EQ(carried[9], 2);
    EXPECT_EQ(carried[10], 12);
    EXPECT_EQ(carried[10 + 1], kRifle) << "carrying order";
    EXPECT_EQ(carried[23], 12);
    EXPECT_EQ(carried[24], kPistol);
    EXPECT_EQ(carried[36], 0) << "no dropped weapons";

    Carry(two, {});
    two.AddDroppedWeapon(Weapon(kShotgun, 2, 5), glm::vec3(1.5f, -2.25f, 1e6f));
    const Bytes dropped = PlayerStatsSnapshot::Serialize(&two);
    // With nothing carried, the dropped count moves up to offset 10. The weapon takes 11 to 23 and
    // its position three floats from 24: 10 + 1 + 13 + 12 = 36.
    ASSERT_EQ(dropped.size(), 36u);
    EXPECT_EQ(dropped[9], 0);
    EXPECT_EQ(dropped[10], 1);
    EXPECT_EQ(dropped[11], 12);
    EXPECT_EQ(dropped[12], kShotgun);
    EXPECT_EQ(FloatAt(dropped, 24), 1.5f);
    EXPECT_EQ(FloatAt(dropped, 28), -2.25f);
    EXPECT_EQ(FloatAt(dropped, 32), 1e6f);
    EXPECT_EQ(dropped[24], 0x00);  // 1.5f = 0x3FC00000, lowest byte first
    EXPECT_EQ(dropped[27], 0x3F);

    // A second dropped weapon starts right after the first one's position.
    two.AddDroppedWeapon(Weapon(kRifle, 2, 6), glm::vec3(-7.0f, 0.5f, 3.0f));
    const Bytes twoDrops = PlayerStatsSnapshot::Serialize(&two);
    // Each dropped weapon adds 13 + 12 = 25 bytes, so 36 becomes 61. The second one's length byte
    // is at 36 and its position starts at 36 + 13 = 49.
    ASSERT_EQ(twoDrops.size(), 61u);
    EXPECT_EQ(twoDrops[10], 2);
    EXPECT_EQ(twoDrops[36], 12);
    EXPECT_EQ(twoDrops[37], kRifle);
    EXPECT_EQ(FloatAt(twoDrops, 49), -7.0f);

    EXPECT_THROW(PlayerStatsSnapshot::Serialize(nullptr), std::invalid_argument);
}

WORLD_TEST_F(Snapshot, TheJoinerMergesTheMastersEnabledRecordsOnceAndAtTheEndOfItsRegistry) {
    PlayerStatManager& stats = *PlayerStatManager::Instance();
    PlayerStats& two = *stats.Add(2, OwningRecord(2, "p2"));
    PlayerStats& three = *stats.Add(3, OwningRecord(3, "p3"));
    PlayerStats& gone = *stats.Add(4, OwningRecord(4, "p4"));
    two.KillCount = 5;
    two.DeathCount = 1;
    two.Health = 40;
    Carry(two, {{SlotTypes::Primary, kShotgun}, {SlotTypes::Melee, kKnife}});
    two.Inventory().SetEquippedSlot(SlotTypes::Melee);
    two.AddDroppedWeapon(Weapon(kRifle, 2, 7), glm::vec3(1.0f, 2.0f, 3.0f));
    two.AddDroppedWeapon(Weapon(kPistol, 2, 8), glm::vec3(-4.0f, 5.0f, -6.0f));
    three.KillCount = 2;
    // Disabling keeps the record in the registry but out of the snapshot, so four records give
    // three entries.
    gone.Disable();

    stats.RefreshSerializedStatArray();
    ASSERT_EQ(stats.SerializedPlayerStatArray.size(), 3u) << "the left player is not sent";
    // A copy taken before the records change, so it still holds the master's values when they are
    // merged.
    const std::vector<Bytes> snapshot = stats.SerializedPlayerStatArray;

    // The joiner's own view before the answer: other counts, and a record order of its own.
    two.KillCount = 0;
    two.Health = 100;
    Carry(two, {});
    two.ClearDroppedWeapons();
    stats.Remove(kLocalId);
    // Removing the local record and looking it up again makes a new one at the end, which gives
    // the joiner an order different from the master's.
    stats.Find(kLocalId);
    // The team scores checked below come from these properties and not from adding up records:
    // player 2 alone brings 5 kills to Red, yet Red's total must be 3.
    clients[0]->SetRoomProperties({{"BTKS", int16_t{7}}, {"RTKS", int16_t{3}}, {"BTS", int16_t{1}}, {"RTS", int16_t{2}}});
    Pump();
    ASSERT_EQ(Ids(), (std::vector<int32_t>{2, 3, 4, kLocalId}));

    ASSERT_TRUE(stats.ApplyPlayerStatsSnapshot(snapshot));
    // The snapshot runs local, 2, 3. Those leave their places in 2, 3, 4, local and are appended
    // in that order, so 4, which was not sent, ends up first.
    EXPECT_EQ(Ids(), (std::vector<int32_t>{4, kLocalId, 2, 3})) << "the records read move to the end in snapshot order";
    EXPECT_EQ(stats.TryFind(2), &two) << "updated in place";
    EXPECT_EQ(stats.LocalPlayerStats(), stats.TryFind(kLocalId));
    EXPECT_EQ(two.KillCount, 5);
    EXPECT_EQ(two.DeathCount, 1);
    EXPECT_EQ(two.Health, 40);
    EXPECT_EQ(two.PlayerTeamValue(), PlayerTeam::RedTeam) << "from the member's \"PlayerTeam\"";
    EXPECT_EQ(two.Inventory().CarriedSlots, (std::vector<SlotTypes>{SlotTypes::Primary, SlotTypes::Melee}));
    EXPECT_EQ(two.Inventory().CarriedWeapons.at(SlotTypes::Primary)->WeaponId(), kShotgun);
    EXPECT_EQ(two.Inventory().EquippedSlot(), SlotTypes::Melee);
    ASSERT_EQ(two.DroppedWeapons().size(), 2u);
    EXPECT_EQ(two.DroppedWeapons()[1]->WeaponId(), kPistol);
    // Positions run parallel to the dropped weapons, so index 1 in both belongs to the pistol.
    EXPECT_EQ(two.DroppedWeaponsPositions(), (std::vector{glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(-4.0f, 5.0f, -6.0f)}));
    EXPECT_EQ(stats.GetTeamTotalKillScore(PlayerTeam::BlueTeam), 7);
    EXPECT_EQ(stats.GetTeamTotalKillScore(PlayerTeam::RedTeam), 3);
    EXPECT_EQ(stats.GetTeamRoundScore(PlayerTeam::RedTeam), 2);

    // Later answers to the joiner's repeated requests change nothing.
    two.KillCount = 9;
    const engine::LogCapture logs;
    EXPECT_FALSE(stats.ApplyPlayerStatsSnapshot(snapshot));
    // A second merge would have put back the 5 from the snapshot.
    EXPECT_EQ(two.KillCount, 9);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{4, kLocalId, 2, 3}));
    EXPECT_TRUE(logs.Contains(engine::LogType::Warning, "after the first one"));
}

WORLD_TEST_F(Snapshot, ABadEntryIsDroppedWithoutTouchingARecordAndTheOthersStillApply) {
    PlayerStatManager& stats = *PlayerStatManager::Instance();
    PlayerStats& two = *stats.Add(2, OwningRecord(2, "p2"));
    two.KillCount = 4;
    Carry(two, {{SlotTypes::Primary, kRifle}, {SlotTypes::Secondary, kPistol}});
    // Here the length bytes of the two carried weapons are at 10 and 23, the first weapon id is at
    // 11 and the dropped count is the last byte, at 36. The edits below rely on these offsets.
    const Bytes good = PlayerStatsSnapshot::Serialize(&two);  // 37 bytes
    two.ClearDroppedWeapons();
    two.AddDroppedWeapon(Weapon(kShotgun, 2, 9), glm::vec3(1.0f));
    Carry(two, {});
    const Bytes withDrop = PlayerStatsSnapshot::Serialize(&two);  // 36 bytes
    // Takes the bytes by value, so each case changes its own copy and the good entry stays intact.
    const auto edited = [](Bytes bytes, size_t at, uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    Bytes longer = good;
    longer.push_back(0);
    Bytes nan = withDrop;
    const auto bits = std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN());
    // The position starts at 24, so 28 is its second coordinate; one bad coordinate is enough to
    // refuse the place.
    for (size_t i = 0; i < 4; ++i) nan[28 + i] = static_cast<uint8_t>(bits >> (8 * i));
    // Each case breaks one thing. Cutting the last byte of the good entry removes its dropped
    // count. A carried count of 3 makes the reader look for a third weapon where the dropped count
    // stands. Writing 9 into byte 0 turns the id into player 9, who has no backend record. The
    // last three keep their lengths and counts consistent, so only the faulty item is skipped.
    const struct {
        const char* what;
        Bytes entry;
        const char* log;
        bool applies;  // the rest of a well-framed entry still counts
    } cases[] = {
        {"empty", {}, "fewer than a record", false},
        {"header only", Bytes(good.begin(), good.begin() + 10), "fewer than a record", false},
        {"one byte short", Bytes(good.begin(), good.end() - 1), "ends before its dropped-weapon count", false},
        {"one byte long", longer, "after its last weapon", false},
        {"three carried counted, two sent", edited(good, 9, 3), "carried weapon 3", false},
        {"a weapon length of 11", edited(good, 23, 11), "claims 11 bytes", false},
        {"a weapon length of 255", edited(good, 10, 255), "claims 255 bytes", false},
        {"two dropped counted, one sent", edited(withDrop, 10, 2), "dropped weapon 2", false},
        {"a position cut short", Bytes(withDrop.begin(), withDrop.end() - 4), "ends inside dropped weapon 1", false},
        {"a player without a backend record", edited(good, 0, 9), "no backend record", false},
        {"a weapon the catalog lacks", edited(good, 11, 200), "cannot be read", true},
        {"a dropped weapon at no place", nan, "no place in the world", true},
        {"an equipped slot that is no slot", edited(good, 8, 7), "which is no slot", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stats.Remove(9);
        // Kills of 1 and a lone knife differ from the good entry's 4 kills, rifle and pistol, so
        // the values expected below can only come from reading it.
        two.KillCount = 1;
        Carry(two, {{SlotTypes::Melee, kKnife}});
        two.ClearDroppedWeapons();
        const engine::LogCapture logs;
        // The bad entry goes first: if the reader gave up on it, the good one behind it would not
        // be applied.
        stats.SerializedPlayerStatArray = {c.entry, good};
        // Merges the stored array directly and may be repeated for every case. It does not use up
        // the single snapshot that ApplyPlayerStatsSnapshot accepts, as the last check of this
        // test shows.
        stats.SetStatsWithMerged();
        EXPECT_TRUE(logs.Contains(c.log));
        EXPECT_FALSE(stats.IsExist(9)) << "no record is made for an entry that is not read";
        // The good entry after it is read either way.
        EXPECT_EQ(two.KillCount, 4);
        EXPECT_EQ(two.Inventory().CarriedSlots, (std::vector<SlotTypes>{SlotTypes::Primary, SlotTypes::Secondary}));
        // For a well-framed entry the run is repeated without the good one, which would otherwise
        // hide whether the entry itself set the 4 kills.
        if (!c.applies) continue;
        stats.SerializedPlayerStatArray = {c.entry};
        two.KillCount = 1;
        stats.SetStatsWithMerged();
        EXPECT_EQ(two.KillCount, 4) << "the rest of the entry applies";
        // In the case with no valid place the weapon goes together with its position; the other
        // two entries have no dropped weapon.
        EXPECT_TRUE(two.DroppedWeapons().empty());
    }

    // More entries than a room has players is no snapshot; it does not count as the first.
    const engine::LogCapture logs;
    // One entry above the limit refuses the whole array, even though each entry is readable by
    // itself.
    EXPECT_FALSE(stats.ApplyPlayerStatsSnapshot(std::vector<Bytes>(PlayerStatManager::kMaxSnapshotEntries + 1, good)));
    EXPECT_TRUE(logs.Contains(engine::LogType::Error, "more than a room holds"));
    EXPECT_TRUE(stats.ApplyPlayerStatsSnapshot({good}));
}
