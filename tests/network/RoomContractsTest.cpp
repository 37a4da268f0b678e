// The records the in-match network layer shares with the room service: member records, the lobby
// tuning lookups and the room state values.
#include "network/NetworkConnectionHandler.h"
#include "network/NetworkLobbySettings.h"
#include "network/NetworkPlayer.h"
#include "network/RoomSyncValues.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using realtime::Get;
using realtime::Value;

TEST(NetworkPlayer, ARecordIsASnapshotAndTheMemberListHoldsAMemberOnce) {
    // Both records carry member id 2 and backend id "B" but opposite flags. That lets the list
    // checks below tell which of two distinct objects was kept for the same member.
    auto first = std::make_shared<NetworkPlayer>(false, false, int16_t{2}, "B", 0);
    auto second = std::make_shared<NetworkPlayer>(true, true, int16_t{2}, "B", 0);
    EXPECT_TRUE(first->IsAccessable());
    EXPECT_FALSE(first->IsMaster());  // promoted later or not, the record keeps what it was made with
    EXPECT_TRUE(second->IsMine());
    EXPECT_EQ(second->BackendId(), "B");
    EXPECT_TRUE(second->PlayerName().empty());

    NetworkLobbySettingsForJson data;
    data.AddNetworkPlayer(first);
    data.AddNetworkPlayer(second);  // same member id: not listed again
    data.AddNetworkPlayer(std::make_shared<NetworkPlayer>(false, false, int16_t{3}, "C", 0));
    ASSERT_EQ(data.NetworkPlayerList().size(), 2u);
    // This compares pointers, so it shows that the first record itself stayed in its place. Adding
    // the second record for id 2 neither replaced the entry nor moved it.
    EXPECT_EQ(data.NetworkPlayerList()[0], first);
    data.RemoveNetworkPlayer(NetworkPlayer(false, false, 9, "X", 0));  // never listed
    EXPECT_EQ(data.NetworkPlayerList().size(), 2u);
    data.RemoveNetworkPlayer(*second);  // by member id, so it removes the first record
    EXPECT_FALSE(data.IsNetworkPlayerExist(2));
    EXPECT_TRUE(data.IsNetworkPlayerExist(3));
    data.ClearNetworkPlayerList();
    EXPECT_TRUE(data.NetworkPlayerList().empty());
}

WORLD_TEST(LobbyTuningLookups, PingBracketsAndPlayerCountRowsWithTheirFallbacks) {
    // Each ping row is a ping limit followed by the shortest and longest wait. The row used is the
    // first whose limit is not below the ping: 100 still falls in the first row, 100.5 in the
    // second and 250 in the third. A ping of 5000 is past the last limit and takes the last row.
    const NetworkLobbySettingsForJson data(0, 0, 0, 0, 0, 0, 0, 0, {{2, 15.0f}, {3, 12.0f}}, 0,
                                           {{100.0f, 0.0f, 0.5f}, {200.0f, 10.0f, 11.0f}, {300.0f, 20.0f, 20.0f}}, 0,
                                           0, 0, 0, 0, 0, 0);
    const struct {
        float ping, low, high;
    } brackets[] = {{0, 0, 0.5f}, {100, 0, 0.5f}, {100.5f, 10, 11}, {200, 10, 11}, {250, 20, 20}, {5000, 20, 20}};
    for (const auto& c : brackets) {
        // The wait is a random draw inside the row's range, so one call could land inside by luck.
        // Twenty draws per ping make a wrong row or a wrong bound far more likely to show.
        for (int draw = 0; draw < 20; ++draw) {
            const float wait = data.GetWaitTime(c.ping);
            EXPECT_GE(wait, c.low) << c.ping;
            EXPECT_LE(wait, c.high) << c.ping;
        }
    }
    EXPECT_EQ(data.GetPlayerCountWaitTime(3), 12.0f);
    EXPECT_EQ(data.GetPlayerCountWaitTime(7), 15.0f);  // no row: the first row's

    // Empty tables read as the authored ones rather than failing.
    const auto empty = NetworkLobbySettingsForJson::FromTitleData("{}");
    // The result is tested before it is dereferenced. An object without tables has to parse
    // successfully, with the defaults filled in, instead of giving an empty result.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetPlayerCountWaitTime(3), 12.0f);
    EXPECT_EQ(empty->GetPlayerCountWaitTime(42), 20.0f);
    // The ping is beyond the limits of the default table too, so the last row's range of 2 to 4 s
    // applies.
    const float wait = empty->GetWaitTime(5000.0f);
    EXPECT_GE(wait, 2.0f);
    EXPECT_LE(wait, 4.0f);
}

