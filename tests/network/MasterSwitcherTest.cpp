// Four clients in one match room whose round trips the room server measures: who the master
// switcher hands the master role to, when it looks, and that a member's own claim of a fast
// connection counts for nothing.
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/GameSettings.h"
#include "core/JsonHelper.h"
#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "network/GameNetworkManager.h"
#include "network/NetworkLobbySettings.h"
#include "platform/engine/Time.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "tests/support/MatchSession.h"

namespace {

using torvex::test::MatchSession;
using torvex::test::MatchSessionOptions;

constexpr float kInGameTimeOut = 10.0f;
constexpr float kInGameMasterTimeOut = 30.0f;

MatchSessionOptions FourInOneRoom() {
    MatchSessionOptions options;
    options.networkTimeFollowsFrames = true;
    options.beforeScene = [](int, engine::World&) {
        JsonHelper::FromJson(nlohmann::json{{"inGameBackgroundTimeout", kInGameTimeOut},
                                            {"inGameMasterBackgroundTimeout", kInGameMasterTimeOut}},
                             Settings<NetworkLobbySettings>::Instance().Data);
    };
    return options;
}

class SwitchRoom {
public:
    // Every client measured at its round trip (ms, by client) before the scenes start.
    explicit SwitchRoom(const std::vector<int32_t>& roundTrips) : match(4, FourInOneRoom()) {
        match.EnterAll();
        Measure(roundTrips);
        for (int c = 0; c < 4; ++c) match.BuildScene(c);
        for (int c = 0; c < 4; ++c) match.StartHandshake(c);
        EXPECT_TRUE(match.StepUntil([&] {
            for (int c = 0; c < 4; ++c) {
                if (match.Probe(c).joined.size() != 4) return false;
            }
            return true;
        }));
    }

    void Measure(const std::vector<int32_t>& roundTrips) {
        for (int c = 0; c < 4; ++c) {
            match.Server().SetRoundTripOverride(match.Clients().Rooms().ConnectionOf(c), roundTrips[static_cast<size_t>(c)]);
        }
    }
    // Whether every client knows every member's figure.
    bool Known(const std::vector<int32_t>& roundTrips) {
        bool known = true;
        for (int c = 0; c < 4; ++c) {
            match.Run(c, [&](engine::World&) {
                for (int m = 0; m < 4; ++m) {
                    const int32_t id = match.RoomClient(m).LocalMemberId();
                    const realtime::RoomMember* member = match.RoomClient(c).FindMember(id);
                    if (!member || member->RoundTrip != roundTrips[static_cast<size_t>(m)]) known = false;
                }
            });
        }
        return known;
    }
    // The master as every client still in the room sees it; 0 while they disagree.
    int32_t Master() {
        int32_t seen = -1;
        for (int c = 0; c < 4; ++c) {
            if (!match.RoomClient(c).InRoom()) continue;
            int32_t master = 0;
            match.Run(c, [&](engine::World&) { master = match.RoomClient(c).MasterId(); });
            if (seen != -1 && master != seen) return 0;
            seen = master;
        }
        return seen;
    }
    float TimeOut(int client) {
        float seconds = 0.0f;
        match.Run(client, [&](engine::World&) { seconds = match.RoomClient(client).BackgroundTimeout(); });
        return seconds;
    }
    bool StepUntilMaster(int32_t member, float seconds) {
        return match.StepUntil([&] { return Master() == member; }, static_cast<int>(seconds * 60.0f));
    }

