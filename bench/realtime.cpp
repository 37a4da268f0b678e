// The room service's hot paths: frames through the server for a full room streaming at the match
// rates, and the codec cost of one typical remote call.
#include "platform/realtime/FrameCodec.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace realtime;

constexpr int32_t kView = 100;

struct Counting final : IRemoteCallReceiver {
    int64_t received = 0;
    void OnRemoteCall(const RemoteCall&) override { ++received; }
    void OnStreamUpdate(const StreamUpdate&) override { ++received; }
};

// Ten clients in one room, 60 frames a second, each streaming its avatar at 10 updates a second
// and sending a call 10 times a second (the lobby tuning's default send rates).
void BM_RoomOfTenStreaming(benchmark::State& state) {
    double now = 1000.0;
    RoomServerOptions options;
    options.Clock = [&now] { return now; };
    auto server = std::make_shared<RoomServer>(options);
    std::vector<std::unique_ptr<InProcessRoomClient>> clients;
    std::vector<Counting> receivers(10);
    for (int i = 0; i < 10; ++i) {
        clients.push_back(std::make_unique<InProcessRoomClient>(server, [&now] { return now; }));
        clients.back()->RegisterView(kView, &receivers[static_cast<size_t>(i)]);
        clients.back()->SetStreamRate(10);
        clients.back()->Connect("bench");
    }
    for (auto& c : clients) c->Dispatch();
    clients[0]->CreateRoom("bench", {}, {});
    clients[0]->Dispatch();
    for (size_t i = 1; i < clients.size(); ++i) {
        clients[i]->JoinRoom("bench");
        clients[i]->Dispatch();
    }
    for (auto& c : clients) c->Dispatch();

    int64_t frame = 0;
    for (auto _ : state) {
        now += 1.0 / 60.0;
        ++frame;
        for (auto& c : clients) {
            c->WriteStream(kView, {glm::vec3(1.0f, 2.0f, static_cast<float>(frame)), glm::quat(1, 0, 0, 0)});
            if (frame % 6 == 0) c->SendCall(kView, "RPC_PlayerFire", RpcTarget::Others, {});
        }
        for (auto& c : clients) c->Dispatch();
    }
    int64_t received = 0;
    for (const Counting& r : receivers) received += r.received;
    state.SetItemsProcessed(received);  // frames delivered to receivers
    state.counters["frames_per_second_of_play"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoomOfTenStreaming);

void BM_EncodeDecodeTypicalCall(benchmark::State& state) {
    Frame call;
    call.Kind = FrameKind::Call;
    call.MemberId = 2;
    call.Other = 2001;
    call.Time = 1234.5;
    call.Text = "RPC_DamagePlayer";
    call.Values = {int32_t{3}, CustomValue{255, Bytes(12, 7)}, uint8_t{2}};
    Bytes bytes;
    for (auto _ : state) {
        FrameCodec::Encode(call, bytes);
        auto back = FrameCodec::Decode(bytes);
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_EncodeDecodeTypicalCall);

}  // namespace
