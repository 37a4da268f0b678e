// The write-behind pump of the local cache runs every frame: its cost when there is nothing to
// send, with 30 weapons each waiting for an answer, and heap allocations per run.
#include "bench/support/AllocationCounter.h"
#include "backend/BackendDataManager.h"
#include "backend/BackendLocalLayer.h"
#include "backend/BackendStoreManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "tests/backend/ScriptOnlyClient.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

using PlayerService::Local::BackendLocalLayer;

void BM_IdlePump(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "torvex-bench-local-layer";
    std::filesystem::create_directories(folder);
    engine::Logger logger;
    logger.SetConsoleEnabled(false);
    engine::WorldConfig config;
    config.dataDir = folder;
    config.logger = &logger;
    {
        engine::World world(config);
        // Holds every request: the weapons stay busy, as with a slow backend.
        torvex::test::ScriptOnlyClient client;
        platform::backend::IBackendClient::SetCurrent(&client);
        engine::GameObject::Create("BackendDataManager")->AddComponent<PlayerService::Data::BackendDataManager>();
        engine::GameObject::Create("BackendStoreManager")->AddComponent<PlayerService::Store::BackendStoreManager>();
        auto* layer = engine::GameObject::Create("BackendLocalLayer")->AddComponent<BackendLocalLayer>();
        const int weapons = static_cast<int>(state.range(0));
        for (int id = 0; id < weapons; ++id) {
            layer->AddRequest(std::make_shared<BackendLocalLayer::SkinEquipRequest>(id, 1));
        }
        layer->CheckCustomDataRequests();  // every weapon now has its request in flight

        const int64_t before = bench::Allocations();
        for (auto _ : state) layer->CheckCustomDataRequests();
        state.counters["allocs_per_run"] = benchmark::Counter(
            static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations()));
        platform::backend::IBackendClient::SetCurrent(nullptr);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_IdlePump)->Arg(30)->Unit(benchmark::kNanosecond);

}  // namespace
