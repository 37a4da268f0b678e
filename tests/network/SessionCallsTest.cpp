// The room-level calls between the clients of one match: what a forged call changes (nothing),
// what the gated receivers do before the local join, the master's spawn-request table and the
// avatar announcements the server keeps for later joiners.
#include "core/GameSettings.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/EventManager.h"
#include "network/GameNetworkManager.h"
#include "network/GameNetworkManagerHandlerRealtime.h"
#include "match/PlayerStatManager.h"
#include "match/modes/DefuseGameMode.h"
#include "platform/engine/GameObject.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "tests/support/MatchSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using torvex::test::MatchSession;
using torvex::test::MatchSessionOptions;
using realtime::RpcTarget;
using realtime::Value;

// The cast is unchecked, so the session's handler must be the realtime one, as it is for the
// clients a MatchSession builds. The tests go through it to swap single listeners and to read the
// master's table of open spawn requests.
GameNetworkManagerHandlerRealtime& Adapter(GameNetworkManager& session) {
    return *static_cast<GameNetworkManagerHandlerRealtime*>(session.NetworkHandler());
}

// The call goes straight to the room client on the session's view, past the session's own send
// methods, so a test can send a name, arguments and target that a well-behaved session would not.
// Client indexes start at 0 and player ids at 1, so client 1 sends as player 2. Callers step
// frames before they look at the effect.
void Forge(MatchSession& match, int client, const std::string& name, std::vector<Value> args,
           RpcTarget target = RpcTarget::AllViaServer, int32_t member = 0) {
    match.Run(client, [&](engine::World&) {
        match.RoomClient(client).SendCall(GameNetworkManager::kNetworkViewId, name, target, std::move(args), member);
    });
}

// A match built without these options is not in the bomb mode, and there the bomb calls are
// dropped for that reason. Tests that need a plant, a defuse or an explosion to count have to pass
// them.
MatchSessionOptions BombMode() {
    MatchSessionOptions options;
    options.mode = GameModeTypes::DEFUSE;
    return options;
}

// The bomb mode's plant point and defuser on the client.
glm::vec3 PlantPoint(MatchSession& match, int client) {
    // The accessor is static, so it has to be read inside Run to get this client's value and not
    // another's. The zero vector is also what the tests expect while nothing has been planted.
    glm::vec3 point{0.0f};
    match.Run(client, [&](engine::World&) { point = DefuseGameMode::C4_PlantPoint(); });
    return point;
}

int32_t Defuser(MatchSession& match, int client) {
    // The tests take -1 as no defuser. Starting from 0 keeps a read that never happened from
    // passing for that.
    int32_t id = 0;
    match.Run(client, [&](engine::World&) { id = DefuseGameMode::C4_DefuserPlayerId(); });
    return id;
}

// Every client in the given state, as the master's state change would leave it.
void SetState(MatchSession& match, GameStates state) {
    // The state is written into each client directly and no call is sent, so it holds at once,
    // without stepping frames.
    for (int i = 0; i < match.ClientCount(); ++i) match.Run(i, [&](engine::World&) { GameSettings::CurrentGameState() = state; });
}

// Every client's record of the player on the team.
void SetTeam(MatchSession& match, int32_t player, PlayerTeam team) {
    // Find is dereferenced unchecked, so each client must already have a record of the player:
    // call this only after StartAll has succeeded.
    for (int i = 0; i < match.ClientCount(); ++i) {
        match.Run(i, [&](engine::World&) { PlayerStatManager::Instance()->Find(player)->SetPlayerTeamValue(team); });
    }
}

