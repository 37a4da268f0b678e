#pragma once
// A team-deathmatch room of the tests' lockstep harness, opened client by client until every
// client has a team and every avatar stands placed on every client. A program that includes it
// links torvex_test_support.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tests/match/TeamDeathmatchRoom.h"

namespace bench {

// The players of the room in client order; empty, with the benchmark skipped, when the room never
// settled.
inline std::vector<int32_t> OpenAndPlaceAll(torvex::test::TdmRoom& room, int clients, benchmark::State& state) {
    using torvex::test::TdmRoom;
    std::vector<int32_t> players;
    for (int i = 0; i < clients; ++i) {
        room.Open(i);
        if (!room.match.StepUntil([&] { return room.TeamOf(i, TdmRoom::PlayerOf(i)) != PlayerTeam::None; }, 900)) {
            state.SkipWithError("a client never joined a team");
            return {};
        }
        players.push_back(TdmRoom::PlayerOf(i));
    }
    if (!room.match.StepUntil([&] { return room.AliveEverywhere(players); }, 900)) {
        state.SkipWithError("the avatars were never all placed");
        return {};
    }
    return players;
}

}  // namespace bench
