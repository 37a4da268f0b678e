#include "platform/engine/Assets.h"

#include "platform/engine/World.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

namespace {

// What a kept parse was made from: a file rewritten since is parsed again.
struct FileStamp {
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t size = 0;
    uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};

// The file's stamp (one stat, as this runs for every read), or the AssetError its reader gets.
FileStamp StampOf(const std::string& relativePath, const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) throw AssetError(relativePath, "file not found (" + path + ")");
        throw AssetError(relativePath, "cannot be read (" + path + ")");
    }
    if (!S_ISREG(info.st_mode)) throw AssetError(relativePath, "not a regular file (" + path + ")");
    return {static_cast<int64_t>(info.st_mtim.tv_sec), static_cast<int64_t>(info.st_mtim.tv_nsec),
            static_cast<int64_t>(info.st_size), static_cast<uint64_t>(info.st_ino)};
}

// The whole file, read with plain calls: no stream, no locale.
std::optional<std::string> ReadText(const std::string& path, size_t expectedSize) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    text.reserve(expectedSize);
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

std::shared_ptr<const nlohmann::json> Parse(const std::string& relativePath, const std::string& path,
                                            const FileStamp& stamp) {
    const std::optional<std::string> text = ReadText(path, static_cast<size_t>(stamp.size));
    if (!text) throw AssetError(relativePath, "cannot be read (" + path + ")");
    try {
        return std::make_shared<const nlohmann::json>(nlohmann::json::parse(*text));
    } catch (const nlohmann::json::parse_error& e) {
        // nlohmann's text is "parse error at line L, column C: ..." (or "parse error: ..." when
        // the text is empty); keep it whole after the prefix.
        throw AssetError(relativePath, Assets::DescribeException(e));
    }
}

}  // namespace

struct Assets::Store {
    struct Entry {
        FileStamp stamp;
        std::shared_ptr<const nlohmann::json> json;
    };

    std::mutex mutex;
    std::condition_variable parsed;         // a path left `loading`
    std::map<std::string, Entry> entries;   // guarded by mutex; by resolved path
    // guarded by mutex: the resolved path of each relative one read, so a read checks it once
    std::unordered_map<std::string, std::string> keys;
    static constexpr size_t kMaxKeys = 4096;
    size_t storedBytes = 0;                 // guarded by mutex
    std::deque<std::pair<std::string, fs::path>> waiting;  // guarded by mutex: (relative, resolved)
    std::set<std::string> loading;          // guarded by mutex: waiting or being parsed
    std::string current;                    // guarded by mutex: the one being parsed
    bool stopping = false;                  // guarded by mutex
    bool loaderRunning = false;             // guarded by mutex
    std::thread loader;

    ~Store() {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
            waiting.clear();
        }
        if (loader.joinable()) loader.join();
    }

    // The resolved path of a relative one: made once (it checks the path), then looked up.
    template <class Resolve>
    std::string KeyOf(const std::string& relativePath, Resolve&& resolve) {
        {
            const std::lock_guard lock(mutex);
            const auto it = keys.find(relativePath);
            if (it != keys.end()) return it->second;
        }
        std::string key = resolve();
        const std::lock_guard lock(mutex);
        if (keys.size() < kMaxKeys) keys.emplace(relativePath, key);
        return key;
    }

    // The kept parse of the file when it is still current; waits for the loader when it has the
    // file in hand, and takes the file off its list when it has not come to it yet (the reader
    // parses it then, rather than wait behind the others).
    std::shared_ptr<const nlohmann::json> Find(const std::string& key, const FileStamp& stamp) {
        std::unique_lock lock(mutex);
        if (loading.count(key) > 0 && current != key) {
            loading.erase(key);
            for (auto it = waiting.begin(); it != waiting.end(); ++it) {
                if (it->second.string() == key) {
                    waiting.erase(it);
                    break;
                }
            }
        }
        parsed.wait(lock, [&] { return loading.count(key) == 0; });
        const auto it = entries.find(key);
        if (it == entries.end() || !(it->second.stamp == stamp)) return nullptr;
        return it->second.json;
    }

    void Keep(const std::string& key, const FileStamp& stamp, std::shared_ptr<const nlohmann::json> json) {
        const std::lock_guard lock(mutex);
        const auto it = entries.find(key);
        if (it != entries.end()) {
            storedBytes -= static_cast<size_t>(it->second.stamp.size);
            entries.erase(it);
        }
        if (static_cast<size_t>(stamp.size) > kMaxStoredBytes - storedBytes) return;
        storedBytes += static_cast<size_t>(stamp.size);
        entries.emplace(key, Entry{stamp, std::move(json)});
    }

    // Loader thread: parses what is waiting until nothing is.
    void Load() {
        for (;;) {
            std::pair<std::string, fs::path> next;
            {
                const std::lock_guard lock(mutex);
                if (stopping || waiting.empty()) {
                    loaderRunning = false;
                    return;
                }
                next = std::move(waiting.front());
                waiting.pop_front();
                current = next.second.string();
            }
            const std::string key = current;
            try {
                const FileStamp stamp = StampOf(next.first, key);
                Keep(key, stamp, Parse(next.first, key, stamp));
            } catch (const AssetError&) {
                // Not kept: its reader parses it and reports the problem.
            } catch (const std::exception&) {
                // Out of memory and the like: the reader meets it again.
            }
            {
                const std::lock_guard lock(mutex);
                loading.erase(key);
                current.clear();
            }
            parsed.notify_all();
        }
    }
};

