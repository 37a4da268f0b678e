#pragma once
// A disk that holds every write until the test opens it, and records what it was given. For
// the writer threads of the saved preferences and the data files.
#include "platform/engine/FileUtil.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvex::test {

class HeldDisk {
public:
    using Writer = std::function<bool(const std::filesystem::path&, std::string_view, std::string*)>;

    Writer Write() {
        return [this](const std::filesystem::path& path, std::string_view content, std::string* error) {
            std::unique_lock lock(m_mutex);
            m_writes.emplace_back(path.filename().string(), std::string(content));
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
            return engine::WriteFileAtomically(path, content, error);
        };
    }
    void Open() {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Waits (up to a generous bound) until the writer has started the given number of writes.
    bool AwaitWrites(size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_writes.size() >= count; });
    }
    // The contents given, in order.
    std::vector<std::string> Contents() {
        const std::lock_guard lock(m_mutex);
        std::vector<std::string> contents;
        for (const auto& write : m_writes) contents.push_back(write.second);
        return contents;
    }
    // (file name, content) of each write, in order.
    std::vector<std::pair<std::string, std::string>> Writes() {
        const std::lock_guard lock(m_mutex);
        return m_writes;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    std::vector<std::pair<std::string, std::string>> m_writes;
};

}  // namespace torvex::test