    MatchSession match;
};

// Members 30 and 45 ms faster than the master: the later one in the master's record list takes the
// role, though the other is faster (and not 20 ms faster than the new master, so the role stays).
// A member measured at 0 (not measured) is never taken, nor is one that claims 1 ms in its own
// broadcasts.
TEST(MasterSwitcher, TheLaterQualifyingRecordTakesTheRoleAndNoSelfReportedPingCounts) {
    // The records follow the order the joins were announced in, and the figures reach the members
    // in no set order while a look skips a member not measured yet: the room starts even, so the
    // first look hands nothing over, and the figures that count are known before the next.
    SwitchRoom room({100, 100, 100, 100});
    ASSERT_EQ(room.Master(), 1);
    std::vector<int32_t> order;
    room.match.Run(0, [&](engine::World&) {
        for (const auto& record : PlayerStatManager::Instance()->Records()) {
            if (record->PlayerId() == 2 || record->PlayerId() == 3) order.push_back(record->PlayerId());
        }
    });
    ASSERT_EQ(order.size(), 2u);
    const int32_t earlier = order[0];
    const int32_t later = order[1];
    std::vector<int32_t> figures = {100, 0, 0, 0};
    figures[static_cast<size_t>(earlier - 1)] = 55;
    figures[static_cast<size_t>(later - 1)] = 70;
    room.Measure(figures);
    ASSERT_TRUE(room.match.StepUntil([&] { return room.Known(figures); }, 300));
    EXPECT_EQ(room.TimeOut(0), kInGameMasterTimeOut);
    EXPECT_EQ(room.TimeOut(1), kInGameTimeOut);
    // Member 4 broadcasts a made-up round trip of 1 ms, as a modified client would.
    const auto claim = [&] {
        room.match.Run(3, [&](engine::World&) {
            room.match.RoomClient(3).SendCall(GameNetworkManager::kNetworkViewId, "RPC_UpdatePingTargetPlayer",
                                              realtime::RpcTarget::All, {int16_t{1}});
        });
    };
    claim();
    ASSERT_TRUE(room.StepUntilMaster(later, 12.0f)) << "master " << room.Master();
    claim();
    room.match.StepSeconds(11.0f);
    EXPECT_EQ(room.Master(), later);
    room.match.Run(earlier - 1, [](engine::World&) {
        EXPECT_EQ(PlayerStatManager::Instance()->TryFind(4)->Ping, 1) << "the claim was heard";
    });
    // The time-outs follow the role.
    EXPECT_EQ(room.TimeOut(later - 1), kInGameMasterTimeOut);
    EXPECT_EQ(room.TimeOut(0), kInGameTimeOut);
}

// Exactly 20 ms faster qualifies; a new master looks at once after its promotion, then every 10 s;
// after the game end nobody hands the role over.
TEST(MasterSwitcher, ANewMasterLooksRightAfterItsPromotionThenEveryTenSecondsAndNotAfterTheGameEnd) {
    SwitchRoom room({100, 80, 200, 200});
    ASSERT_TRUE(room.StepUntilMaster(2, 12.0f)) << "master " << room.Master();

    // Member 3 gets faster soon after: member 2 sees it at its next look, 10 s after the last.
    const float promoted = room.match.On(1, [](GameNetworkManager&) { return engine::Time::time(); });
    room.Measure({100, 80, 40, 200});
    room.match.StepSeconds(8.5f);
    EXPECT_EQ(room.Master(), 2) << "no look before 10 s";
    ASSERT_TRUE(room.StepUntilMaster(3, 2.5f)) << "master " << room.Master();
    const float handed = room.match.On(2, [](GameNetworkManager&) { return engine::Time::time(); });
    EXPECT_NEAR(handed - promoted, 10.0f, 0.5f);

    // Member 3 leaves: member 1 (the lowest id) is promoted and hands the role to the faster member
    // 2 at once.
    room.match.On(2, [](GameNetworkManager& s) { s.LeaveRoom(); });
    ASSERT_TRUE(room.StepUntilMaster(2, 1.0f)) << "master " << room.Master();

    // Game end: member 4 becomes far faster, and the role stays.
    room.match.Run(1, [](engine::World&) {
        InGameController::Instance()->CurrentGameMode()->MoveToGameState(GameStates::GameEnd, 0.0f, false);
    });
    ASSERT_TRUE(room.match.StepUntil(
        [&] { return room.match.On(1, [](GameNetworkManager&) { return GameSettings::CurrentGameState(); }) == GameStates::GameEnd; },
        300));
    room.Measure({100, 80, 40, 10});
    room.match.StepSeconds(22.0f);
    EXPECT_EQ(room.Master(), 2);
}

}  // namespace