// The forged calls have the argument shapes the receivers expect, so a drop can only come from the
// sender check. Client 1 sends them as player 2, while player 1 is the master. The second half
// sends two of the calls from the master, to show that it is the sender and not the call that was
// refused.
TEST(SessionCalls, AMasterOnlyCallFromAnotherMemberChangesNothingOnAnyClient) {
    MatchSession match(2, BombMode());
    ASSERT_TRUE(match.StartAll());
    const struct {
        const char* name;
        std::vector<Value> args;
    } forged[] = {
        {"RPC_RoundEnd", {int32_t{1}}},
        {"RPC_FreezeStart", {5.0f}},
        {"RPC_SetPlayerPosition", {int32_t{1}, uint8_t{0}}},
        {"RPC_RemoveDroppedWeapon", {int64_t{7}}},
        {"RPC_ChangeGameState", {static_cast<int32_t>(GameStates::GameEnd)}},
        {"RPC_SetBombOwner", {int32_t{2}}},
        {"RPC_OnBombExploded", {}},
        {"RPC_ForceTeamChange", {int32_t{2}}},
        {"RPC_DistributeDefuseInfo", {true, std::vector<float>{1.0f}}},
        {"RPC_UpdatePlayerStatsForNewPlayer", {std::vector<realtime::Bytes>{}, int32_t{5}}},
    };
    // Each client is compared with what it held before the forged calls, so the test does not
    // depend on the carrier or state that starting a bomb match leaves behind.
    std::vector<int32_t> ownerBefore(2);
    std::vector<GameStates> stateBefore(2);
    for (int i = 0; i < 2; ++i) {
        match.Run(i, [&](engine::World&) {
            ownerBefore[i] = GameSettings::C4_Owner();
            stateBefore[i] = GameSettings::CurrentGameState();
        });
    }
    for (const auto& call : forged) Forge(match, 1, call.name, call.args);
    match.StepFrames(10);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The sender's own client is checked too: a call sent to all through the server comes back
        // to client 1, which must refuse it like the others.
        for (const auto& call : forged) {
            EXPECT_TRUE(match.Logs(i).Contains(std::string("Dropped remote call ") + call.name +
                                              " from player 2: the sender is not the master"))
                << call.name;
        }
        match.Run(i, [&](engine::World&) {
            EXPECT_EQ(GameSettings::C4_Owner(), ownerBefore[i]);
            EXPECT_EQ(GameSettings::CurrentGameState(), stateBefore[i]);
        });
        EXPECT_EQ(match.Probe(i).bombExplosions, 0);
    }

    // The same call from the master is applied everywhere.
    SetState(match, GameStates::BombPlanted);
    // The explosion counts only while a bomb is planted, which is why every client was put into
    // BombPlanted first. Without that the master's own call would be dropped as well.
    Forge(match, 0, "RPC_SetBombOwner", {int32_t{2}});
    Forge(match, 0, "RPC_OnBombExploded", {});
    match.StepFrames(10);
    for (int i = 0; i < 2; ++i) {
        match.Run(i, [&](engine::World&) { EXPECT_EQ(GameSettings::C4_Owner(), 2); });
        // One and not two: the forged explosion earlier in the test must not have been counted.
        EXPECT_EQ(match.Probe(i).bombExplosions, 1);
    }
}

