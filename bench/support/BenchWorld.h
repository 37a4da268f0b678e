#pragma once
// A quiet world on the benchmark's thread, on a data folder of its own that goes with it.
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

#include <filesystem>
#include <memory>
#include <string>

namespace bench {

struct BenchWorld {
    explicit BenchWorld(const std::string& folderName)
        : folder(std::filesystem::temp_directory_path() / folderName) {
        std::filesystem::create_directories(folder);
        engine::WorldConfig config;
        config.dataDir = folder;
        config.logger = &logger;
        logger.SetConsoleEnabled(false);
        world = std::make_unique<engine::World>(config);
    }
    ~BenchWorld() {
        world.reset();
        std::filesystem::remove_all(folder);
    }
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    std::filesystem::path folder;
    engine::Logger logger;
    std::unique_ptr<engine::World> world;
};

}  // namespace bench
