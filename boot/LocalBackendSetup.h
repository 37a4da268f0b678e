#pragma once
// How a run of the game opens its local game backend: the accounts in <data folder>/backend.db,
// the title of the login settings and the backend content of the assets folder.
#include "platform/backend/server/LocalBackendOptions.h"

#include <filesystem>

namespace engine {
class Assets;
}

class LocalBackendSetup {
public:
    LocalBackendSetup() = delete;

    static constexpr const char* kDatabaseFile = "backend.db";

    static platform::backend::LocalBackendOptions OptionsFor(const std::filesystem::path& dataDir,
                                                             const engine::Assets& assets);
};