WORLD_TEST(LobbyTuningLookups, TheEmptyLobbyWaitStaysWithinItsClampWhateverThePingDraw) {
    // The settings must be installed as the shared instance before Instance() is used below. The
    // second half swaps the instance's Data in place and does not install it again.
    auto settings = std::make_shared<NetworkLobbySettings>();
    // A base of 1 s less a draw of 10..11 s, and a base of 30 s less a draw of 0..0.5 s.
    settings->Data = NetworkLobbySettingsForJson(0, 0, 0, 1.0f, 3.0f, 8.0f, 0, 0, {}, 0, {{1000.0f, 10.0f, 11.0f}}, 0,
                                                 0, 0, 0, 0, 0, 0);
    Settings<NetworkLobbySettings>::Init(settings, false);
    // 1 s less 10 to 11 s gives -10 to -9 s, which is under the lower limit, so each draw comes
    // out as exactly 3 s.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Settings<NetworkLobbySettings>::Instance().Data.EmptyLobbyLeaveRoomDelay(), 3.0f);
    Settings<NetworkLobbySettings>::Instance().Data =
        NetworkLobbySettingsForJson(0, 0, 0, 30.0f, 3.0f, 8.0f, 0, 0, {}, 0, {{1000.0f, 0.0f, 0.5f}}, 0, 0, 0, 0, 0, 0, 0);
    // 30 s less at most 0.5 s is still 29.5 s or more, so the upper limit of 8 s decides whatever
    // the draw was.
    EXPECT_EQ(Settings<NetworkLobbySettings>::Instance().Data.EmptyLobbyLeaveRoomDelay(), 8.0f);
    // The instance outlives the local pointer, so it is dropped here to keep these made-up values
    // out of later tests.
    Settings<NetworkLobbySettings>::DestroyInstance();
}

// Puts one client, with a room server of its own, inside the room "match" before each test body
// runs, so room values can be written and read without further steps.
class SyncWorld : public torvex::test::WorldFixture {
protected:
    void SetUpWorld() override {
        client = std::make_unique<realtime::InProcessRoomClient>(std::make_shared<realtime::RoomServer>());
        // The current client is set as a raw pointer while the fixture keeps ownership, so the
        // client has to live for as long as the world may use it.
        realtime::IRoomClient::SetCurrent(client.get());
        client->SetOfflineMode(true);
        client->Connect("v3.0.6");
        client->CreateRoom("match", {}, {});
    }
    void TearDownWorld() override { client.reset(); }
    std::unique_ptr<realtime::InProcessRoomClient> client;
};

WORLD_TEST_F(SyncWorld, BeforeAnyBatchEveryKeyReadsItsTypedDefault) {
    // The literal types are part of the expectation: zero appears here as int32_t, double, int16_t
    // and float, and each key has to answer with its own. "Anything" stands for a key with no
    // entry of its own, which reads as a float zero.
    const std::pair<const char*, Value> defaults[] = {
        {"State", int32_t{0}}, {"ReferenceTime", 0.0}, {"WhoWin", int32_t{1}}, {"BombOwner", int32_t{-1}},
        {"BombPlantPoint", glm::vec3(0.0f)}, {"gerg", false}, {"BTKS", int16_t{0}}, {"RTKS", int16_t{0}},
        {"BTS", int16_t{0}}, {"RTS", int16_t{0}}, {"DefuserPlayerId", 0.0f}, {"Anything", 0.0f},
    };
    for (const auto& [key, expected] : defaults) {
        const Value value = RoomSyncValues::GetSyncValue(*client, key);
        EXPECT_EQ(value, expected) << key;
        // The type is reported by name, so a default with the right number but the wrong type,
        // such as int32_t 0 for "BTKS", can be read from the failure message.
        EXPECT_EQ(value.index(), expected.index()) << key << " is " << realtime::TypeName(value);
    }
    // The defuser's default is a float, not an int32: reading it as one is an error.
    EXPECT_THROW((void)Get<int32_t>(RoomSyncValues::GetSyncValue(*client, "DefuserPlayerId")), realtime::WrongTypeError);
}

WORLD_TEST_F(SyncWorld, ABatchGoesToTheRoomInOneUpdateAndRefusesAKeySetTwice) {
    RoomSyncValues sync;
    sync.ClearSync();
    sync.SetSyncValue("State", int32_t{4});
    sync.SetSyncValue("ReferenceTime", 30.5);
    // The refused call must leave the batch as it was: still two pairs, with "State" holding the 4
    // set first.
    EXPECT_THROW(sync.SetSyncValue("State", int32_t{5}), std::invalid_argument);
    ASSERT_EQ(sync.Pending().size(), 2u);
    EXPECT_EQ(Get<int32_t>(sync.Pending()[0].second), 4);

    // Keeps a copy of each update, so the number of updates and their contents can both be
    // compared after the frame.
    struct Counter : realtime::IRoomCallbacks {
        std::vector<realtime::PropertyBatch> updates;
        void OnRoomPropertiesUpdate(const realtime::PropertyBatch& changed, int32_t) override { updates.push_back(changed); }
    } counter;
    client->AddCallbacks(&counter);
    StepFrames(1);
    sync.StartSync(*client);
    sync.StartSync(*client);  // the batch is kept: the same pairs go again
    // The sender reads its own values back straight after StartSync, with no frame in between. The
    // callbacks are checked only after the next frame.
    EXPECT_EQ(Get<int32_t>(RoomSyncValues::GetSyncValue(*client, "State")), 4);
    EXPECT_EQ(Get<double>(RoomSyncValues::GetSyncValue(*client, "ReferenceTime")), 30.5);
    StepFrames(1);
    ASSERT_EQ(counter.updates.size(), 2u);
    // Sending the batch again produces a second full update. Values that did not change are not
    // filtered out of it.
    EXPECT_EQ(counter.updates[0], counter.updates[1]);
    EXPECT_EQ(counter.updates[0].size(), 2u);
    // The counter is a local object and the client outlives it, so it must be unregistered before
    // the test returns.
    client->RemoveCallbacks(&counter);
}

}  // namespace
