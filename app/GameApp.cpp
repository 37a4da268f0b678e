#include "app/GameApp.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace app {
namespace {

std::optional<engine::LogType> ParseLevel(const std::string& level) {
    if (level == "info" || level == "log") return engine::LogType::Log;
    if (level == "warning") return engine::LogType::Warning;
    if (level == "error") return engine::LogType::Error;
    if (level == "exception") return engine::LogType::Exception;
    return std::nullopt;
}

// Until the application core brings its own scenes, the build list holds two placeholders.
void RegisterScenes(engine::World& world) {
    world.Scenes().AddScene("Init", [](engine::World&) { engine::GameObject::Create("Init"); });
    world.Scenes().AddScene("Loading", [](engine::World&) { engine::GameObject::Create("Loading"); });
    world.Scenes().AddSceneLoadedListener([](int32_t index, const std::string& name) {
        engine::Log("Scene loaded: " + std::to_string(index) + " " + name);
    });
}

}  // namespace

int GameApp::Run() {
    const auto level = ParseLevel(m_options.logLevel);
    if (!level) {
        engine::LogError("Unknown log level '" + m_options.logLevel + "' (info, warning, error, exception)");
        return 2;
    }
    if (!(m_options.fps > 0.0)) {
        engine::LogError("--fps must be above 0");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(m_options.dataDir, ec);
    if (ec) {
        engine::LogError("Cannot create the data folder " + m_options.dataDir + ": " + ec.message());
        return 1;
    }

    engine::Logger logger;
    logger.SetConsoleLevel(*level);
    engine::WorldConfig config;
    config.dataDir = m_options.dataDir;
    config.seed = m_options.seed;
    config.logger = &logger;
    engine::World world(config);
    if (!m_options.fast) world.SetStopwatch(std::make_unique<engine::SteadyStopwatch>());

    RegisterScenes(world);
    engine::Log("Torvex starting: data folder " + std::filesystem::absolute(m_options.dataDir).string() + ", " +
                (m_options.fast ? "simulated" : "real") + " time at " + std::to_string(static_cast<int>(m_options.fps)) +
                " fps");
    world.Scenes().LoadScene(0);

    const float dt = static_cast<float>(1.0 / m_options.fps);
    const auto frameLength = std::chrono::duration<double>(1.0 / m_options.fps);
    int64_t frameBudget = -1;
    if (m_options.frames) {
        frameBudget = *m_options.frames;
    } else {
        const double seconds = m_options.seconds.value_or(10.0);
        frameBudget = static_cast<int64_t>(std::ceil(seconds * m_options.fps));
    }

    auto next = std::chrono::steady_clock::now();
    int64_t frames = 0;
    while (frames < frameBudget && !world.QuitRequested()) {
        world.Step(dt);
        ++frames;
        if (!m_options.fast) {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameLength);
            std::this_thread::sleep_until(next);
        }
    }
    engine::Log("Torvex stopping after " + std::to_string(frames) + " frames (" +
                std::to_string(world.GetTime().unscaledTime) + " s of game time)" +
                (world.QuitRequested() ? ", the game asked to quit" : ""));
    return 0;
}

}  // namespace app
