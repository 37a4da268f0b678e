#pragma once
// Authored data: JSON files under the assets folder, read by paths relative to it.
//
// Every failure is an AssetError whose message starts with "Asset <relative path>: " and names the
// problem: the file is missing or unreadable, its JSON does not parse (with line and column), the
// path leaves the assets folder, or (Load) its content does not fit the type read (with
// nlohmann's message, or the loader's own).
#include <nlohmann/json.hpp>

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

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

    // Reads and parses the file. Throws AssetError (see above). The path must be relative and use
    // no ".." component; "/" separates folders.
    nlohmann::json ReadJson(const std::string& relativePath) const;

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

    std::filesystem::path m_root;
};

template <class T>
T Assets::Load(const std::string& relativePath) const {
    const nlohmann::json j = ReadJson(relativePath);
    try {
        return j.get<T>();
    } catch (const AssetError&) {
        throw;  // already names its file
    } catch (const std::exception& e) {
        throw AssetError(relativePath, DescribeException(e));
    }
}

}  // namespace engine
