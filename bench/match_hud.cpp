// What a player reads during a 10-client team deathmatch (the match-frame benchmark's room): on
// every client the scoreboard is open, event and chat lines come and fade in the log, the damage
// marker turns towards a shooter and fades, and the crosshair follows its state.
//
// Counters:
//   allocs_per_frame  heap allocations of all clients' whole frames in steady state, with those
//                     widgets running (and the lockstep harness's hand-over); the events that
//                     start them are raised between frames and not counted
//   allocs_per_event  heap allocations of raising one event: a chat line, a kill line and a hit
//                     on the marker, per client
// "Time" is the wall time of one lockstep frame of all clients, threads in parallel.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "core/events/MessageTypes.h"
#include "hud/GameLogManager.h"
#include "hud/LogItem.h"
#include "hud/RoomUI.h"
#include "hud/Scoreboard.h"
#include "match/RoomController.h"
#include "platform/engine/World.h"
#include "bench/support/BenchTdmRoom.h"
#include "tests/match/TeamDeathmatchRoom.h"

namespace {

using torvex::test::TdmRoom;

constexpr int kWarmUpFrames = 120;
constexpr int kEventEvery = 45;  // frames between a client's events, staggered across clients

RoomUI& Screen() { return *RoomController::Instance()->ru.Get(); }

GameLogManager& Log() { return *engine::World::Get().FindObjectOfType<GameLogManager>(); }

// A chat line, a kill line and a hit on the marker from the next client's player.
void RaiseEvents(int client, int clients) {
    const int32_t shooter = TdmRoom::PlayerOf((client + 1) % clients);
    Log().AddChatLog(PlayerTeam::BlueTeam, "Player3", "hold the left lane", MessageTypes::All);
    Log().AddLog(LogItem::LogItemData(shooter, "killed Player9"));
    Screen().ActiveHitDetector(shooter, false);
}

void BM_MatchHud(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    TdmRoom room(clients, {.roundDuration = 3600.0f, .maxPlayers = static_cast<uint8_t>(clients)});
    const std::vector<int32_t> players = bench::OpenAndPlaceAll(room, clients, state);
    if (players.empty()) return;
    room.match.Clients().RunAll([](int, engine::World&) { Scoreboard::Instance()->ChangeActivation(true, false, 0.0f); });

    int frame = 0;
    // Made once: a frame hands the clients these functions, not new ones.
    const std::function<void(int, engine::World&)> step = [](int, engine::World& world) {
        world.Step(torvex::test::kFrame);
    };
    int64_t eventAllocations = 0;
    int events = 0;
    // Each client's events are raised alone on its thread, so their allocations are its own.
    int raising = 0;
    const std::function<void(engine::World&)> raiseOne = [&](engine::World&) {
        const int64_t before = bench::Allocations();
        RaiseEvents(raising, clients);
        eventAllocations += bench::Allocations() - before;
        ++events;
    };
    const auto raise = [&] {
        for (raising = 0; raising < clients; ++raising) {
            if ((frame + raising * 7) % kEventEvery == 0) room.match.Run(raising, raiseOne);
        }
    };
    for (int f = kWarmUpFrames; f > 0; --f, ++frame) {
        raise();
        room.match.Clients().RunAll(step);
    }
    bool open = true;
    room.match.Clients().RunAll([&](int, engine::World&) { open = open && Scoreboard::Instance()->IsOpen(); });
    if (!open) {
        state.SkipWithError("a scoreboard did not stay open");
        return;
    }

    eventAllocations = 0;
    events = 0;
    int64_t frameAllocations = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        raise();
        state.ResumeTiming();
        const int64_t before = bench::Allocations();
        room.match.Clients().RunAll(step);
        frameAllocations += bench::Allocations() - before;
        ++frame;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(frameAllocations) / frames;
    state.counters["allocs_per_event"] = events > 0 ? static_cast<double>(eventAllocations) / events : 0.0;
    state.counters["clients"] = clients;
}
BENCHMARK(BM_MatchHud)->Arg(10)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
