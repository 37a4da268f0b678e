/*
 * Gives each test body its own thread and builds a data folder, a logger, a log capture and a
 * world for it, in that order, since each later one uses something made before it. The world ends
 * first and the rest go in reverse. The stepping helpers advance that world from inside the body.
 */
#include "tests/support/WorldFixture.h"

#include <atomic>
#include <random>
#include <thread>
#include <unistd.h>

namespace torvex::test {
namespace {
std::atomic<uint64_t> g_folderCounter{0};
}

TempFolder::TempFolder(const std::string& prefix) {
    std::random_device rd;
    // The process id separates test processes running side by side, the counter separates folders
    // within one process, and the random number covers a leftover folder from a process whose id
    // has been reused.
    const auto name = prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(g_folderCounter++) + "-" +
                      std::to_string(rd());
    m_path = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder() {
    // The error_code form keeps a failed removal from throwing out of the destructor, which would
    // end the process.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

WorldFixture::WorldFixture() = default;
WorldFixture::~WorldFixture() = default;

engine::WorldConfig WorldFixture::MakeConfig() {
    engine::WorldConfig config;
    config.dataDir = m_data->Path();
    config.logger = m_logger.get();
    return config;
}

void WorldFixture::MakeWorld() {
    m_world = std::make_unique<engine::World>(MakeConfig());
    SetUpWorld();
}

void WorldFixture::EndWorld() {
    // Nothing to end when setup threw before a world existed.
    if (!m_world) return;
    TearDownWorld();
    m_world.reset();
    WorldEnded();
}

void WorldFixture::Run() {
    // An exception leaving a thread's function would terminate the whole test program, so both
    // blocks turn it into a test failure. The second block is separate so that the world is ended
    // even after the body threw.
    std::thread thread([this] {
        try {
            m_data = std::make_unique<TempFolder>();
            m_logger = std::make_unique<engine::Logger>();
            // Tests read the log through the capture; the console keeps only what explains a failure.
            m_logger->SetConsoleLevel(engine::LogType::Warning);
            m_capture = std::make_unique<engine::LogCapture>(*m_logger);
            MakeWorld();
            Body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "Uncaught exception in the test body: " << e.what();
        }
        try {
            EndWorld();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "Exception while ending the world: " << e.what();
        }
        m_capture.reset();
        m_logger.reset();
        m_data.reset();
    });
    thread.join();
}

void WorldFixture::StepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) m_world->Step(dt);
}

void WorldFixture::StepSeconds(float seconds, float dt) {
    // The microsecond taken off keeps rounding in the summed frame times from costing an extra
    // step.
    const double end = m_world->GetTime().unscaledTimeExact + seconds - 1e-6;
    while (m_world->GetTime().unscaledTimeExact < end) m_world->Step(dt);
}

bool WorldFixture::StepUntil(const std::function<bool()>& predicate, int maxFrames, float dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (predicate()) return true;
        m_world->Step(dt);
    }
    // Looks once more after the last step; with maxFrames 0 this is the only check.
    return predicate();
}

void WorldFixture::RestartWorld() {
    EndWorld();
    MakeWorld();
}

}  // namespace torvex::test
