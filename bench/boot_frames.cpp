// The frames of a first launch, as the app runs it: the game's scene list booted from scene 0 in
// real time against a local backend that opens its database on disk in the background, until the
// game is ready to start. Reports the game thread's CPU time per frame (median, 99th percentile,
// the longest and the frame that took the login answer), the wall time of the longest frame and of
// the whole boot, so a frame that parses, waits on a disk or builds too much shows.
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

#include <time.h>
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

// The calling thread's CPU time in milliseconds: what a frame costs the game thread, without the
// time it spent descheduled on a busy machine.
double ThreadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Frame {
    double cpuMs = 0.0;
    double wallMs = 0.0;
};

struct Boot {
    std::vector<Frame> frames;
    std::vector<double> loginCpuMs;  // the frames that took the login answer
    double wallMs = 0.0;            // from the world's making to the game being ready
};

// Boots once into `boot`; false when the boot failed (with the reason in *error).
bool BootOnce(Boot& boot, std::string* error) {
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

    const auto start = Clock::now();
    engine::WorldConfig config;
    config.dataDir = data.path;
    config.logger = &logger;
    // As the app opens it: the database is made on the server's own thread.
    const auto server = platform::backend::LocalBackend::OpenInBackground(
        LocalBackendSetup::OptionsFor(data.path, engine::Assets(config.assetsDir)));
    platform::backend::LocalBackendClient client(server);

    engine::World world(config);
    platform::backend::IBackendClient::SetCurrent(&client);
    world.SetStopwatch(std::make_unique<engine::SteadyStopwatch>());
    platform::services::Localization::SetTableFolder((config.assetsDir / "localization").string());
    SceneList::RegisterScenes(world);
    world.Scenes().LoadScene(0);

    // Paced like the app: one frame per slot, each simulating the real time since the last one.
    const auto slot = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kFrameRate));
    auto last = Clock::now();
    auto next = last;
    while (!ready) {
        const auto begin = Clock::now();
        if (begin - start > kBootLimit) {
            *error = "the game was not ready to start within " + std::to_string(kBootLimit.count()) + " s";
            return false;
        }
        if (server->OpenFailed()) {
            *error = "the backend database could not be opened";
            return false;
        }
        const double cpuBegin = ThreadCpuMs();
        world.Step(std::chrono::duration<float>(begin - last).count());
        const double cpu = ThreadCpuMs() - cpuBegin;
        const auto end = Clock::now();
        boot.frames.push_back({cpu, std::chrono::duration<double, std::milli>(end - begin).count()});
        if (loginAnswered.exchange(false)) boot.loginCpuMs.push_back(cpu);
        last = begin;
        next += slot;
        std::this_thread::sleep_until(next);
    }
    boot.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return true;
}

// The value below which the given share of the sorted values lies (nearest rank).
double Percentile(const std::vector<double>& sorted, double share) {
    const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

void BM_BootToGameReady(benchmark::State& state) {
    std::vector<double> cpu;
    std::vector<double> login;
    double worstCpu = 0.0;
    double worstCpuWall = 0.0;  // the wall time of the frame with the longest CPU time
    double worstWall = 0.0;
    double bootWall = 0.0;
    double bootCpu = 0.0;
    int64_t boots = 0;
    for (auto _ : state) {
        Boot boot;
        std::string error;
        if (!BootOnce(boot, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        ++boots;
        for (const Frame& frame : boot.frames) {
            cpu.push_back(frame.cpuMs);
            bootCpu += frame.cpuMs;
            worstWall = std::max(worstWall, frame.wallMs);
            if (frame.cpuMs > worstCpu) {
                worstCpu = frame.cpuMs;
                worstCpuWall = frame.wallMs;
            }
        }
        login.insert(login.end(), boot.loginCpuMs.begin(), boot.loginCpuMs.end());
        bootWall += boot.wallMs;
    }
    if (cpu.empty()) return;
    std::sort(cpu.begin(), cpu.end());
    const double perBoot = 1.0 / static_cast<double>(boots);
    state.counters["frames_per_boot"] = static_cast<double>(cpu.size()) * perBoot;
    state.counters["median_frame_cpu_ms"] = Percentile(cpu, 0.5);
    state.counters["p99_frame_cpu_ms"] = Percentile(cpu, 0.99);
    state.counters["longest_frame_cpu_ms"] = worstCpu;
    state.counters["longest_frame_wall_ms"] = worstCpuWall;
    state.counters["worst_frame_wall_ms"] = worstWall;
    state.counters["boot_frames_cpu_ms"] = bootCpu * perBoot;
    state.counters["boot_wall_ms"] = bootWall * perBoot;
    if (!login.empty()) state.counters["login_frame_cpu_ms"] = *std::max_element(login.begin(), login.end());
}
BENCHMARK(BM_BootToGameReady)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
