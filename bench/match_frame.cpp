// One frame of a team deathmatch in one process: 2, 4 or 10 game clients, each a world on its own
// thread, in one room of the in-process room server on the Harbor map, every avatar placed and
// streaming, the round clock running. One iteration steps every client one frame in lockstep.
//
// Counters:
//   cpu_us_per_client_frame  CPU time of one client world's frame (its thread's CPU clock around
//                            the frame, summed over the clients, per client and frame)
//   allocs_per_frame         heap allocations of all clients per frame in steady state (the
//                            lockstep harness's own hand-over of each frame included)
//   kills_per_s              (shooting) kills the match counted per second of game time
// "Time" is the wall time of one lockstep frame of all clients, threads in parallel.
#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchTdmRoom.h"
#include "tests/match/TeamDeathmatchRoom.h"

namespace {

using torvex::test::TdmRoom;

// A shooter fires every this many frames (10 shots a second at 60 frames a second), each client
// at its own phase.
constexpr int kFramesPerShot = 6;
// Frames before the measurement: pools, queues and streams reach their size; with shots, every
// player has died and come back a few times.
constexpr int kWarmUpFrames = 120;
constexpr int kShootingWarmUpFrames = 900;

int64_t ThreadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The kills client 0's records count, over every player.
int KillsSoFar(TdmRoom& room) {
    int kills = 0;
    room.match.Run(0, [&](engine::World&) {
        for (int i = 0; i < room.match.ClientCount(); ++i) {
            if (const PlayerStats* record = PlayerStatManager::Instance()->TryFind(TdmRoom::PlayerOf(i))) {
                kills += record->KillCount;
            }
        }
    });
    return kills;
}

void RunMatchFrames(benchmark::State& state, bool shooting) {
    const int clients = static_cast<int>(state.range(0));
    TdmRoom room(clients, {.roundDuration = 3600.0f, .maxPlayers = static_cast<uint8_t>(clients)});
    const std::vector<int32_t> players = bench::OpenAndPlaceAll(room, clients, state);
    if (players.empty()) return;

    // Each shooter's target: the next player of the other team, in player order.
    std::vector<int32_t> targets(static_cast<size_t>(clients), 0);
    std::vector<PlayerTeam> teams;
    for (int32_t player : players) teams.push_back(room.TeamOf(0, player));
    for (int i = 0; i < clients; ++i) {
        for (int k = 1; k < clients && targets[static_cast<size_t>(i)] == 0; ++k) {
            const int other = (i + k) % clients;
            if (teams[static_cast<size_t>(other)] != teams[static_cast<size_t>(i)]) targets[static_cast<size_t>(i)] = players[static_cast<size_t>(other)];
        }
    }

    int frame = 0;
    std::vector<int64_t> cpu(static_cast<size_t>(clients), 0);
    // The shooter's client hits its copy of the target on the torso (one hit kills) while it lives.
    const auto fire = [&](int client) {
        const int32_t target = targets[static_cast<size_t>(client)];
        if (target == 0) return;
        PlayerNetwork* avatar = GameNetworkManager::Instance().FindPlayerByActorID(target);
        if (!avatar || avatar->PlayerKilled()) return;
        const auto shooter = static_cast<int16_t>(TdmRoom::PlayerOf(client));
        avatar->DamagePlayer(PlayerService::Helper::PlayerInventoryHelper::CalculateUniqueId(shooter, TdmRoom::kRifleInstance,
                                                                                             TdmRoom::kRifle),
                             TdmRoom::kTorso);
    };
    // Made once: a frame hands the clients this function, not a new one.
    const std::function<void(int, engine::World&)> step = [&](int client, engine::World& world) {
        const int64_t start = ThreadCpuNanoseconds();
        if (shooting && frame % kFramesPerShot == client % kFramesPerShot) fire(client);
        world.Step(torvex::test::kFrame);
        cpu[static_cast<size_t>(client)] += ThreadCpuNanoseconds() - start;
    };
    for (int f = shooting ? kShootingWarmUpFrames : kWarmUpFrames; f > 0; --f, ++frame) room.match.Clients().RunAll(step);

    std::fill(cpu.begin(), cpu.end(), 0);
    const int killsBefore = shooting ? KillsSoFar(room) : 0;
    const int frameBefore = frame;
    const int64_t allocationsBefore = bench::Allocations();
    for (auto _ : state) {
        room.match.Clients().RunAll(step);
        ++frame;
    }
    const int64_t allocations = bench::Allocations() - allocationsBefore;
    const int frames = frame - frameBefore;

    int64_t cpuTotal = 0;
    for (int64_t c : cpu) cpuTotal += c;
    state.counters["cpu_us_per_client_frame"] = static_cast<double>(cpuTotal) / 1000.0 / clients / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["clients"] = clients;
    if (shooting) {
        state.counters["kills_per_s"] =
            static_cast<double>(KillsSoFar(room) - killsBefore) / (static_cast<double>(frames) * torvex::test::kFrame);
    }
}

void BM_MatchFrame(benchmark::State& state) { RunMatchFrames(state, false); }
BENCHMARK(BM_MatchFrame)->Arg(2)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond)->Iterations(600);

// Every client fires at a player of the other team ten times a second, each hit a kill.
void BM_MatchFrameShooting(benchmark::State& state) { RunMatchFrames(state, true); }
BENCHMARK(BM_MatchFrameShooting)->Arg(2)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
