// The backend-to-room bridge: the local player's data published as member properties, and another
// member's record rebuilt from them, through two room clients on one server.
#include "backend/BackendDataManager.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "backend/RealtimeHelper.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/services/CrashReporter.h"
#include "tests/backend/CatalogWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using PlayerService::Data::CountryCode;
using PlayerService::Data::PlayerBackendData;
using PlayerService::Realtime::RealtimeHelper;
using realtime::Get;
using realtime::IRoomClient;

// Two in-process clients share one server, while the game code sees just the current client set
// through Use. A test therefore plays both sides in turn: it publishes as one client, pumps,
// switches with Use and reads as the other. The dirty flag and the backend records belong to the
// world, not to a client, so switching sides does not reset them.
class BridgeWorld : public torvex::test::CatalogWorld {
protected:
    void SetUpWorld() override {
        CatalogWorld::SetUpWorld();
        auto server = std::make_shared<realtime::RoomServer>();
        for (auto& client : clients) {
            client = std::make_unique<realtime::InProcessRoomClient>(server);
            client->Connect("v3.0.6");
        }
        Pump();
        Use(0);
    }
    void TearDownWorld() override {
        // SetCurrent was given a raw pointer into clients, so it is cleared before the clients are
        // destroyed. Otherwise the rest of the teardown could reach a deleted client.
        IRoomClient::SetCurrent(nullptr);
        for (auto& client : clients) client.reset();
        CatalogWorld::TearDownWorld();
    }

    // The room client the game code of this world talks to.
    void Use(int i) { IRoomClient::SetCurrent(clients[i].get()); }
    realtime::InProcessRoomClient& Client(int i) { return *clients[i]; }
    // Client 0 is dispatched before client 1 in each frame. Anything that client 1's dispatch
    // causes for client 0 has to wait for the next frame, so one pass is not enough for an
    // exchange.
    void Pump(int frames = 3) {
        for (int f = 0; f < frames; ++f) {
            for (auto& client : clients) client->Dispatch();
        }
    }

    // Builds a full record whose values the tests look for later: level 4, 10 kills, Elo 1480, and
    // a 14-character display name that is long enough to be cut.
    std::shared_ptr<PlayerBackendData> Record(const std::string& id, std::vector<uint8_t> weaponIds) {
        auto record = std::make_shared<PlayerBackendData>(id);
        record->InitializePlayerInfo(id, "", "", "Fourteen chars", "", 4, 0, 10, 5, 7, 1480, false);
        record->SetCountryCode(CountryCode::US);
        std::vector<std::shared_ptr<PlayerService::Data::PlayerWeaponData>> weapons;
        int16_t instance = 1;
        // Instances are numbered by position from 1, so {7, 9, 12, 7} gives four weapons with
        // instances 1 to 4, and the repeated id 7 stays in the record as two entries.
        for (uint8_t weaponId : weaponIds) {
            weapons.push_back(PlayerService::Data::PlayerWeaponData::Create(weaponId, instance++, 0, 1, 0, Owner(1, id)));
        }
        record->SetPlayerWeaponDataList(weapons);
        return record;
    }

    // The reader answers inside the call, so the continuation has run by the time done is checked.
    // The record goes out in full only while the dirty flag is set. A test that publishes a second
    // record must raise the flag first, or only the counters are sent.
    void PublishNow(const std::shared_ptr<PlayerBackendData>& record) {
        RealtimeHelper::SetLocalPlayerDataReader([record](auto onResult, auto) { onResult(record); });
        bool done = false;
        RealtimeHelper::UpdatePlayerCustomData([&] { done = true; }, [] { ADD_FAILURE() << "error continuation"; });
        EXPECT_TRUE(done);
    }

    // A creates the room, then B joins it with what B published.
    void AJoinsThenB() {
        // The room has to exist on the server before B asks to join it, hence the pump between the
        // two calls. A's properties are set before this, so B finds them on joining. The ASSERT
        // returns from this helper only, and the calling test goes on.
        Client(0).CreateRoom("bridge", {}, {});
        Pump();
        Client(1).JoinRoom("bridge");
        Pump();
        ASSERT_TRUE(Client(1).InRoom());
    }

    std::unique_ptr<realtime::InProcessRoomClient> clients[2];
};

