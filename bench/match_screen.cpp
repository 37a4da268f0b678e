// The match screen's work in a frame of a 10-client team deathmatch (the match-frame benchmark's
// room): every client's stick and look pad move each frame, its fire axis is held short of a
// press, and the screen's timers run (the warm-up countdown, the kill announcement, the cash
// line's fade).
//
// Counters:
//   screen_allocs_per_frame  heap allocations of the screen's per-frame step (the touch controls
//                            into the shared input and the fire path), all clients, per
//                            frame; each client's step is measured alone on its thread
//   allocs_per_frame         heap allocations of all clients' whole frames in steady state, the
//                            screen's timers included (and the lockstep harness's hand-over);
//                            with the sticks moving, the walking avatars' own work too
// "Time" is the wall time of one lockstep frame of all clients, threads in parallel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "core/EventManager.h"
#include "core/events/EventCurrencyChange.h"
#include "hud/RoomUI.h"
#include "match/RoomController.h"
#include "platform/ui/VirtualInput.h"
#include "bench/support/BenchTdmRoom.h"
#include "tests/match/TeamDeathmatchRoom.h"

namespace {

using torvex::test::TdmRoom;

constexpr int kWarmUpFrames = 120;

// Runs the screen's per-frame step outside the frame, so it can be measured on its own.
struct ScreenStep : RoomUI {
    static void Run(RoomUI& screen) { (screen.*&ScreenStep::Update)(); }
};

RoomUI& Screen() { return *RoomController::Instance()->ru.Get(); }

// The timers a busy screen runs; each lasts longer than the measurement.
void StartTimers() {
    RoomUI& screen = Screen();
    screen.StartWarmupToRoundStart(100000);
    screen.UpdateText_KilledShow("Player1 > Player2");
    EventManager::Send(EventCurrencyChange::Create(900, 100, false));
}

// What the fingers do this frame: the stick circles and the look pad drags (or both rest, so the
// avatars stand as in the match-frame benchmark), fire is held at 0.99.
void Touch(int frame, int client, bool moving) {
    const float phase = static_cast<float>(frame + client) * 0.05f;
    const float amount = moving ? 1.0f : 0.0f;
    ui::VirtualInput::SetAxis("Horizontal", amount * std::sin(phase));
    ui::VirtualInput::SetAxis("Vertical", amount * std::cos(phase));
    ui::VirtualInput::SetRawAxis("Mouse X", amount * 4.0f * std::sin(phase * 0.5f));
    ui::VirtualInput::SetRawAxis("Mouse Y", amount * 2.0f * std::cos(phase * 0.5f));
    ui::VirtualInput::SetAxis("Fire1", 0.99f);
}

void RunMatchScreen(benchmark::State& state, bool moving) {
    const int clients = static_cast<int>(state.range(0));
    TdmRoom room(clients, {.roundDuration = 3600.0f, .maxPlayers = static_cast<uint8_t>(clients)});
    const std::vector<int32_t> players = bench::OpenAndPlaceAll(room, clients, state);
    if (players.empty()) return;
    room.match.Clients().RunAll([](int, engine::World&) { StartTimers(); });

    int frame = 0;
    // Made once: a frame hands the clients these functions, not new ones.
    const std::function<void(int, engine::World&)> step = [&](int client, engine::World& world) {
        Touch(frame, client, moving);
        world.Step(torvex::test::kFrame);
    };
    int64_t screenAllocations = 0;
    const std::function<void(engine::World&)> measureScreen = [&](engine::World&) {
        const int64_t before = bench::Allocations();
        ScreenStep::Run(Screen());
        screenAllocations += bench::Allocations() - before;
    };
    for (int f = kWarmUpFrames; f > 0; --f, ++frame) room.match.Clients().RunAll(step);
    for (int i = 0; i < clients; ++i) room.match.Run(i, measureScreen);

    screenAllocations = 0;
    int64_t frameAllocations = 0;
    int frames = 0;
    for (auto _ : state) {
        const int64_t before = bench::Allocations();
        room.match.Clients().RunAll(step);
        frameAllocations += bench::Allocations() - before;
        state.PauseTiming();
        for (int i = 0; i < clients; ++i) room.match.Run(i, measureScreen);
        state.ResumeTiming();
        ++frame;
        ++frames;
    }
    state.counters["screen_allocs_per_frame"] = static_cast<double>(screenAllocations) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(frameAllocations) / frames;
    state.counters["clients"] = clients;
}
void BM_MatchScreen(benchmark::State& state) { RunMatchScreen(state, true); }
BENCHMARK(BM_MatchScreen)->Arg(10)->Unit(benchmark::kMicrosecond)->Iterations(600);

// The fingers rest: the whole frame is the match-frame benchmark's with the screen's timers on.
void BM_MatchScreenAtRest(benchmark::State& state) { RunMatchScreen(state, false); }
BENCHMARK(BM_MatchScreenAtRest)->Arg(10)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
