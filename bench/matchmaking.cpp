// Quick matchmaking's random join at the server: a filter on mode, Elo window and privacy over a
// thousand open rooms, most of which do not match, then the leave that frees the seat again.
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace realtime;

constexpr int kRooms = 1000;

void BM_RandomJoinWithFilterOverAThousandRooms(benchmark::State& state) {
    double now = 1000.0;
    RoomServerOptions options;
    options.Clock = [&now] { return now; };
    auto server = std::make_shared<RoomServer>(options);
    std::vector<std::unique_ptr<InProcessRoomClient>> hosts;
    hosts.reserve(kRooms);
    for (int i = 0; i < kRooms; ++i) {
        auto host = std::make_unique<InProcessRoomClient>(server, [&now] { return now; });
        host->Connect("bench");
        host->Dispatch();
        RoomOptions room;
        room.MaxPlayers = 8;
        room.LobbyKeys = {"C1", "C0", "C2", "C3", "C4", "C5"};
        // Modes 0..2, Elo spread over 0..2000 in steps of 2, one room in ten private.
        host->CreateRoom("Room" + std::to_string(10000 + i), room,
                         {{"C0", uint8_t(i % 3)}, {"C1", std::string("Harbor")}, {"C2", int32_t(i % 10 == 0 ? 1 : 0)},
                          {"C4", true}, {"C5", int32_t(i * 2)}});
        host->Dispatch();
        hosts.push_back(std::move(host));
    }
    InProcessRoomClient seeker(server, [&now] { return now; });
    seeker.Connect("bench");
    seeker.Dispatch();
    // About a dozen rooms of the thousand match.
    const std::string filter = "C0=0 AND C5 BETWEEN 1470 AND 1530 AND C2=0";
    int64_t joined = 0;
    for (auto _ : state) {
        seeker.JoinRandomRoom(filter);
        seeker.Dispatch();
        if (seeker.InRoom()) ++joined;
        seeker.LeaveRoom();
        seeker.Dispatch();
        while (!seeker.InLobby()) {
            now += 0.001;
            seeker.Dispatch();
        }
        // The server holds each connection to its frame budget a second; a seeker keeps under it.
        now += 0.01;
    }
    if (joined != state.iterations()) state.SkipWithError("a random join found no room");
    state.SetItemsProcessed(joined);
}
BENCHMARK(BM_RandomJoinWithFilterOverAThousandRooms);

}  // namespace