// Every call on view 100 has one argument shape: with one argument more, or its last of another
// type, it is dropped on every client, the sender's own included.
TEST(SessionCalls, ACallWithArgumentsOfTheWrongCountOrTypeIsDroppedOnEveryClient) {
    MatchSession match(2);
    ASSERT_TRUE(match.StartAll());
    const struct {
        const char* name;
        std::vector<Value> args;  // the shape the call has
    } calls[] = {
        {"RPC_BoughtWeapon", {uint8_t{1}, int32_t{2}}},
        {"RPC_ChangeGameState", {int32_t{1}}},
        {"RPC_ChangePlayerTeam", {uint8_t{1}}},
        {"RPC_ChangeSight", {int32_t{1}, true}},
        {"RPC_DistributeDefuseInfo", {true, std::vector<float>{1.0f}}},
        {"RPC_EndSpawnRequest", {}},
        {"RPC_ForceTeamChange", {int32_t{1}}},
        {"RPC_FreezeStart", {5.0f}},
        {"RPC_InstantiatePlayerInNetwork", {int32_t{1001}, glm::vec3(0.0f), glm::quat(1, 0, 0, 0)}},
        {"RPC_OnBombDefused", {int32_t{1}}},
        {"RPC_OnBombExploded", {}},
        {"RPC_OnBombPlanted", {glm::vec3(0.0f)}},
        {"RPC_PickupWeapon", {int64_t{7}}},
        {"RPC_PlayerCollectedRoomData", {}},
        {"RPC_PlayerJoinRoom", {}},
        {"RPC_ReceivedPlayfabDataForNewPlayer", {}},
        {"RPC_RemoveDroppedWeapon", {int64_t{7}}},
        {"RPC_RequestPlayerStats", {}},
        {"RPC_RequestSpawnPoint", {}},
        {"RPC_RoundEnd", {int32_t{1}}},
        {"RPC_SendChatMessage", {std::string("hi"), uint8_t{0}}},
        {"RPC_SetBombOwner", {int32_t{2}}},
        {"RPC_SetPlayerPosition", {int32_t{1}, uint8_t{0}}},
        {"RPC_UpdatePingTargetPlayer", {int16_t{50}}},
        {"RPC_UpdatePlayerStatsForNewPlayer", {std::vector<realtime::Bytes>{}, int32_t{5}}},
    };
    // From the master, so that the calls only the master may send reach their argument check.
    for (const auto& call : calls) {
        // The copy keeps the table's shape intact for the second pass. RPC_BoughtWeapon, for
        // example, takes two arguments and is sent here with three.
        std::vector<Value> longer = call.args;
        longer.emplace_back(int32_t{0});
        Forge(match, 0, call.name, longer);
    }
    match.StepFrames(10);
    for (const auto& call : calls) {
        // A call without arguments has no last one to retype, and back() on an empty vector is
        // undefined. Such calls are tested only with the extra argument.
        if (call.args.empty()) continue;
        std::vector<Value> retyped = call.args;
        // No shape in the table ends in a string, so a string is the wrong type for each of them.
        // RPC_SendChatMessage does take a string, but first; its last argument is a byte. A new
        // call whose last argument is a string would need another replacement here.
        retyped.back() = std::string("x");
        Forge(match, 0, call.name, retyped);
    }
    match.StepFrames(10);
    for (int i = 0; i < 2; ++i) {
        for (const auto& call : calls) {
            const std::string dropped =
                std::string("Dropped remote call ") + call.name + " from player 1: unexpected arguments";
            // Once: the retyped call repeats the reason of the longer one.
            EXPECT_EQ(match.Logs(i).CountContaining(dropped), 1) << i << " " << call.name;
        }
    }
}

// The bomb carrier is room state: what one member publishes every member reads, with no call.
TEST(SessionCalls, TheBombCarrierIsReadFromTheRoomState) {
    MatchSession match(2);
    ASSERT_TRUE(match.StartAll());
    match.Run(1, [&](engine::World&) { EXPECT_EQ(GameSettings::C4_Owner(), -1) << "no carrier yet"; });
    match.Run(0, [&](engine::World&) { GameSettings::SetC4_Owner(2); });
    // The write travels through the room, so the other client sees it only after some frames.
    match.StepFrames(5);
    for (int i = 0; i < 2; ++i) {
        match.Run(i, [&](engine::World&) { EXPECT_EQ(GameSettings::C4_Owner(), 2) << "client " << i; });
    }
    // A value of another type under the key reads as no carrier, not as a wrong one.
    match.Run(0, [&](engine::World&) {
        // This writes under the raw key, past SetC4_Owner, to get a value of the wrong type into
        // the room. The text holds the digit of a real player id, and the reader must still not
        // convert it.
        match.RoomClient(0).SetRoomProperties({{"BombOwner", std::string("2")}});
    });
    match.StepFrames(5);
    match.Run(1, [&](engine::World&) { EXPECT_EQ(GameSettings::C4_Owner(), -1); });
    EXPECT_TRUE(match.Logs(1).Contains("\"BombOwner\" is not a 32-bit player id"));
}

