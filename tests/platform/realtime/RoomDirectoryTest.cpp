// What the room server tells the backend: the rooms a player's account is in, their members'
// accounts (proven with a token the backend issued) and their current master, and a room made
// again under the same name as a new match.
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
        for (int client = 0; client < 3; ++client) {
            const auto login = run.LogInDevice(client, "directory-device-" + std::to_string(client));
            ASSERT_TRUE(login);
            ids.push_back(login->PlayerId);
            auths.push_back(run.RoomAuthentication(*login));
        }
    }
    // Clients 0 and 1 prove their accounts; client 2 connects without authentication and claims
    // client 0's account in the member property the game publishes.
    void ConnectAll() {
        run.RunAll([&](int client, engine::World&) {
            realtime::IRoomClient& room = *realtime::IRoomClient::Current();
            if (client == 2) {
                room.SetLocalMemberProperties({{"PlayfabId", ids[0]}});
            } else {
                room.SetLocalMemberProperties({{"PlayfabId", ids[static_cast<size_t>(client)]}});
                room.SetAuthValues(auths[static_cast<size_t>(client)]);
            }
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
    std::vector<std::string> ids;
    std::vector<realtime::AuthValues> auths;
};

TEST_F(Directory, ListsTheRoomsOfAnAccountWithTheirMembersAndCurrentMaster) {
    ConnectAll();
    EXPECT_TRUE(Of(ids[0]).empty()) << "in the lobby";
    Enter(0, true);
    Enter(1, false);
    Enter(2, false);
    auto rooms = Of(ids[1]);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].Name, "Match");
    EXPECT_EQ(rooms[0].MasterAccount, ids[0]);
    // The unauthenticated member is nobody, whatever account it claims.
    EXPECT_EQ(rooms[0].Accounts, (std::vector<std::string>{ids[0], ids[1], ""}));
    EXPECT_TRUE(Of("").empty()) << "no account names a member without one";
    const int64_t match = rooms[0].Sequence;

    Leave(0);
    rooms = Of(ids[1]);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].MasterAccount, ids[1]) << "the lowest id took over";
    EXPECT_TRUE(Of(ids[0]).empty()) << "client 2 still claims it";

    // The room ends with its last member; one made under its name is another match.
    Leave(1);
    Leave(2);
    Enter(1, true);
    rooms = Of(ids[1]);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_NE(rooms[0].Sequence, match);
}

TEST_F(Directory, AConnectionWhoseTokenIsNotItsAccountsIsDropped) {
    // Client 1's token under client 0's account, a made-up token, and no token at all.
    const struct {
        std::string account;
        std::string token;
    } forged[] = {{ids[0], auths[1].Parameters.at(realtime::AuthValues::kToken)}, {ids[0], "forged"}, {ids[0], ""}};
    for (const auto& f : forged) {
        std::string disconnected;
        struct Watch final : realtime::IRoomCallbacks {
            std::string* text;
            void OnDisconnected(const std::string& cause) override { *text = cause; }
        } watch;
        watch.text = &disconnected;
        run.Run(0, [&](engine::World&) {
            realtime::IRoomClient& room = *realtime::IRoomClient::Current();
            room.AddCallbacks(&watch);
            room.SetAuthValues({realtime::AuthValues::Type::Custom,
                                {{realtime::AuthValues::kUserName, f.account}, {realtime::AuthValues::kToken, f.token}}});
            room.Connect("v3.0.6");
        });
        run.StepFrames(5);
        run.Run(0, [&](engine::World&) {
            realtime::IRoomClient& room = *realtime::IRoomClient::Current();
            EXPECT_FALSE(room.InLobby());
            room.RemoveCallbacks(&watch);
            room.Disconnect();
        });
        EXPECT_NE(disconnected.find("custom authentication failed"), std::string::npos) << disconnected;
        EXPECT_GT(run.Logs(0).CountContaining("custom authentication failed"), 0);
        // The token is a secret: no log line carries it.
        if (!f.token.empty()) {
            EXPECT_EQ(run.Logs(0).CountContaining(f.token), 0);
        }
    }
}

}  // namespace
