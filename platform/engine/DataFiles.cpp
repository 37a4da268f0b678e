#include "platform/engine/DataFiles.h"

#include "platform/engine/FileUtil.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

#include <fstream>
#include <system_error>

namespace engine {
namespace {

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

// For the log: the name as given, with bytes that would garble a log line escaped and long names cut.
std::string Printable(std::string_view name) {
    std::string out = "\"";
    size_t shown = 0;
    for (const char c : name) {
        if (++shown > 200) {
            out += "...";
            break;
        }
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '"' || c == '\\') {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        } else {
            out += c;
        }
    }
    out += "\"";
    return out;
}

}  // namespace

DataFiles::DataFiles(std::filesystem::path root) : m_root(std::move(root)) {
    std::error_code ec;
    std::filesystem::create_directories(m_root, ec);
    if (ec) LogError("Cannot create the data folder " + m_root.string() + ": " + ec.message());
}

DataFiles::~DataFiles() = default;

DataFiles* DataFiles::Current() { return &World::Require("data folder (engine::DataFiles)").GetDataFiles(); }

bool DataFiles::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") return false;
    for (const char c : name) {
        if (!IsNameChar(c)) return false;
    }
    return true;
}

bool DataFiles::CheckName(std::string_view name) {
    if (IsValidName(name)) return true;
    LogError("Invalid data file name: " + Printable(name));
    return false;
}

std::filesystem::path DataFiles::PathOf(std::string_view name) const {
    if (!CheckName(name)) return {};
    return m_root / std::filesystem::path(std::string(name));
}

bool DataFiles::Exists(std::string_view name) const {
    if (!CheckName(name)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(m_root / std::string(name), ec);
}

bool DataFiles::AppendLine(std::string_view name, std::string_view line) {
    if (!CheckName(name)) return false;
    const auto path = m_root / std::string(name);
    std::string record;
    record.reserve(line.size() + 1);
    record.append(line);
    record += '\n';
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (out) out.write(record.data(), static_cast<std::streamsize>(record.size()));
    if (out) out.flush();
    if (!out) {
        LogError("Cannot append to data file " + path.string());
        return false;
    }
    return true;
}

std::optional<std::string> DataFiles::ReadAll(std::string_view name) const {
    if (!CheckName(name)) return std::nullopt;
    const auto path = m_root / std::string(name);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    auto text = ReadFile(path);
    if (!text) LogError("Cannot read data file " + path.string());
    return text;
}

std::optional<std::vector<std::string>> DataFiles::ReadLines(std::string_view name) const {
    const std::optional<std::string> text = ReadAll(name);
    if (!text) return std::nullopt;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text->size()) {
        const size_t end = text->find('\n', start);
        if (end == std::string::npos) {
            lines.emplace_back(text->substr(start));
            break;
        }
        lines.emplace_back(text->substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool DataFiles::WriteAll(std::string_view name, std::string_view text) {
    if (!CheckName(name)) return false;
    return WriteFileAtomically(m_root / std::string(name), text);
}

bool DataFiles::Truncate(std::string_view name) {
    if (!CheckName(name)) return false;
    const auto path = m_root / std::string(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        LogError("Cannot truncate data file " + path.string());
        return false;
    }
    return true;
}

bool DataFiles::Delete(std::string_view name) {
    if (!CheckName(name)) return false;
    const auto path = m_root / std::string(name);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) {
        LogError("Cannot delete data file " + path.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace engine