// The match is not in the bomb mode, yet the logged reason is that the defuser is not the sender,
// so the receiver compares those two before it looks at the mode. Player 2 names player 1 as the
// defuser, and both clients have to refuse that.
TEST(SessionCalls, ADefuseIsAppliedOnlyFromTheDefuserAndBadArgumentsAreDropped) {
    MatchSession match(2);
    ASSERT_TRUE(match.StartAll());
    Forge(match, 1, "RPC_OnBombDefused", {int32_t{1}}, RpcTarget::All);  // names the master
    Forge(match, 1, "RPC_SetBombOwner", {std::string("2")});                 // wrong type, from anyone
    Forge(match, 1, "RPC_NoSuchCall", {});
    match.StepFrames(10);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Defuser(match, i), -1);
        EXPECT_TRUE(match.Logs(i).Contains("Dropped remote call RPC_OnBombDefused from player 2: the defuser is not the sender"));
    }
    EXPECT_TRUE(match.Logs(0).Contains("Dropped unknown remote call RPC_NoSuchCall from player 2"));

    // An entry the session left empty is named in the log, and the call goes no further.
    match.On(0, [](GameNetworkManager& s) {
        // This is a copy of the whole group, and SetListenersDefuse puts the whole group back.
        // Starting from the current one keeps the other entries working, so that only
        // OnBombPlanted is empty.
        auto listeners = Adapter(s).ListenersDefuse();
        listeners.OnBombPlanted = nullptr;
        Adapter(s).SetListenersDefuse(listeners);
    });
    Forge(match, 1, "RPC_OnBombPlanted", {glm::vec3(1, 2, 3)}, RpcTarget::All);
    match.StepFrames(10);
    // Only client 0 lost its listener, so only its log is checked. The missing entry is reported
    // although the match is not in the bomb mode, which means it is noticed before the mode check
    // can drop the call.
    EXPECT_TRUE(match.Logs(0).Contains("Error in RPC_OnBombPlanted. OnBombPlanted is null."));
    EXPECT_EQ(PlantPoint(match, 0), glm::vec3(0.0f));
}

// A team change names Blue or Red; whether the sender may switch now is his client's rule.
TEST(SessionCalls, ATeamChangeIsTakenOnlyForBlueOrRed) {
    MatchSession match(2);
    ASSERT_TRUE(match.StartAll());
    // The one valid value, 2 for Red, comes last, so it also shows that three refused calls do not
    // stop a later good one. 0 and 3 are values close to the valid one, and 7 lies further out.
    for (const uint8_t team : {uint8_t{7}, uint8_t{0}, uint8_t{3}, uint8_t{2}}) {
        Forge(match, 1, "RPC_ChangePlayerTeam", {team}, RpcTarget::Others);
    }
    match.StepFrames(10);
    // The whole list is compared, so one entry means that none of the refused values raised a team
    // change. Client 1 is not checked because the calls went to the others only.
    EXPECT_EQ(match.Probe(0).teams, (std::vector<std::pair<int32_t, int32_t>>{{2, static_cast<int32_t>(PlayerTeam::RedTeam)}}));
    // The values are int here and not uint8_t, because streaming a uint8_t into the failure
    // message would print a character instead of the number.
    for (const int team : {7, 0, 3}) {
        EXPECT_TRUE(match.Logs(0).Contains("Dropped remote call RPC_ChangePlayerTeam from player 2: team " +
                                           std::to_string(team) + " is neither Blue nor Red"))
            << team;
    }
    match.Run(0, [](engine::World&) { EXPECT_EQ(PlayerStatManager::Instance()->Find(2)->PlayerTeamValue(), PlayerTeam::RedTeam); });
}

