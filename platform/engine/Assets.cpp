#include "platform/engine/Assets.h"

#include "platform/engine/FileUtil.h"
#include "platform/engine/World.h"

#include <system_error>

namespace engine {

AssetError::AssetError(const std::string& relativePath, const std::string& problem)
    : std::runtime_error("Asset " + relativePath + ": " + problem), m_relativePath(relativePath), m_problem(problem) {}

Assets::Assets(std::filesystem::path root) : m_root(std::move(root)) {}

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

nlohmann::json Assets::ReadJson(const std::string& relativePath) const {
    const std::filesystem::path path = Resolve(relativePath);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) throw AssetError(relativePath, "file not found (" + path.string() + ")");
    if (!std::filesystem::is_regular_file(path, ec)) {
        throw AssetError(relativePath, "not a regular file (" + path.string() + ")");
    }
    const std::optional<std::string> text = ReadFile(path);
    if (!text) throw AssetError(relativePath, "cannot be read (" + path.string() + ")");
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        // nlohmann's text is "parse error at line L, column C: ..." (or "parse error: ..." when
        // the text is empty); keep it whole after the prefix.
        throw AssetError(relativePath, DescribeException(e));
    }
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
