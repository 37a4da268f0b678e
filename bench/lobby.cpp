// The pre-match lobby's frames in the main menu: the room joined, a second member in it, the
// lobby counting down its player wait. Reports the heap allocations per frame, which must stay at
// none once the lobby has settled.
#include "bench/support/AllocationCounter.h"
#include "bench/support/BenchWorld.h"
#include "boot/MainMenuScene.h"
#include "boot/SceneList.h"
#include "boot/SettingsList.h"
#include "network/NetworkConnectionHandler.h"
#include "network/NetworkLobbyHandler.h"
#include "platform/engine/GameObject.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_LobbyFrame(benchmark::State& state) {
    auto server = std::make_shared<realtime::RoomServer>();
    bench::BenchWorld bench("torvex-bench-lobby");
    engine::World& world = *bench.world;
    // Made in the world, and outliving it: its objects use them until they are gone.
    realtime::InProcessRoomClient client(server);
    realtime::InProcessRoomClient other(server);
    realtime::IRoomClient::SetCurrent(&client);
    struct EndWorldFirst {
        bench::BenchWorld& bench;
        ~EndWorldFirst() { bench.world.reset(); }
    } endWorldFirst{bench};
    SceneList::RegisterScenes(world);
    SettingsList::AddSettingsInitter();
    // What the loading scene leaves for the menu: the connection handler among it.
    SceneList::AddMenuServices();
    MainMenuScene::Build();
    world.Step(kFrame);

    bool created = false;
    NetworkConnectionHandler::Instance()->Connect([&] {
        NetworkConnectionHandler::Instance()->JoinOrCreateRoom("Room22222", "Harbor", 4, GameModeTypes::TDM, false,
                                                              [&] { created = true; });
    });
    for (int i = 0; i < 600 && !created; ++i) world.Step(kFrame);
    // A second player, as its own service client: the lobby now waits for more.
    other.Connect("bench");
    for (int i = 0; i < 10 && !other.InLobby(); ++i) {
        other.Dispatch();
        world.Step(kFrame);
    }
    other.JoinRoom("ROOM22222");  // the handler names its rooms in capitals
    for (int i = 0; i < 30; ++i) {
        other.Dispatch();
        world.Step(kFrame);
    }
    const engine::Ref<NetworkLobbyHandler> lobby(world.FindObjectOfType<NetworkLobbyHandler>());
    if (!created || !lobby || !lobby->InLobby() || client.Members().size() != 2) {
        const std::string why = std::string("the lobby did not settle with two members: created ") + (created ? "yes" : "no") +
                                ", in lobby " + (lobby && lobby->InLobby() ? "yes" : "no") + ", members " +
                                std::to_string(client.Members().size());
        state.SkipWithError(why.c_str());
        return;
    }
    const int64_t before = bench::Allocations();
    for (auto _ : state) {
        other.Dispatch();
        world.Step(kFrame);
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
    if (!lobby || lobby->OpeningMap()) state.SkipWithError("the map began to open while measuring");
}
// Ten seconds of frames: well inside the two-player wait.
BENCHMARK(BM_LobbyFrame)->Iterations(600);

}  // namespace