AssetError::AssetError(const std::string& relativePath, const std::string& problem)
    : std::runtime_error("Asset " + relativePath + ": " + problem), m_relativePath(relativePath), m_problem(problem) {}

Assets::Assets(std::filesystem::path root) : m_root(std::move(root)), m_store(std::make_shared<Store>()) {}

Assets::~Assets() = default;

Assets* Assets::Current() { return &World::Require("assets folder (engine::Assets)").GetAssets(); }

std::string Assets::DescribeException(const std::exception& e) {
    std::string text = e.what();
    if (text.rfind("[json.exception.", 0) == 0) {
        const size_t end = text.find("] ");
        if (end != std::string::npos) text.erase(0, end + 2);
    }
    return text;
}

std::filesystem::path Assets::Resolve(const std::string& relativePath) const {
    if (relativePath.empty()) throw AssetError(relativePath, "empty path");
    const std::filesystem::path relative(relativePath);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) {
        throw AssetError(relativePath, "the path must be relative to the assets folder");
    }
    for (const auto& part : relative) {
        if (part == "..") throw AssetError(relativePath, "the path must not leave the assets folder (\"..\")");
    }
    return m_root / relative;
}

std::shared_ptr<const nlohmann::json> Assets::ReadShared(const std::string& relativePath) const {
    const std::string key =
        m_store->KeyOf(relativePath, [&] { return Resolve(relativePath).lexically_normal().string(); });
    const FileStamp stamp = StampOf(relativePath, key);
    if (auto kept = m_store->Find(key, stamp)) return kept;
    std::shared_ptr<const nlohmann::json> json = Parse(relativePath, key, stamp);
    m_store->Keep(key, stamp, json);
    return json;
}

nlohmann::json Assets::ReadJson(const std::string& relativePath) const { return *ReadShared(relativePath); }

void Assets::Preload(const std::vector<std::string>& relativePaths) const {
    std::vector<std::pair<std::string, fs::path>> files;
    for (const std::string& relativePath : relativePaths) {
        fs::path path;
        try {
            path = Resolve(relativePath).lexically_normal();
        } catch (const AssetError&) {
            continue;
        }
        std::error_code ec;
        if (fs::is_regular_file(path, ec)) {
            files.emplace_back(relativePath, path);
            continue;
        }
        if (!fs::is_directory(path, ec)) continue;
        std::vector<fs::path> found;
        for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_regular_file(ec) && it->path().extension() == ".json") found.push_back(it->path());
        }
        std::sort(found.begin(), found.end());  // the same order every run
        for (const fs::path& file : found) {
            files.emplace_back(file.lexically_relative(m_root).generic_string(), file.lexically_normal());
        }
    }

    Store& store = *m_store;
    std::thread finished;  // a loader that ran dry, joined outside the lock
    {
        const std::lock_guard lock(store.mutex);
        if (store.stopping) return;
        for (auto& file : files) {
            const std::string key = file.second.string();
            if (store.loading.count(key) > 0) continue;
            if (store.entries.count(key) > 0) continue;  // a reader checks it is still current
            store.loading.insert(key);
            store.waiting.push_back(std::move(file));
        }
        if (store.waiting.empty() || store.loaderRunning) return;
        finished = std::move(store.loader);
        store.loaderRunning = true;
        store.loader = std::thread([&store] { store.Load(); });
    }
    if (finished.joinable()) finished.join();
}

bool Assets::Exists(const std::string& relativePath) const {
    try {
        std::error_code ec;
        return std::filesystem::is_regular_file(Resolve(relativePath), ec);
    } catch (const AssetError&) {
        return false;
    }
}

}  // namespace engine