// A member's view ids are its own (member id x 1000 and up); the fixed ids below are the scene's.
TEST(SessionCalls, AnAvatarAnnouncementBindsOnlyAViewOfItsSendersRange) {
    MatchSession match(2);
    ASSERT_TRUE(match.StartAll());
    // Player 2's own ids start at 2000. The list holds the session's view and two more scene ids,
    // 999 just below the first member's range, 1001 from player 1's range, 3001 from that of a
    // member who is not in this room, and -2000, which has the right digits but the wrong sign.
    const int32_t views[] = {GameNetworkManager::kNetworkViewId, 101, 102, 999, 1001, 3001, -2000};
    for (const int32_t view : views) {
        Forge(match, 1, "RPC_InstantiatePlayerInNetwork", {view, glm::vec3(0.0f), glm::quat(1, 0, 0, 0)}, RpcTarget::All);
    }
    match.StepFrames(10);
    // The session's own view still carries the room's calls.
    Forge(match, 0, "RPC_SendChatMessage", {std::string("still heard"), uint8_t{0}}, RpcTarget::All);
    match.StepFrames(10);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        for (const int32_t view : views) {
            EXPECT_TRUE(match.Logs(i).Contains("Dropped remote call RPC_InstantiatePlayerInNetwork from player 2: view " +
                                               std::to_string(view) + " is not in its range"))
                << view;
        }
        // If an announcement had taken over the session's view, later calls on that view would no
        // longer reach the session. The chat line arriving exactly once on both clients shows that
        // the binding is unchanged.
        EXPECT_EQ(match.Probe(i).chat, std::vector<std::string>{"still heard"});
        match.Run(i, [&](engine::World&) { EXPECT_EQ(match.Session(i).FindPlayerByActorID(2), nullptr); });
    }

    // A view of its own range is bound.
    Forge(match, 1, "RPC_InstantiatePlayerInNetwork", {int32_t{2001}, glm::vec3(0.0f), glm::quat(1, 0, 0, 0)}, RpcTarget::All);
    match.StepFrames(10);
    for (int i = 0; i < 2; ++i) {
        // Id 2001 lies in player 2's range, so the call that was refused for the ids above now
        // gives both clients an avatar for player 2.
        match.Run(i, [&](engine::World&) { EXPECT_NE(match.Session(i).FindPlayerByActorID(2), nullptr) << i; });
    }
}

// Outside the bomb mode no bomb call changes a match, whoever sends it and whatever its state.
TEST(SessionCalls, BombCallsChangeNothingOutsideTheBombMode) {
    MatchSession match(2);
    ASSERT_TRUE(match.StartAll());
    // Player 2 is put on Red and made the carrier, so that his plant is not refused for his team
    // or for lack of the bomb. What is left to stop it is the mode.
    SetTeam(match, 2, PlayerTeam::RedTeam);
    match.Run(0, [](engine::World&) { GameSettings::SetC4_Owner(2); });
    for (const GameStates state : {GameStates::Playing, GameStates::GameEnd}) {
        SetState(match, state);
        Forge(match, 1, "RPC_OnBombPlanted", {glm::vec3(1, 2, 3)}, RpcTarget::All);
        Forge(match, 1, "RPC_OnBombDefused", {int32_t{2}}, RpcTarget::All);
        Forge(match, 0, "RPC_OnBombExploded", {});
        // Even the master's call is ignored here: the carrier stays 2 although the call names 1.
        // SetC4_Owner did work above because it writes the room state and does not go through this
        // call.
        Forge(match, 0, "RPC_SetBombOwner", {int32_t{1}});
        match.StepFrames(10);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            match.Run(i, [&](engine::World&) {
                EXPECT_EQ(GameSettings::CurrentGameState(), state);
                EXPECT_EQ(GameSettings::C4_Owner(), 2);
            });
            EXPECT_EQ(PlantPoint(match, i), glm::vec3(0.0f));
            EXPECT_EQ(Defuser(match, i), -1);
            EXPECT_EQ(match.Probe(i).bombExplosions, 0);
            // The same reason comes up in both passes, and the logs are not cleared in between, so
            // this asks only that the line is there and not how often.
            EXPECT_TRUE(match.Logs(i).Contains(
                "Dropped remote call RPC_OnBombPlanted from player 2: the match is not in the bomb mode"));
        }
    }
}

