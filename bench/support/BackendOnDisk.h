#pragma once
// A local backend on a fresh database file (WAL, synchronous=FULL, as the server always runs),
// removed with the object.
#include "platform/backend/server/LocalBackend.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace bench {

// A device login that makes the account when it is new.
inline platform::backend::DeviceLoginRequest DeviceLogin(const std::string& device) {
    platform::backend::DeviceLoginRequest request;
    request.DeviceId = device;
    request.DeviceModel = "BenchPhone";
    request.OS = "BenchOS 1";
    request.CreateAccount = true;
    request.TitleId = "8461";
    return request;
}

struct BackendOnDisk {
    explicit BackendOnDisk(const std::string& name)
        : folder(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        platform::backend::LocalBackendOptions options;
        options.DatabasePath = (folder / "backend.db").string();
        auto opened = platform::backend::LocalBackend::Open(options);
        if (!opened) throw std::runtime_error(opened.Error().Report());
        server = opened.Value();
    }
    ~BackendOnDisk() {
        server.reset();
        std::filesystem::remove_all(folder);
    }
    BackendOnDisk(const BackendOnDisk&) = delete;
    BackendOnDisk& operator=(const BackendOnDisk&) = delete;

    std::filesystem::path folder;
    std::shared_ptr<platform::backend::LocalBackend> server;
};

}  // namespace bench
