// The bomb mode's team strips on the match screen of one client in an online room: the slots the
// room's size gives, how the strips follow kills, spawns, team joins, leaves and rebuilds, and that
// they are gone in the other modes.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/EventManager.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerSpawn.h"
#include "hud/RoomUI.h"
#include "hud/TeamPlayerIndicator.h"
#include "match/EventPlayerKilled.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "match/modes/DefuseGameMode.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Image.h"
#include "tests/support/MatchSession.h"

namespace {

using torvex::test::MatchSession;
using State = PlayerStatManager::PlayerStateData::State;

// Yields null once the strip is gone, which the last test relies on. The tests call it only inside
// `StripRoom::On`, so the singletons are looked up while client 0's world is the one being run.
TeamPlayerIndicator* Strips() { return RoomController::Instance()->ru->TeamPlayerIndicator.Get(); }

// Blue's slots, "|", Red's: A alive, D dead, - empty.
std::string Read(const TeamPlayerIndicator& strips) {
    // Turns the slots into one comparable string in vector order. In a room of ten, a result such
    // as "AAD--|-----" means two living and one dead Blue, with no Red slot taken.
    std::string read;
    const auto& slots = strips.TeamImages();
    for (size_t i = 0; i < slots.size(); ++i) {
        // The bar goes in just before the slot at index MaxTeamPlayers, which is Red's first, so
        // five Blue slots put it between indices 4 and 5.
        if (static_cast<int32_t>(i) == strips.MaxTeamPlayers()) read += '|';
        // There is no default branch: a state outside these three would add no letter, and the
        // shortened string would fail the comparison.
        switch (slots[i].PlayerState) {
            case PlayerState::Alive: read += 'A'; break;
            case PlayerState::Dead: read += 'D'; break;
            case PlayerState::Disabled: read += '-'; break;
        }
    }
    return read;
}

// One client alone in a room of that size, its scene running the mode; nobody joins a team or
// starts a round unless the test does.
class StripRoom {
public:
    // The order matters: the room comes before the scene, and the scene before the mode can be
    // looked up in it. The mode is adjusted before the first frames run.
    StripRoom(GameModeTypes mode, uint8_t maxPlayers) : match(1, Options(mode, maxPlayers)) {
        match.EnterRoom(0);
        match.BuildScene(0);
        match.Run(0, [](engine::World&) {
            // In the other modes the cast gives null and the block is skipped, so the same
            // constructor serves every mode tested here.
            if (auto* bomb = dynamic_cast<DefuseGameMode*>(InGameController::Instance()->CurrentGameMode())) {
                bomb->_gameStartState = GameStates::WarpUp;
                // More than either room size used here (9 and 10), so the number of players
                // present cannot match it.
                bomb->_roundStartPlayers = 99;
            }
        });
        // Gives the scene's scripts frames to start in; the last test looks for the result of that
        // start right after construction.
        match.StepFrames(3);
    }
    // The work is done before this returns, since `Strip` reads a local filled by its lambda. A
    // failed ASSERT inside `fn` leaves only that lambda, and the test body goes on after the call.
    void On(const std::function<void()>& fn) {
        match.Run(0, [&](engine::World&) { fn(); });
    }
    // Copies the state out as text, so that nothing belonging to the client's world is held after
    // the call.
    std::string Strip() {
        std::string read;
        On([&] { read = Read(*Strips()); });
        return read;
    }