// In the bomb mode the carrier on Red plants while the round plays, a Blue player defuses the
// planted bomb, and the master's explosion counts only while it is planted.
TEST(SessionCalls, BombCallsApplyOnlyInTheirStateAndFromTheirSender) {
    MatchSession match(2, BombMode());
    ASSERT_TRUE(match.StartAll());
    SetTeam(match, 1, PlayerTeam::BlueTeam);
    SetTeam(match, 2, PlayerTeam::RedTeam);
    for (int i = 0; i < 2; ++i) {
        match.Run(i, [](engine::World&) {
            // Both players get full health on both clients, so that no case depends on what the
            // start of the match left them with.
            for (int32_t player : {1, 2}) PlayerStatManager::Instance()->Find(player)->Health = PlayerStats::kFullHealth;
        });
    }
    match.Run(0, [](engine::World&) { GameSettings::SetC4_Owner(2); });
    // NaN is put into one component only, so the check has to look at the components and not just
    // at a point that is wrong as a whole.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row is refused by the check that its reason names. In the state reasons the first
    // number is the state the call needs and the second the one the client is in. "Not in game
    // state 4 but 7" is a plant, which needs Playing (4), arriving in RoundEnd (7); an explosion
    // needs BombPlanted (5) and meets BombDefused (6).
    const struct {
        const char* name;
        GameStates state;
        int sender;
        const char* method;
        std::vector<Value> args;
        const char* dropped;  // the log's reason
    } refused[] = {
        {"a plant by a Blue player", GameStates::Playing, 0, "RPC_OnBombPlanted", {glm::vec3(1, 2, 3)},
         "player 1: the sender is not the bomb carrier on Red"},
        {"a plant after the round", GameStates::RoundEnd, 1, "RPC_OnBombPlanted", {glm::vec3(1, 2, 3)},
         "player 2: not in game state 4 but 7"},
        {"a plant nowhere", GameStates::Playing, 1, "RPC_OnBombPlanted", {glm::vec3(nan, 0, 0)},
         "player 2: the plant point is not finite"},
        {"a defuse before the plant", GameStates::Playing, 0, "RPC_OnBombDefused", {int32_t{1}},
         "player 1: not in game state 5 but 4"},
        {"a defuse by a Red player", GameStates::BombPlanted, 1, "RPC_OnBombDefused", {int32_t{2}},
         "player 2: the defuser is not on Blue"},
        {"an explosion of no planted bomb", GameStates::BombDefused, 0, "RPC_OnBombExploded", {},
         "the master: not in game state 5 but 6"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // The state is set anew for each row, so a row does not depend on the one before it.
        SetState(match, c.state);
        // The method is a char pointer, so it is wrapped in a string to compare the text and not
        // the address. The explosion is the master's call and goes through the server, as in the
        // other tests; plants and defuses go to all.
        const RpcTarget target = std::string(c.method) == "RPC_OnBombExploded" ? RpcTarget::AllViaServer : RpcTarget::All;
        Forge(match, c.sender, c.method, c.args, target);
        match.StepFrames(10);
        for (int i = 0; i < 2; ++i) {
            match.Run(i, [&](engine::World&) { EXPECT_EQ(GameSettings::CurrentGameState(), c.state) << i; });
            // A refused call must also leave no trace in the bomb's data. The rows share one
            // match, so a plant point or defuser left by one of them would show up in the next
            // ones too.
            EXPECT_EQ(PlantPoint(match, i), glm::vec3(0.0f)) << i;
            EXPECT_EQ(Defuser(match, i), -1) << i;
            EXPECT_EQ(match.Probe(i).bombExplosions, 0) << i;
            EXPECT_TRUE(match.Logs(i).Contains(std::string("Dropped remote call ") + c.method + " from " + c.dropped)) << i;
        }
    }

    // The carrier plants and a Blue player defuses: every client follows the master's states.
    const auto stateEverywhere = [&](GameStates state) {
        // The condition is polled, because the master changes the state first and the other client
        // follows over the room. The flag starts as true on each poll and is narrowed by each
        // client, so a client that has not followed yet keeps the wait going.
        return match.StepUntil([&] {
            bool all = true;
            for (int i = 0; i < 2; ++i) match.Run(i, [&](engine::World&) { all = all && GameSettings::CurrentGameState() == state; });
            return all;
        }, 120);
    };
    // The last refused row left the clients in BombDefused, where a plant would be dropped.
    SetState(match, GameStates::Playing);
    const glm::vec3 siteA(26, 1, -16);
    Forge(match, 1, "RPC_OnBombPlanted", {siteA}, RpcTarget::All);
    ASSERT_TRUE(stateEverywhere(GameStates::BombPlanted));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(PlantPoint(match, i), siteA) << i;
    Forge(match, 0, "RPC_OnBombExploded", {});
    match.StepFrames(10);
    // The count covers the whole match, so 1 also confirms that the refused explosion from the
    // table was never counted.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(match.Probe(i).bombExplosions, 1) << i;
    // A defuse after the explosion changes nothing: the round is Red's.
    match.Run(0, [&](engine::World&) { match.Session(0).OnBombDefused(); });
    // The defuse was made through the master's own session and not forged. The round still ends,
    // but with no defuser recorded on either client.
    ASSERT_TRUE(stateEverywhere(GameStates::RoundEnd));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Defuser(match, i), -1) << i;
}

