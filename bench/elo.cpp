// The Elo team split runs on every client when the map opens: its cost for a room of ten members
// (the largest authored map limit), from reading their published Elo to the swap passes.
#include "core/Ruvelle_Library.h"
#include "match/EloSettings.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Fills an in-process room with clients that each publish a rating, makes the first one current,
// and times the split from that client alone. Setup and teardown stay outside the timed loop. The
// inner block destroys the clients and then the world before their data folder is deleted.
void BM_CalculateTeamPlayers(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "torvex-bench-elo";
    std::filesystem::create_directories(folder);
    engine::Logger logger;
    logger.SetConsoleEnabled(false);
    engine::WorldConfig config;
    config.dataDir = folder;
    config.logger = &logger;
    {
        engine::World world(config);
        Settings<EloSettings>::Init(std::make_shared<EloSettings>(), false);
        auto server = std::make_shared<realtime::RoomServer>();
        std::vector<std::unique_ptr<realtime::InProcessRoomClient>> clients;
        const int members = static_cast<int>(state.range(0));
        for (int i = 0; i < members; ++i) {
            // The first four ratings are 1000, 1379, 1758 and 1037: the fourth wraps, as 3 * 379 =
            // 1137 is 37 past 1100.
            clients.push_back(std::make_unique<realtime::InProcessRoomClient>(server));
            // Uneven ratings, so the swap passes have work to do.
            clients.back()->SetLocalMemberProperties(
                {{Ruvelle::Ruvelle_Library::RoomProperties::Elo, int32_t{1000 + (i * 379) % 1100}}});
            clients.back()->Connect("bench");
        }
        for (auto& c : clients) c->Dispatch();
        clients[0]->CreateRoom("bench", {}, {});
        clients[0]->Dispatch();
        for (size_t i = 1; i < clients.size(); ++i) {
            clients[i]->JoinRoom("bench");
            clients[i]->Dispatch();
        }
        // The first client last dispatched before the others joined, so it needs another round for
        // its member list to fill.
        for (auto& c : clients) c->Dispatch();
        realtime::IRoomClient::SetCurrent(clients[0].get());
        // This does not return: after an error the timed loop runs no iterations and the cleanup
        // below still happens.
        if (clients[0]->Members().size() != static_cast<size_t>(members)) state.SkipWithError("the room is not full");

        EloSettings& elo = Settings<EloSettings>::Instance();
        for (auto _ : state) {
            elo.CalculateTeamPlayers();
            benchmark::DoNotOptimize(elo.TeamByEloHelperList.data());
        }
        state.SetItemsProcessed(state.iterations() * members);
        // The current client is a raw pointer into the vector, so it is cleared before the clients
        // are destroyed.
        realtime::IRoomClient::SetCurrent(nullptr);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CalculateTeamPlayers)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