WORLD_TEST_F(BridgeWorld, ASecondClientRebuildsTheRecordFromTheMemberPropertiesAndRepeatsAreNotPublished) {
    PublishNow(Record("A-id", {7, 9, 12, 7}));
    const auto& mine = Client(0).LocalMemberProperties();
    // The ids 7, 9, 12, 7 are published without the repeat: the count is 3, and there is no fourth
    // entry W_3.
    EXPECT_EQ(Get<int32_t>(mine.at("W_Count")), 3);
    EXPECT_FALSE(mine.count("W_3"));
    EXPECT_EQ(Get<uint8_t>(mine.at("253")), 4);
    EXPECT_EQ(Get<uint8_t>(mine.at("PlayerTeam")), 0);
    EXPECT_TRUE(Logs().Contains("Player custom data update completed"));
    EXPECT_FALSE(RealtimeHelper::IsDirty());
    Use(1);  // B publishes its own (both clients share this world's dirty flag)
    // Publishing A's record cleared the flag, so without this line B would send no record of its
    // own.
    RealtimeHelper::IsDirty() = true;
    PublishNow(Record("B-id", {9}));

    AJoinsThenB();
    // Runs as client 1, because Use(1) is still in effect, and fills in the records of both
    // members.
    RealtimeHelper::ProcessDatasForNewPlayer();
    EXPECT_TRUE(Manager().BackendDataList().count("B-id"));
    const auto& list = Manager().BackendDataList();
    ASSERT_TRUE(list.count("A-id")) << Logs().Dump();
    const PlayerBackendData& a = *list.at("A-id");
    // The published name is limited to ten characters: "Fourteen chars" arrives as "Fourteen c".
    EXPECT_EQ(a.DisplayName(), "Fourteen c");
    EXPECT_EQ(a.Level(), 4);
    EXPECT_EQ(a.Elo(), 1480);
    EXPECT_EQ(a.TotalKillCount(), 10);
    EXPECT_EQ(a.CountryCode(), CountryCode::US);
    // Weapon order survives the trip: index 2 holds 12, the third distinct id that was published.
    ASSERT_EQ(a.PlayerWeaponDataList().size(), 3u);
    EXPECT_EQ(a.PlayerWeaponDataList()[2]->WeaponId(), 12);
    EXPECT_EQ(a.PlayerWeaponDataList()[0]->OwnerProfile()->PlayerId, 1);
    EXPECT_EQ(Logs().CountContaining("Process player error."), 0) << Logs().Dump();

    // Built once per join: later changes of A's properties do not rebuild it.
    Use(0);
    // Writes straight to the room client, past the helper, so neither the dirty flag nor the local
    // record plays a part. A rebuild would show level 9 instead of 4.
    Client(0).SetLocalMemberProperties({{"253", uint8_t{9}}});
    Pump();
    Use(1);
    RealtimeHelper::ProcessPlayer(1);
    EXPECT_EQ(list.at("A-id")->Level(), 4);
    // No member has number 7, so the call logs the missing player and returns.
    RealtimeHelper::ProcessPlayer(7);
    EXPECT_TRUE(Logs().Contains("Player is null. Player Id : 7"));
}

