// One frame of a 10-client team deathmatch in one process: ten game clients, each a world on its
// own thread, in one room of the in-process room server on the Harbor map, every avatar placed and
// streaming, the round clock running. One iteration steps every client one frame in lockstep.
// "allocs_per_frame" counts the heap allocations of all ten clients per frame in steady state
// (the lockstep harness's own hand-over of each frame included).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "tests/match/TeamDeathmatchRoom.h"

namespace {

constexpr int kClients = 10;

void BM_TenClientMatchFrame(benchmark::State& state) {
    torvex::test::TdmRoom room(kClients, {.roundDuration = 3600.0f, .maxPlayers = kClients});
    for (int i = 0; i < kClients; ++i) {
        room.Open(i);
        if (!room.match.StepUntil([&] { return room.TeamOf(i, torvex::test::TdmRoom::PlayerOf(i)) != PlayerTeam::None; },
                                  900)) {
            state.SkipWithError("a client never joined a team");
            return;
        }
    }
    std::vector<int32_t> players;
    for (int i = 0; i < kClients; ++i) players.push_back(torvex::test::TdmRoom::PlayerOf(i));
    if (!room.match.StepUntil([&] { return room.AliveEverywhere(players); }, 900)) {
        state.SkipWithError("the avatars were never all placed");
        return;
    }
    room.match.StepFrames(120);  // pools, queues and streams reach their size
    const int64_t before = bench::Allocations();
    for (auto _ : state) room.match.StepFrames(1);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before), benchmark::Counter::kAvgIterations);
    state.counters["clients"] = kClients;
}
BENCHMARK(BM_TenClientMatchFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