// The clients are started by hand and not with StartAll, because the test needs a time when the
// master has joined and client 1 is in the room but has not. A team change sent in that time must
// be lost for client 1, and one sent after the join must arrive.
TEST(SessionCalls, GatedReceiversDropWhatComesBeforeTheLocalJoin) {
    MatchSession match(2);
    match.EnterRoom(0);
    match.BuildScene(0);
    match.StartHandshake(0);
    ASSERT_TRUE(match.StepUntil([&] { return match.Probe(0).joined.size() == 1; }));
    // The joiner's requests reach the master 1.5 s late: until then it stays unannounced.
    match.EnterRoom(1);
    match.BuildScene(1);
    // The delay is counted in frames: 90 are 1.5 s at 60 a second. It holds back what goes to the
    // master, so client 1 gets no answer to its request and cannot announce itself. The 30 frames
    // below and the 10 after the team change stay well within it.
    match.DelayDeliveryTo(0, 90);
    match.StartHandshake(1);
    match.StepFrames(30);

    // The event is raised in the master's world, so the change takes the session's normal way out
    // to the others and is not forged.
    const auto joinTeam = [&](PlayerTeam team) {
        match.Run(0, [&](engine::World&) {
            EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(1, team)));
        });
    };
    joinTeam(PlayerTeam::RedTeam);
    match.StepFrames(10);
    EXPECT_TRUE(match.Probe(1).teams.empty());

    match.DelayDeliveryTo(0, 0);
    ASSERT_TRUE(match.StepUntil([&] { return match.Session(1).IsDataUpdated(); }, 400));
    match.StepFrames(10);
    EXPECT_TRUE(match.Probe(1).teams.empty());  // dropped, not held for later

    joinTeam(PlayerTeam::BlueTeam);
    match.StepFrames(10);
    // Only Blue is in the list: the earlier Red change is neither replayed nor put before it.
    EXPECT_EQ(match.Probe(1).teams, (std::vector<std::pair<int32_t, int32_t>>{{1, static_cast<int32_t>(PlayerTeam::BlueTeam)}}));
    // Member ids start at 1, so 0 means that the master's session has received no team change at
    // all.
    EXPECT_EQ(match.Session(0).LastPlayerJoinTeamData().PlayerID(), 0);  // its own change does not come back
}

