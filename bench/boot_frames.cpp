// The frame times of a first launch, as the app runs it: the game's scene list booted from scene 0 in
// real time against a local backend whose database is on disk, until the game is ready to start.
// Reports the median, 99th percentile and worst frame, so a frame that waits on a disk shows.
#include "boot/LocalBackendSetup.h"
#include "boot/SceneList.h"
#include "platform/backend/IBackendClient.h"
#include "platform/backend/LocalBackendClient.h"
#include "platform/backend/server/LocalBackend.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/services/Localization.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrameRate = 60.0;
// A boot that is not ready by then is reported as an error rather than measured.
constexpr auto kBootLimit = std::chrono::seconds(120);

// A fresh data folder, as on a first launch; removed afterwards.
struct DataFolder {
    DataFolder() : path(fs::temp_directory_path() / ("torvex-bench-boot-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~DataFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// The local backend opened as the app opens it.
std::shared_ptr<platform::backend::LocalBackend> OpenBackend(const fs::path& dataDir, const engine::Assets& assets,
                                                             std::string* error) {
    auto server = platform::backend::LocalBackend::Open(LocalBackendSetup::OptionsFor(dataDir, assets));
    if (!server) {
        *error = server.Error().Report();
        return nullptr;
    }
    return server.Value();
}

// Boots once and adds the length of every frame, in milliseconds, to `frames`, and that of the frame
// that took the login answer to `loginFrames`; false when the boot failed (with the reason in *error).
bool BootOnce(std::vector<double>& frames, std::vector<double>& loginFrames, std::string* error) {
    const DataFolder data;
    engine::Logger logger;
    logger.SetConsoleEnabled(false);
    std::atomic<bool> ready = false;
    // The frame that takes the login answer (the login manager logs whether the account is new).
    std::atomic<bool> loginAnswered = false;
    logger.AddCallback([&ready, &loginAnswered](const std::string& message, const std::string&, engine::LogType) {
        if (message.find("the game is ready to start") != std::string::npos) ready = true;
        if (message.rfind("NewCreated : ", 0) == 0) loginAnswered = true;
    });

    engine::WorldConfig config;
    config.dataDir = data.path;
    config.logger = &logger;
    const auto server = OpenBackend(data.path, engine::Assets(config.assetsDir), error);
    if (!server) return false;
    platform::backend::LocalBackendClient client(server);

    engine::World world(config);
    platform::backend::IBackendClient::SetCurrent(&client);
    world.SetStopwatch(std::make_unique<engine::SteadyStopwatch>());
    platform::services::Localization::SetTableFolder((config.assetsDir / "localization").string());
    SceneList::RegisterScenes(world);
    world.Scenes().LoadScene(0);

    // Paced like the app: one frame per slot, each simulating the real time since the last one.
    const auto slot = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kFrameRate));
    const auto start = Clock::now();
    auto last = start;
    auto next = start;
    while (!ready) {
        const auto begin = Clock::now();
        if (begin - start > kBootLimit) {
            *error = "the game was not ready to start within " + std::to_string(kBootLimit.count()) + " s";
            return false;
        }
        world.Step(std::chrono::duration<float>(begin - last).count());
        const auto end = Clock::now();
        frames.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
        if (loginAnswered.exchange(false)) loginFrames.push_back(frames.back());
        last = begin;
        next += slot;
        std::this_thread::sleep_until(next);
    }
    return true;
}

// The value below which the given share of the sorted values lies (nearest rank).
double Percentile(const std::vector<double>& sorted, double share) {
    const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

void BM_BootToGameReady(benchmark::State& state) {
    std::vector<double> frames;
    std::vector<double> loginFrames;
    int64_t boots = 0;
    for (auto _ : state) {
        std::string error;
        if (!BootOnce(frames, loginFrames, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        ++boots;
    }
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    state.counters["frames_per_boot"] = static_cast<double>(frames.size()) / static_cast<double>(boots);
    state.counters["median_frame_ms"] = Percentile(frames, 0.5);
    state.counters["p99_frame_ms"] = Percentile(frames, 0.99);
    state.counters["worst_frame_ms"] = frames.back();
    if (!loginFrames.empty()) {
        state.counters["worst_login_frame_ms"] = *std::max_element(loginFrames.begin(), loginFrames.end());
    }
}
BENCHMARK(BM_BootToGameReady)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