    MatchSession match;

private:
    // Static because it runs in the initialiser of `match`, before the object is fully built.
    static torvex::test::MatchSessionOptions Options(GameModeTypes mode, uint8_t maxPlayers) {
        torvex::test::MatchSessionOptions options;
        options.mode = mode;
        options.maxPlayers = maxPlayers;
        return options;
    }
};

TEST(TeamStrip, TheRoomsSizeGivesHalfTheSlotsToBlueAndTheRestToRedBlueFillingFromItsFarEnd) {
    // The odd room shows the rounding: half of 9 is 4 for Blue, and Red takes the remaining 5.
    const struct {
        uint8_t maxPlayers;
        size_t blue;
        size_t red;
    } rooms[] = {{10, 5, 5}, {9, 4, 5}};
    for (const auto& r : rooms) {
        SCOPED_TRACE(static_cast<int>(r.maxPlayers));
        StripRoom room(GameModeTypes::DEFUSE, r.maxPlayers);
        room.On([&] {
            TeamPlayerIndicator& strips = *Strips();
            const auto& slots = strips.TeamImages();
            // Fatal, because the loop below derives each slot's team and position from these
            // counts.
            ASSERT_EQ(slots.size(), r.blue + r.red);
            ASSERT_EQ(strips.TeamAPanel->ChildCount(), r.blue);
            ASSERT_EQ(strips.TeamBPanel->ChildCount(), r.red);
            for (size_t i = 0; i < slots.size(); ++i) {
                const bool blue = i < r.blue;
                EXPECT_EQ(slots[i].PlayerTeam, blue ? PlayerTeam::BlueTeam : PlayerTeam::RedTeam) << i;
                EXPECT_EQ(slots[i].PlayerState, PlayerState::Disabled) << i;
                EXPECT_FALSE(slots[i].Image->GetGameObject()->ActiveSelf()) << "an empty slot shows no icon";
                // Slot 0 is the Blue strip's last icon; Red's slots follow its icons in order.
                engine::Transform* icon = slots[i].Image->GetTransform();
                // With five Blue slots, slot 0 sits at sibling 4 and slot 4 at sibling 0, while
                // slot 5 is Red's sibling 0. In the room of nine, slot 0 sits at sibling 3 and
                // slot 4 is already Red's first.
                EXPECT_EQ(icon->GetSiblingIndex(), blue ? static_cast<int>(r.blue - 1 - i) : static_cast<int>(i - r.blue)) << i;
            }
            EXPECT_FALSE(strips.StripsShown()) << "hidden until a round starts";
        });
    }
}

TEST(TeamStrip, KillsSpawnsJoinsLeavesAndRebuildsMoveTheSlotsInOrderAliveDeadEmpty) {
    StripRoom room(GameModeTypes::DEFUSE, 10);
    // Players 7 and 8 are Blue, 9 is on no team yet, 5 is Red.
    room.On([] {
        PlayerStatManager* stats = PlayerStatManager::Instance();
        for (const auto& [id, team] : {std::pair{7, PlayerTeam::BlueTeam}, std::pair{8, PlayerTeam::BlueTeam},
                                       std::pair{5, PlayerTeam::RedTeam}}) {
            PlayerStats* record = stats->Create(id, "P" + std::to_string(id));
            record->SetPlayerTeamValue(team);
            // Full health makes these records count as living when a rebuild reads the registry.
            record->Health = PlayerStats::kFullHealth;
        }
        stats->Create(9, "P9");
    });
    const auto send = [&](const std::function<void()>& what) {
        room.On(what);
        room.match.StepFrames(1);  // a spawn shows at the end of its frame
    };
    // The returned action keeps its own copy of the team, since it runs long after this call has
    // ended. The victim is player 8 in both uses, though the first names Red: no Blue slot changes
    // then, so the team in the event decides and not the registry.
    const auto kill = [](PlayerTeam team) {
        return [team] { EventManager::Send(EventPlayerKilled::Create(PlayerKilldData(5, PlayerTeam::RedTeam, 8, team, 0, 0, 2))); };
    };
    // The steps build on each other: each expected strip is the previous one changed by a single
    // action, so they cannot be reordered or run alone.
    const struct {
        const char* what;
        std::function<void()> act;
        const char* strip;
    } steps[] = {
        {"a rebuild from Blue alive, dead, alive", [] {
             // The input order is not kept: living slots are packed first, giving AAD. The entry
             // without a team takes no slot on either side.
             Strips()->UpdateStates({{PlayerTeam::BlueTeam, State::Alive}, {PlayerTeam::BlueTeam, State::Dead},
                                     {PlayerTeam::BlueTeam, State::Alive}, {PlayerTeam::None, State::Disabled}});
         }, "AAD--|-----"},
        {"a kill in a team without a living icon", kill(PlayerTeam::RedTeam), "AAD--|-----"},
        {"a spawn in a team without a dead icon", [] { EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(5))); },
         "AAD--|-----"},
        {"a join to no team marks a Red slot dead",
         [] { EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(9, PlayerTeam::None))); }, "AAD--|D----"},
        {"a kill turns the team's last living slot dead", kill(PlayerTeam::BlueTeam), "ADD--|D----"},
        {"a spawn turns the team's first dead slot alive", [] { EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(7))); },
         "AAD--|D----"},
        {"a living leaver dies, then a dead slot empties", [] {
             // Traced on Blue: AAD-- first becomes ADD-- as the last living icon dies, then AD---
             // as one dead slot empties.
             EventManager::Send(EventPlayerDisconnect::Create(PlayerDisconnectedData("P8", 8, PlayerTeam::BlueTeam, false, "")));
         }, "AD---|D----"},
        {"a leaver on no team changes nothing", [] {
             EventManager::Send(EventPlayerDisconnect::Create(PlayerDisconnectedData("P9", 9, PlayerTeam::None, true, "")));
         }, "AD---|D----"},
        {"a living Blue player joining Red leaves Blue as a leaver and shows dead on Red",
         [] { EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(7, PlayerTeam::RedTeam))); }, "D----|DD---"},
    };
    for (const auto& step : steps) {
        // `send` also steps a frame, so the strip is read only after a spawn has had time to show.
        // The last step goes from AD---|D---- to D----|DD---, as the single living Blue slot dies
        // and empties before Red gains a dead one.
        send(step.act);
        EXPECT_EQ(room.Strip(), step.strip) << step.what;
    }
    room.On([] {
        const TeamPlayerIndicator& strips = *Strips();
        // Blue reads D---- by now, so slot 0 is its one dead slot. A dead slot keeps its icon and
        // is told apart by colour, whereas an empty one hides it.
        const TeamPlayerIndicatorImage& dead = strips.TeamImages()[0];
        EXPECT_TRUE(dead.Image->GetGameObject()->ActiveSelf());
        EXPECT_EQ(dead.Image->Color(), strips.DeadColor);
    });
    // The session's rebuild reads the registry: every enabled record by team and health.
    room.On([] {
        PlayerStatManager* stats = PlayerStatManager::Instance();
        // Health 0 makes the Red record count as dead, and the disabled record of player 8 should
        // not be counted at all.
        stats->TryFind(5)->Health = 0;
        stats->TryFind(8)->Enabled = false;
        Strips()->UpdateStates(stats->GetPlayerStates());
        const TeamPlayerIndicator& strips = *Strips();
        // This index is Red's first slot. As a rebuild puts the living first, the dead colour here
        // means no living Red was counted.
        EXPECT_EQ(strips.TeamImages()[static_cast<size_t>(strips.MaxTeamPlayers())].Image->Color(), strips.DeadColor);
    });
    // Only Blue's five letters are compared. Player 9, who has no team, must not take a slot there
    // either.
    EXPECT_EQ(room.Strip().substr(0, 5), "-----") << "7 is Red now, 8 has left";
}

TEST(TeamStrip, InTheOtherModesTheStripsAreGoneAfterTheirStart) {
    for (const GameModeTypes mode : {GameModeTypes::TDM, GameModeTypes::FFA}) {
        SCOPED_TRACE(static_cast<int>(mode));
        StripRoom room(mode, 10);
        room.On([] {
            EXPECT_EQ(Strips(), nullptr);
            // Searches the world itself, so a cleared reference in the room's UI would not be
            // enough to pass.
            EXPECT_EQ(engine::World::Get().FindObjectOfType<TeamPlayerIndicator>(true), nullptr);
        });
    }
}

}  // namespace
