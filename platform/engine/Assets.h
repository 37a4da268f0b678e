#pragma once
// Authored data: JSON files under the assets folder, read by paths relative to it.
//
// Every failure is an AssetError whose message starts with "Asset <relative path>: " and names the
// problem: the file is missing or unreadable, its JSON does not parse (with line and column), the
// path leaves the assets folder, or (Load) its content does not fit the type read (with
// nlohmann's message, or the loader's own).
//
// A file is parsed once: the parsed form is kept in a store that copies of one Assets share, and
// handed out again while the file keeps its size and modification time. Preload parses files on a
// loader thread ahead of their use, so the frame that reads them finds them parsed. The store is
// thread-safe and bounded (kMaxStoredBytes of file text); a file that does not parse is never kept,
// so its reader gets the error.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef TORVEX_ASSETS_DIR
#define TORVEX_ASSETS_DIR "assets"
#endif

namespace engine {

class AssetError : public std::runtime_error {
public:
    // what() is "Asset <relativePath>: <problem>".
    AssetError(const std::string& relativePath, const std::string& problem);
    const std::string& RelativePath() const { return m_relativePath; }
    const std::string& Problem() const { return m_problem; }

private:
    std::string m_relativePath;
    std::string m_problem;
};

class Assets {
public:
    explicit Assets(std::filesystem::path root = TORVEX_ASSETS_DIR);
    Assets(const Assets&) = default;
    Assets& operator=(const Assets&) = default;
    ~Assets();

    const std::filesystem::path& Root() const { return m_root; }

    // Reads and parses the file, or copies the parsed form kept of it. Throws AssetError (see
    // above). The path must be relative and use no ".." component; "/" separates folders.
    nlohmann::json ReadJson(const std::string& relativePath) const;
    // ReadJson without the copy: the kept parsed form itself, shared and never changed.
    std::shared_ptr<const nlohmann::json> ReadShared(const std::string& relativePath) const;

    // Parses, on the store's loader thread, the named files and the .json files under the named
    // folders (recursively), in that order; a reader of one of them that comes while it is being
    // parsed waits for it rather than parsing it twice. Returns at once; errors are left for the
    // readers. Paths that are not acceptable are skipped.
    void Preload(const std::vector<std::string>& relativePaths) const;

    // The most file text the store keeps parsed; a file past it is parsed at each read.
    static constexpr size_t kMaxStoredBytes = size_t(16) << 20;

    // ReadJson, then j.get<T>(); an exception thrown while converting (nlohmann's, or a loader's
    // std::exception) becomes an AssetError naming the file and carrying the original message.
    template <class T>
    T Load(const std::string& relativePath) const;

    // True when the path is acceptable and names a regular file. Never throws.
    bool Exists(const std::string& relativePath) const;

    // The message of an exception for an AssetError: nlohmann's "[json.exception.x.n] " prefix removed.
    static std::string DescribeException(const std::exception& e);

    // The assets of the calling thread's world; never null. Throws std::logic_error when no world
    // runs on the thread. Code outside a world (a server, a tool) makes its own Assets.
    static Assets* Current();

private:
    // Root() / relativePath, or an AssetError for a path that would leave the root.
    std::filesystem::path Resolve(const std::string& relativePath) const;

    struct Store;
    std::filesystem::path m_root;
    std::shared_ptr<Store> m_store;
};

template <class T>
T Assets::Load(const std::string& relativePath) const {
    const std::shared_ptr<const nlohmann::json> j = ReadShared(relativePath);
    try {
        return j->get<T>();
    } catch (const AssetError&) {
        throw;  // already names its file
    } catch (const std::exception& e) {
        throw AssetError(relativePath, DescribeException(e));
    }
}

}  // namespace engine