// Every case publishes a valid record and then changes one property. A missing or wrongly typed
// required value gives no record. The country is more lenient: absent, or an int32 that names no
// country, it falls back to TR, but an int16 in its place still rejects the record.
WORLD_TEST_F(BridgeWorld, AWronglyTypedPropertyGivesNoRecordAndABadCountryReadsAsTheDefault) {
    const struct {
        const char* id;
        realtime::PropertyBatch change;
        bool recorded;
        // Compared only for cases that give a record; in the other rows the value is unused.
        CountryCode country;
    } cases[] = {
        {"level-int32", {{"253", int32_t{4}}}, false, CountryCode::TR},
        {"no-count", {{"W_Count", std::monostate{}}}, false, CountryCode::TR},
        {"country-999", {{"CountryCode", int32_t{999}}}, true, CountryCode::TR},
        {"no-country", {{"CountryCode", std::monostate{}}}, true, CountryCode::TR},
        {"country-short", {{"CountryCode", int16_t{5}}}, false, CountryCode::TR},
    };
    // Reports are not cleared between cases as the log is, so the expected number accumulates: 1,
    // 2, 2, 2 and finally 3.
    size_t expectedReports = 0;  // one crash report per member that got no record
    for (const auto& c : cases) {
        Logs().Clear();
        Use(0);
        // The previous case left the flag clear, and without raising it this case's id and weapons
        // would not be published.
        RealtimeHelper::IsDirty() = true;
        PublishNow(Record(c.id, {7}));
        // Comes after publishing, which would overwrite the change, and before the join, so that B
        // first sees A with the altered value. A monostate value removes the key.
        Client(0).SetLocalMemberProperties(c.change);
        AJoinsThenB();
        Use(1);
        RealtimeHelper::ProcessPlayer(1);
        const auto& list = Manager().BackendDataList();
        EXPECT_EQ(list.count(c.id) == 1, c.recorded) << c.id;
        EXPECT_EQ(Logs().CountContaining("Process player error."), c.recorded ? 0 : 1) << c.id << Logs().Dump();
        const auto& reports = platform::services::CrashReporter::Reports();
        if (!c.recorded) ++expectedReports;
        EXPECT_EQ(reports.size(), expectedReports) << c.id;
        if (!c.recorded) {
            EXPECT_EQ(reports.back().Name, "Process Player") << c.id;
        }
        if (c.recorded) {
            EXPECT_EQ(list.at(c.id)->CountryCode(), c.country) << c.id;
        }
        // Both clients leave so that the next case starts with a fresh "bridge" room, where A is
        // member 1 again.
        Client(1).LeaveRoom();
        Use(0);
        Client(0).LeaveRoom();
        Pump();
    }
}

WORLD_TEST_F(BridgeWorld, OneReadInFlightOnlyTheLatestContinuationRunsAndThenOnlyTheCountersGo) {
    std::vector<PlayerService::Data::Callback<std::shared_ptr<PlayerBackendData>>> reads;
    std::vector<PlayerService::Data::ErrorTextCallback> errors;
    // Stores the callbacks without calling them, which leaves each read open until the test
    // answers it by hand.
    RealtimeHelper::SetLocalPlayerDataReader([&](auto onResult, auto onError) {
        reads.push_back(onResult);
        errors.push_back(onError);
    });
    std::vector<std::string> ran;
    RealtimeHelper::UpdatePlayerCustomData([&] { ran.push_back("first"); }, [&] { ran.push_back("first error"); });
    // Arrives while the first read is open, so it starts no read of its own and replaces both
    // continuations. Neither "first" nor "first error" ever runs.
    RealtimeHelper::UpdatePlayerCustomData([&] { ran.push_back("second"); }, [&] { ran.push_back("second error"); });
    ASSERT_EQ(reads.size(), 1u);

    // A failed read: the latest error continuation, one more read, still dirty.
    errors[0]("timed out");
    EXPECT_EQ(ran, (std::vector<std::string>{"second error"}));
    EXPECT_EQ(reads.size(), 2u);
    EXPECT_TRUE(RealtimeHelper::IsDirty());
    reads[1](Record("A-id", {7}));  // nobody waits for it now: nothing is published
    EXPECT_FALSE(Client(0).LocalMemberProperties().count("PlayfabId"));

    // Answering the second read closed it, so this call can start a third one. The flag is still
    // set because nothing has been published yet.
    RealtimeHelper::UpdatePlayerCustomData([&] { ran.push_back("third"); }, {});
    ASSERT_EQ(reads.size(), 3u);
    reads[2](Record("A-id", {7}));
    EXPECT_EQ(ran.back(), "third");
    EXPECT_FALSE(RealtimeHelper::IsDirty());

    // Nothing changed: the counters only, answered before the call returns.
    Client(0).SetLocalMemberProperties({{"PlayfabId", std::monostate{}}, {"253", std::monostate{}}});
    RealtimeHelper::UpdatePlayerCustomData([&] { ran.push_back("fourth"); }, {});
    EXPECT_EQ(ran.back(), "fourth");
    // With the flag clear the reader is not asked again, so the count stays at 3.
    EXPECT_EQ(reads.size(), 3u);
    const auto& mine = Client(0).LocalMemberProperties();
    // Both keys were removed by hand above. A full publish would have brought them back, so their
    // absence shows that the record was not sent again.
    EXPECT_FALSE(mine.count("PlayfabId"));
    EXPECT_FALSE(mine.count("253"));
    for (const char* key : {"252", "251", "250", "C5", "249", "PlayerTeam"}) EXPECT_TRUE(mine.count(key)) << key;
}

}  // namespace
