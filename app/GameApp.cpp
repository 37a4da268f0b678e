#include "app/GameApp.h"

#include "backend/BackendLoginSettings.h"
#include "boot/SceneList.h"
#include "platform/backend/IBackendClient.h"
#include "platform/backend/LocalBackendClient.h"
#include "platform/backend/server/LocalBackend.h"
#include "platform/engine/Assets.h"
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

// The local game backend keeps its accounts in <data folder>/backend.db, serving the title of the
// login settings; none (logged) when the database cannot be opened.
std::shared_ptr<platform::backend::LocalBackend> OpenBackend(const std::string& dataDir, const engine::Assets& assets) {
    platform::backend::LocalBackendOptions options;
    options.DatabasePath = (std::filesystem::path(dataDir) / "backend.db").string();
    if (const auto login = BackendLoginSettings::Load(assets)) options.TitleId = login->TitleId;
    auto server = platform::backend::LocalBackend::Open(options);
    if (!server) {
        engine::LogError("Cannot open the game backend on " + options.DatabasePath + ": " + server.Error().Report());
        return nullptr;
    }
    return server.Value();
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
    // Made before the world, so the client outlives every object that may call it.
    const auto backendServer = OpenBackend(m_options.dataDir, engine::Assets(config.assetsDir));
    if (!backendServer) return 1;
    platform::backend::LocalBackendClient backendClient(backendServer);
    engine::World world(config);
    platform::backend::IBackendClient::SetCurrent(&backendClient);  // the world's slot ends with it
    if (!m_options.fast) world.SetStopwatch(std::make_unique<engine::SteadyStopwatch>());

    SceneList::RegisterScenes(world);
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