// The test follows the table through one full cycle: a request opens an entry, a repeat is ignored
// while the entry is there, the answer removes it, and then a new request gets through. An answer
// for player 1 must leave player 2's entry alone.
TEST(SessionCalls, TheMasterHandlesOneSpawnRequestPerMemberUntilItEnds) {
    MatchSession match(2);
    ASSERT_TRUE(match.StartAll());
    int requests = 0;
    std::vector<int32_t> results;
    // The master only counts the requests; client 1 records the answers it gets.
    match.On(0, [&](GameNetworkManager& session) {
        auto listeners = Adapter(session).Listeners();
        listeners.RequestSpawnPoint = [&](int32_t) { ++requests; };
        Adapter(session).SetListeners(listeners);
    });
    match.On(1, [&](GameNetworkManager& session) {
        auto listeners = Adapter(session).Listeners();
        // The session's own listener is kept and called after recording, so that the client still
        // handles the answer and logs the unknown point. It is captured by value because this
        // local is gone when the answer arrives.
        auto real = listeners.ResultSpawnPoint;
        listeners.ResultSpawnPoint = [&, real](int32_t id, uint8_t point) {
            results.push_back(point);
            real(id, point);
        };
        Adapter(session).SetListeners(listeners);
        session.RequestSpawn();
        // The second request is sent while the first is still open, so the master's listener must
        // run only once for the two.
        session.RequestSpawn();
    });
    match.StepFrames(10);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(match.On(0, [](GameNetworkManager& s) { return Adapter(s).RequestSpawnPoints().size(); }), 1u);

    // An id the map has no point for: nothing spawns, and the request still ends.
    match.On(0, [](GameNetworkManager& s) { s.NetworkHandler()->ResultSpawn(2, 250); });
    match.StepFrames(10);
    EXPECT_EQ(results, std::vector<int32_t>{250});
    EXPECT_TRUE(match.Logs(1).Contains("Could not find spawn point id 250"));
    EXPECT_EQ(match.On(0, [](GameNetworkManager& s) { return Adapter(s).RequestSpawnPoints().size(); }), 0u);
    match.Run(1, [&](engine::World&) { EXPECT_EQ(match.Session(1).LocalPlayer(), nullptr); });

    match.On(1, [](GameNetworkManager& s) { s.RequestSpawn(); });
    match.StepFrames(10);
    // The count going from 1 to 2 shows that the entry was really released by the failed answer.
    EXPECT_EQ(requests, 2);

    // An answer for another member ends nothing of this one's.
    match.On(0, [](GameNetworkManager& s) { s.NetworkHandler()->ResultSpawn(1, 250); });
    match.StepFrames(10);
    EXPECT_EQ(match.On(0, [](GameNetworkManager& s) { return Adapter(s).RequestSpawnPoints().count(2); }), 1u);
}

// Avatars are announced before the third client enters, so it can learn of them only from what the
// server kept. Client 1 announces twice and client 0 once; the joiner must get two announcements
// and not three.
TEST(SessionCalls, ALaterJoinerGetsOnlyTheLatestAvatarOfEachMember) {
    MatchSession match(3);
    match.EnterRoom(0);
    match.EnterRoom(1);
    match.BuildScene(0);
    match.BuildScene(1);
    match.StartHandshake(0);
    match.StartHandshake(1);
    // Both members must have joined before they announce avatars, or a join gate could drop the
    // announcements.
    ASSERT_TRUE(match.StepUntil([&] { return match.Probe(1).joined.size() == 2; }));
    match.On(1, [](GameNetworkManager& s) {
        s.InstantiatePlayerInNetwork(glm::vec3(1, 0, 0), glm::quat(1, 0, 0, 0));
        // The second announcement replaces the first one the server kept for player 2, so x = 2
        // must reach the joiner and x = 1 must not.
        s.InstantiatePlayerInNetwork(glm::vec3(2, 0, 0), glm::quat(1, 0, 0, 0));
    });
    match.On(0, [](GameNetworkManager& s) { s.InstantiatePlayerInNetwork(glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0)); });
    match.StepFrames(10);

    struct Seen {
        int32_t player;
        float x;
    };
    std::vector<Seen> seen;
    match.EnterRoom(2);
    match.BuildScene(2);
    match.On(2, [&](GameNetworkManager& session) {
        auto listeners = Adapter(session).Listeners();
        // The recorder replaces the session's listener without calling it, so client 2 only notes
        // player and position and creates no avatar. It is set before the handshake starts, so
        // that the announcements are recorded as they arrive.
        listeners.InstantiatePlayerInNetwork = [&](int32_t player, int32_t, const glm::vec3& p, const glm::quat&) {
            seen.push_back({player, p.x});
        };
        Adapter(session).SetListeners(listeners);
    });
    match.StartHandshake(2);
    match.StepFrames(20);
    // This is an assertion and not an expectation because the lines below index both entries.
    ASSERT_EQ(seen.size(), 2u);
    // Player 2 announced before player 1, so the order of arrival need not follow the ids. Sorting
    // makes index 0 player 1, with x = 5, and index 1 player 2, with x = 2.
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.player < b.player; });
    EXPECT_EQ(seen[0].player, 1);
    EXPECT_EQ(seen[0].x, 5.0f);
    EXPECT_EQ(seen[1].player, 2);
    EXPECT_EQ(seen[1].x, 2.0f);
}

}  // namespace
