#pragma once
// Where the local backend keeps its data and what it is configured with.
#include "platform/engine/Assets.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace platform::backend {

struct LocalBackendOptions {
    // The SQLite file (the app uses <data folder>/backend.db), or ":memory:".
    std::string DatabasePath = ":memory:";
    // Authored content.
    std::filesystem::path CatalogFile = std::filesystem::path(TORVEX_ASSETS_DIR) / "backend" / "catalog.json";
    std::filesystem::path NewAccountFile = std::filesystem::path(TORVEX_ASSETS_DIR) / "backend" / "new_account.json";
    std::filesystem::path TitleDataFile = std::filesystem::path(TORVEX_ASSETS_DIR) / "backend" / "title_data.json";
    std::filesystem::path NewsFile = std::filesystem::path(TORVEX_ASSETS_DIR) / "backend" / "news.json";
    // The tables the cloud scripts read (see ScriptContent.h).
    std::filesystem::path ScriptContentFolder = std::filesystem::path(TORVEX_ASSETS_DIR) / "backend";
    // The title every login must name.
    std::string TitleId = "8461";
    // How long a session ticket stays valid after its login.
    std::chrono::seconds SessionLifetime = std::chrono::hours(24);
    // The country a hosted backend would locate every caller in (the profile's location); empty: none.
    std::string CountryCode;
    // The server's wall clock; empty: the system clock. Called with the server's lock held.
    std::function<std::chrono::system_clock::time_point()> Clock;
};

}  // namespace platform::backend
