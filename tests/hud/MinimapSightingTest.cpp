// Shared sightings in one room of four clients, two Blue and two Red: what a client sees of its
// enemies reaches its teammates' minimaps, and only theirs.
#include <gtest/gtest.h>

#include <vector>

#include "combat/AimAssistManager.h"
#include "combat/AimAssistTarget.h"
#include "combat/FPSMouseLook.h"
#include "hud/MinimapManager.h"
#include "hud/MinimapSettings.h"
#include "platform/ui/Image.h"
#include "platform/engine/World.h"
#include "tests/match/TeamDeathmatchRoom.h"

namespace torvex::test {
namespace {

constexpr float kTick = 1.0f;  // the authored pause between two sighting passes
constexpr float kFadeOut = 1.0f;

class SightingRoom {
public:
    explicit SightingRoom(GameModeTypes mode) : room(4, {.roundDuration = 600.0f, .mode = mode}) {}

    // Every client in, every avatar alive, and nobody's aim looking for targets: what a client
    // sees is what the test says. In a team mode, two clients on each team.
    void Open(bool teams) {
        room.OpenInTurn();
        ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({1, 2, 3, 4}); }, 1800));
        room.match.Clients().RunAll([](int, engine::World& world) {
            for (FPSMouseLook* look : world.FindObjectsOfType<FPSMouseLook>(true)) look->SetEnabled(false);
            for (const auto& ref : AimAssistManager::Instance()->AimAssistTargets) {
                if (AimAssistTarget* target = ref.Get()) target->SetCanWeAim(false);
            }
        });
        if (!teams) return;
        // The first passes report what nobody sees any more; their fades are over by now.
        room.match.StepSeconds(kTick + kFadeOut + 0.2f);
        for (int c = 0; c < 4; ++c) {
            (room.TeamOf(0, TdmRoom::PlayerOf(c)) == PlayerTeam::BlueTeam ? blue : red).push_back(c);
        }
        ASSERT_EQ(blue.size(), 2u);
        ASSERT_EQ(red.size(), 2u);
    }

    // Whether the client's copy of the player's avatar is in the client's view (and aimable).
    void Sees(int client, int32_t player, bool seen) {
        room.match.Run(client, [&](engine::World&) {
            for (const auto& ref : AimAssistManager::Instance()->AimAssistTargets) {
                if (AimAssistTarget* target = ref.Get(); target && target->PlayerID == player) target->SetCanWeAim(seen);
            }
        });
    }

    struct MarkerState {
        bool exists = false;
        bool visible = false;
        std::vector<int32_t> sightList;
    };
    MarkerState Marker(int client, int32_t player) {
        MarkerState state;
        room.match.Run(client, [&](engine::World&) {
            if (const MinimapPlayer* marker = MinimapManager::Instance()->RemotePlayer(player)) {
                state = {true, marker->IsVisible(), marker->SightList};
            }
        });
        return state;
    }

    // Steps until the client's marker of the player shows (or hides); false if it never does.
    bool StepUntilShown(int client, int32_t player, bool shown, float seconds) {
        return room.match.StepUntil([&] { return Marker(client, player).visible == shown; },
                                    static_cast<int>(seconds / kFrame) + 1);
    }

    TdmRoom room;
    std::vector<int> blue;
    std::vector<int> red;
};

TEST(MinimapSightings, WhatABlueClientSeesShowsOnItsTeammatesMinimapAndTheRedClientsIgnoreIt) {
    SightingRoom s(GameModeTypes::TDM);
    s.Open(true);
    const int a = s.blue[0], b = s.blue[1], c = s.red[0], d = s.red[1];
    const int32_t seen = TdmRoom::PlayerOf(c);
    const int32_t witness = TdmRoom::PlayerOf(a);
    ASSERT_TRUE(s.Marker(b, seen).exists);
    EXPECT_FALSE(s.Marker(b, seen).visible);
    EXPECT_TRUE(s.Marker(b, TdmRoom::PlayerOf(a)).visible) << "a teammate is shown";

    s.Sees(a, seen, true);
    ASSERT_TRUE(s.StepUntilShown(b, seen, true, kTick + 0.5f));
    EXPECT_EQ(s.Marker(b, seen).sightList, std::vector<int32_t>{witness});
    EXPECT_TRUE(s.Marker(a, seen).visible) << "the sender's own minimap shows him too";
    // On Red, C is a teammate: the report is not his business.
    const auto onRed = s.Marker(d, seen);
    EXPECT_TRUE(onRed.visible);
    EXPECT_TRUE(onRed.sightList.empty());
    EXPECT_TRUE(s.Marker(c, witness).sightList.empty());

    // A no longer sees C: B's marker fades out a second after the report, while every Blue client
    // goes on reporting that it does not see him.
    s.Sees(a, seen, false);
    ASSERT_TRUE(s.room.match.StepUntil([&] { return s.Marker(b, seen).sightList.empty(); },
                                       static_cast<int>((kTick + 0.5f) / kFrame)));
    s.room.match.StepSeconds(kFadeOut - 0.2f);
    EXPECT_TRUE(s.Marker(b, seen).visible);
    EXPECT_TRUE(s.StepUntilShown(b, seen, false, 0.4f));

    // Seen again, then the witness dies: he no longer counts.
    s.Sees(a, seen, true);
    ASSERT_TRUE(s.StepUntilShown(b, seen, true, kTick + 0.5f));
    s.Sees(a, seen, false);  // his aim is gone with him; nothing more to report in time
    s.room.Shoot(TdmRoom::PlayerOf(d), witness);
    ASSERT_TRUE(s.room.match.StepUntil([&] { return s.Marker(b, seen).sightList.empty(); }, 60));
    EXPECT_TRUE(s.StepUntilShown(b, seen, false, kFadeOut + 0.3f));
}

TEST(MinimapSightings, FreeForAllSendsNoSightingAndKeepsEveryOtherMarkerRedAndHidden) {
    SightingRoom s(GameModeTypes::FFA);
    s.Open(false);
    s.Sees(0, 3, true);
    s.room.match.StepSeconds(2 * kTick + 0.2f);
    for (int client = 0; client < 4; ++client) {
        SCOPED_TRACE(client);
        for (int32_t player = 1; player <= 4; ++player) {
            if (player == TdmRoom::PlayerOf(client)) continue;
            const auto marker = s.Marker(client, player);
            ASSERT_TRUE(marker.exists) << player;
            EXPECT_FALSE(marker.visible) << player;
            EXPECT_TRUE(marker.sightList.empty()) << player;
        }
    }
    s.room.match.Run(1, [&](engine::World&) {
        const MinimapSettings* look = MinimapManager::Instance()->MinimapSettings.get();
        for (int32_t player : {1, 3, 4}) {
            EXPECT_EQ(MinimapManager::Instance()->RemotePlayer(player)->Image()->Color(), look->RedTeamColor) << player;
        }
    });
}

}  // namespace
}  // namespace torvex::test
