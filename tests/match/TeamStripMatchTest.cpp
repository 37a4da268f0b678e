// The bomb mode's team strips through a round of four clients: shown at the round start, every
// player alive once placed, a kill seen on every client, hidden when the round's winner is known.
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "hud/RoomUI.h"
#include "hud/TeamPlayerIndicator.h"
#include "match/RoomController.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/Transform.h"
#include "tests/match/DefuseRoom.h"

namespace {

using torvex::test::DefuseRoom;
using torvex::test::TdmRoom;

// Blue's slots, "|", Red's: A alive, D dead, - empty.
std::string Strip(DefuseRoom& bomb, int client) {
    // The lookup runs inside On so that the controller found is that client's own, and only a
    // finished string leaves the client's world.
    return bomb.On<std::string>(client, [] {
        const TeamPlayerIndicator& strips = *RoomController::Instance()->ru->TeamPlayerIndicator;
        std::string read;
        for (size_t i = 0; i < strips.TeamImages().size(); ++i) {
            // Both teams share one list, with Blue's slots first. With two players per team the
            // bar goes in before index 2, which gives "AA|AA".
            if (static_cast<int32_t>(i) == strips.MaxTeamPlayers()) read += '|';
            const PlayerState state = strips.TeamImages()[i].PlayerState;
            read += state == PlayerState::Alive ? 'A' : state == PlayerState::Dead ? 'D' : '-';
        }
        return read;
    });
}

bool Shown(DefuseRoom& bomb, int client) {
    return bomb.On<bool>(client, [] { return RoomController::Instance()->ru->TeamPlayerIndicator->StripsShown(); });
}

TEST(TeamStripMatch, TheStripsShowTheRoundsPlayersAndHideWhenTheRoundIsWon) {
    // The longer pause between rounds leaves time to see the strips hidden before the next round
    // shows them again.
    DefuseRoom bomb([](DefuseGameMode& m) { m._delayBetweenRounds = 5.0f; });
    bomb.Open();
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::Playing));
    // Playing can begin before each client has placed all four players, so the test waits until
    // every client sees them alive.
    ASSERT_TRUE(bomb.room.match.StepUntil([&] { return bomb.room.AliveEverywhere({1, 2, 3, 4}); }, 600));
    bomb.room.match.StepFrames(2);
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(Shown(bomb, c)) << c;
        EXPECT_EQ(Strip(bomb, c), "AA|AA") << c;
    }
    // The tag over a living remote teammate faces the local camera.
    const std::vector<int32_t> blue = bomb.Team(PlayerTeam::BlueTeam);
    ASSERT_EQ(blue.size(), 2u);
    // Player ids start at 1 and client indices at 0, hence the minus one. The block runs as the
    // first Blue player, looking at his teammate.
    bomb.room.match.Run(blue[0] - 1, [&](engine::World&) {
        PlayerNetwork* mate = GameNetworkManager::Instance().FindPlayerByActorID(blue[1]);
        PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer();
        ASSERT_TRUE(mate && local);
        engine::GameObject* tag = mate->PlayerTag();
        ASSERT_TRUE(tag && tag->ActiveInHierarchy());
        const engine::Transform* tagAt = tag->GetTransform();
        const glm::vec3 toCamera = glm::normalize(local->PlayerMainCameraTransform()->Position() - tagAt->Position());
        // For two unit vectors the dot product is the cosine of the angle between them, so 0.999
        // allows the tag to be off by about 2.6 degrees.
        EXPECT_GT(glm::dot(tagAt->Forward(), toCamera), 0.999f);
    });
    const int32_t killer = bomb.Team(PlayerTeam::RedTeam)[0];
    bomb.room.Shoot(killer, blue[0]);
    bomb.room.match.StepFrames(10);
    // The dead mark is in the second slot although blue[0] was shot, so a slot's position must not
    // be read as an index into the team list.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Strip(bomb, c), "AD|AA") << c;
    // Killing the last living Blue player is what ends the round.
    bomb.room.Shoot(killer, blue[1]);
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::RoundEnd, 300));
    bomb.room.match.StepFrames(5);
    for (int c = 0; c < 4; ++c) {
        EXPECT_FALSE(Shown(bomb, c)) << c;
        // Hiding the strips does not clear them: the slots still hold the state at the end of the
        // round.
        EXPECT_EQ(Strip(bomb, c), "DD|AA") << c;
    }
    ASSERT_TRUE(bomb.StepUntilAllIn(GameStates::Playing, 900));
    bomb.room.match.StepFrames(2);
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(Shown(bomb, c)) << c;
}

}  // namespace
