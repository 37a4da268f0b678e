// What the room server tells the backend: the rooms a player's account is in, their members'
// accounts and their current master, and a room made again under the same name as a new match.
#include "platform/realtime/IRoomClient.h"
#include "platform/realtime/RoomDirectory.h"
#include "tests/support/MultiClientFixture.h"
#include "tests/support/SharedRooms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using torvex::test::MultiClientFixture;

class Directory : public testing::Test {
protected:
    void SetUp() override {
        run.RunAll([](int client, engine::World&) {
            realtime::IRoomClient& room = *realtime::IRoomClient::Current();
            // Client 2 publishes an account of the wrong type: it has none here.
            if (client == 2) room.SetLocalMemberProperties({{"PlayfabId", int32_t{7}}});
            else room.SetLocalMemberProperties({{"PlayfabId", "acct-" + std::to_string(client)}});
            room.Connect("v3.0.6");
        });
        ASSERT_TRUE(run.StepUntilAll([](int, engine::World&) { return realtime::IRoomClient::Current()->InLobby(); }));
    }
    void Enter(int client, bool create) {
        run.Run(client, [&](engine::World&) {
            if (create) realtime::IRoomClient::Current()->CreateRoom("Match", {}, {});
            else realtime::IRoomClient::Current()->JoinRoom("Match");
        });
        ASSERT_TRUE(run.StepUntil([&] { return InRoom(client); }));
    }
    void Leave(int client) {
        run.Run(client, [](engine::World&) { realtime::IRoomClient::Current()->LeaveRoom(); });
        ASSERT_TRUE(run.StepUntil([&] { return !InRoom(client); }));
    }
    bool InRoom(int client) {
        bool in = false;
        run.Run(client, [&](engine::World&) { in = realtime::IRoomClient::Current()->InRoom(); });
        return in;
    }
    std::vector<realtime::DirectoryRoom> Of(const std::string& account) {
        return static_cast<const realtime::RoomDirectory&>(run.Rooms().Server()).RoomsWithMember(account);
    }

    MultiClientFixture run{3};
};

TEST_F(Directory, ListsTheRoomsOfAnAccountWithTheirMembersAndCurrentMaster) {
    EXPECT_TRUE(Of("acct-0").empty()) << "in the lobby";
    Enter(0, true);
    Enter(1, false);
    Enter(2, false);
    auto rooms = Of("acct-1");
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].Name, "Match");
    EXPECT_EQ(rooms[0].MasterAccount, "acct-0");
    EXPECT_EQ(rooms[0].Accounts, (std::vector<std::string>{"acct-0", "acct-1", ""}));
    EXPECT_TRUE(Of("").empty()) << "no account names a member without one";
    const int64_t match = rooms[0].Sequence;

    Leave(0);
    rooms = Of("acct-1");
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].MasterAccount, "acct-1") << "the lowest id took over";
    EXPECT_TRUE(Of("acct-0").empty());

    // The room ends with its last member; one made under its name is another match.
    Leave(1);
    Leave(2);
    Enter(1, true);
    rooms = Of("acct-1");
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_NE(rooms[0].Sequence, match);
}

}  // namespace
