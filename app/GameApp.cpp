#include "app/GameApp.h"

#include "app/StopSignals.h"
#include "boot/LocalBackendSetup.h"
#include "boot/MatchLedgerObserver.h"
#include "boot/SceneList.h"
#include "platform/backend/IBackendClient.h"
#include "platform/backend/LocalBackendClient.h"
#include "platform/backend/server/LocalBackend.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"
#include "platform/services/Localization.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

namespace app {
namespace {

namespace fs = std::filesystem;

// The backend's database in the data folder, and what it keeps beside it while open.
constexpr std::array<const char*, 3> kDatabaseFiles = {"backend.db", "backend.db-wal", "backend.db-shm"};

std::optional<engine::LogType> ParseLevel(const std::string& level) {
    if (level == "info" || level == "log") return engine::LogType::Log;
    if (level == "warning") return engine::LogType::Warning;
    if (level == "error") return engine::LogType::Error;
    if (level == "exception") return engine::LogType::Exception;
    return std::nullopt;
}

// A moved checkout or a mistyped --assets-dir shows up here once, instead of as a stream of
// missing files and a login retried for ever.
std::optional<std::string> FindAssetsProblem(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return "The assets folder " + folder.string() + " does not exist";
    for (const char* needed : {"settings/BackendLoginSettings.json", "backend/catalog.json", "backend/new_account.json",
                               "localization/English.json"}) {
        if (!fs::is_regular_file(folder / needed, ec)) {
            return "The folder " + folder.string() + " is not an assets folder (it has no " + needed + ")";
        }
    }
    return std::nullopt;
}

// Saved preferences and the backend's database both write here; a folder that refuses writes is
// reported once up front rather than as failed saves and database errors later.
std::optional<std::string> FindDataFolderProblem(const fs::path& folder, const std::string& prefsFile) {
    const std::string notWritable = "The data folder " + folder.string() + " is not writable";
    const fs::path probe = folder / (".torvex-write-check-" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return notWritable + " (" + std::strerror(errno) + ")";
    ::close(fd);
    ::unlink(probe.c_str());

    std::vector<std::string> files(kDatabaseFiles.begin(), kDatabaseFiles.end());
    files.push_back(prefsFile);
    for (const std::string& name : files) {
        const fs::path file = folder / name;
        std::error_code ec;
        if (fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0) {
            return notWritable + " (" + name + ": " + std::strerror(errno) + ")";
        }
    }
    return std::nullopt;
}

// The local game backend keeps its accounts in <data folder>/backend.db, serving the title of the
// login settings and the content of the assets folder. It opens the file on its own thread, so the
// first frames do not wait for the migration and its syncs.
std::shared_ptr<platform::backend::LocalBackend> OpenBackend(const fs::path& dataDir, const engine::Assets& assets) {
    return platform::backend::LocalBackend::OpenInBackground(LocalBackendSetup::OptionsFor(dataDir, assets));
}

std::string ShowFps(double fps) {
    std::ostringstream text;
    text << fps;
    return text.str();
}

}  // namespace

int GameApp::Run() {
    const auto level = ParseLevel(m_options.logLevel);
    if (!level) {
        engine::LogError("Unknown log level '" + m_options.logLevel + "' (info, warning, error, exception)");
        return 2;
    }
    if (const auto bad = FindBadOption(m_options)) {
        engine::LogError(*bad);
        return 2;
    }
    // One logger for the whole run: the lines before and after the world, and the world's own.
    engine::Logger& logger = engine::Logger::Process();
    logger.SetConsoleLevel(*level);

    const fs::path assetsDir = fs::absolute(m_options.assetsDir);
    if (const auto problem = FindAssetsProblem(assetsDir)) {
        engine::LogError(*problem);
        return 2;
    }
    std::error_code ec;
    fs::create_directories(m_options.dataDir, ec);
    if (ec) {
        engine::LogError("Cannot create the data folder " + m_options.dataDir + ": " + ec.message());
        return 2;
    }
    const fs::path dataDir = fs::absolute(m_options.dataDir);
    engine::WorldConfig config;
    config.dataDir = dataDir;
    config.assetsDir = assetsDir;
    config.seed = m_options.seed;
    config.logger = &logger;
    if (const auto problem = FindDataFolderProblem(dataDir, config.prefsFileName)) {
        engine::LogError(*problem);
        return 2;
    }

    // From here on a stop signal ends the frame loop, so the world still shuts down and saves.
    const StopSignals signals;
    // Made before the world, so the client outlives every object that may call it.
    const auto backendServer = OpenBackend(dataDir, engine::Assets(assetsDir));
    platform::backend::LocalBackendClient backendClient(backendServer);
    // The room service, hosted in the process as the backend is.
    realtime::InProcessRoomClient roomClient(std::make_shared<realtime::RoomServer>(MatchLedgerObserver::Install({})));
    int signal = 0;
    bool backendFailed = false;
    {
        engine::World world(config);
        platform::backend::IBackendClient::SetCurrent(&backendClient);  // the world's slot ends with it
        realtime::IRoomClient::SetCurrent(&roomClient);
        if (!m_options.fast) world.SetStopwatch(std::make_unique<engine::SteadyStopwatch>());
        platform::services::Localization::SetTableFolder((assetsDir / "localization").string());

        SceneList::RegisterScenes(world);
        engine::Log("Torvex starting: data folder " + dataDir.string() + ", " +
                    (m_options.fast ? "simulated" : "real") + " time at " + ShowFps(m_options.fps) + " fps");
        world.Scenes().LoadScene(0);

        const float dt = static_cast<float>(1.0 / m_options.fps);
        const auto frameLength = std::chrono::duration<double>(1.0 / m_options.fps);
        // Both bounded by FindBadOption, so the product fits.
        const int64_t frameBudget =
            m_options.frames ? *m_options.frames
                             : static_cast<int64_t>(std::ceil(m_options.seconds.value_or(kDefaultSeconds) * m_options.fps));

        auto next = std::chrono::steady_clock::now();
        int64_t frames = 0;
        // A database that cannot be used has been named in the log by the server; nothing the game
        // does from here on can log in.
        while (frames < frameBudget && !world.QuitRequested() && (signal = StopSignals::Received()) == 0 &&
               !(backendFailed = backendServer->OpenFailed())) {
            world.Step(dt);
            ++frames;
            if (!m_options.fast) {
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameLength);
                std::this_thread::sleep_until(next);
            }
        }
        if (signal == 0) signal = StopSignals::Received();
        std::string reason;
        if (signal != 0) {
            reason = std::string(", on ") + StopSignals::Name(signal);
        } else if (backendFailed) {
            reason = ", the backend database could not be opened";
        } else if (world.QuitRequested()) {
            reason = ", the game asked to quit";
        }
        engine::Log("Torvex stopping after " + std::to_string(frames) + " frames (" +
                    std::to_string(world.GetTime().unscaledTime) + " s of game time)" + reason);
    }
    if (signal != 0) return 128 + signal;
    return backendFailed ? 1 : 0;
}

}  // namespace app
