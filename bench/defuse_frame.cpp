// One frame of a bomb-mode match in one process: 10 game clients, each a world on its own thread,
// in one room of the in-process room server on the Harbor map, every avatar placed and streaming,
// the carrier's bomb planted on site A and counting down (it never explodes within the run). One
// iteration steps every client one frame in lockstep.
//
// Counters:
//   cpu_us_per_client_frame  CPU time of one client world's frame, per client and frame
//   allocs_per_frame         heap allocations of all clients per frame in steady state (the
//                            lockstep harness's own hand-over of each frame included)
// "Time" is the wall time of one lockstep frame of all clients, threads in parallel.
#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "tests/match/DefuseRoom.h"

namespace {

using torvex::test::TdmRoom;

constexpr int kWarmUpFrames = 120;

int64_t ThreadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void BM_DefuseFramePlanted(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    torvex::test::DefuseRoom bomb([](DefuseGameMode& mode) {
        mode._roundDuration = 3600.0f;
        mode._bombPlantTime = 1;
        mode._bombExplosionTime = 3600;
    }, clients);
    TdmRoom& room = bomb.room;
    bomb.Open();
    std::vector<int32_t> players;
    for (int i = 0; i < clients; ++i) players.push_back(TdmRoom::PlayerOf(i));
    if (!bomb.StepUntilAllIn(GameStates::Playing, 1800) || !room.match.StepUntil([&] { return room.AliveEverywhere(players); }, 900)) {
        state.SkipWithError("the round never started with every avatar placed");
        return;
    }
    bomb.Plant(bomb.Carrier(0));
    if (!bomb.AllIn(GameStates::BombPlanted)) {
        state.SkipWithError("the bomb was never planted");
        return;
    }

    std::vector<int64_t> cpu(static_cast<size_t>(clients), 0);
    const std::function<void(int, engine::World&)> step = [&](int client, engine::World& world) {
        const int64_t start = ThreadCpuNanoseconds();
        world.Step(torvex::test::kFrame);
        cpu[static_cast<size_t>(client)] += ThreadCpuNanoseconds() - start;
    };
    for (int f = 0; f < kWarmUpFrames; ++f) room.match.Clients().RunAll(step);

    std::fill(cpu.begin(), cpu.end(), 0);
    int frames = 0;
    const int64_t allocationsBefore = bench::Allocations();
    for (auto _ : state) {
        room.match.Clients().RunAll(step);
        ++frames;
    }
    const int64_t allocations = bench::Allocations() - allocationsBefore;
    if (!bomb.AllIn(GameStates::BombPlanted)) state.SkipWithError("the round left the planted state");

    int64_t cpuTotal = 0;
    for (int64_t c : cpu) cpuTotal += c;
    state.counters["cpu_us_per_client_frame"] = static_cast<double>(cpuTotal) / 1000.0 / clients / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["clients"] = clients;
}
BENCHMARK(BM_DefuseFramePlanted)->Arg(10)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
