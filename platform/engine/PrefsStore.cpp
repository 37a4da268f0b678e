/*
 * Keeps preferences in memory as one typed value per key and saves them as a versioned JSON file.
 * The constructor loads the file; getters and setters then work on m_values alone. Save hands a
 * full copy of the map to a FileWriterThread, and ApplyWriteResults later takes in how the writes
 * went. Three versions tie this together: m_version for the current values, m_sentVersion for the
 * newest snapshot handed over and m_savedVersion for the newest known written. A file that cannot
 * be read, or is corrupt and cannot be moved aside, sets m_saveBlocked, which stops it from being
 * overwritten.
 */
#include "platform/engine/PrefsStore.h"

#include "platform/engine/FileUtil.h"
#include "platform/engine/FileWriterThread.h"
#include "platform/engine/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace engine {
namespace {

constexpr int kFormatVersion = 1;

// A problem with the shape of the file; its text ends up in the log.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// JSON has no literal for NaN or the infinities, so these three go out as strings that
// FloatFromJson knows.
nlohmann::json FloatToJson(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // float -> double is exact, and the library writes the shortest text that reads back to the
    // same double, which converts back to the same float.
    return static_cast<double>(value);
}

float FloatFromJson(const std::string& key, const nlohmann::json& j) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    if (!j.is_number()) throw FormatError("float '" + key + "' is " + j.type_name() + ", not a number");
    const double d = j.get<double>();
    // 1e39 is a valid double but beyond the float maximum of about 3.4e38, so it is refused before
    // the narrowing cast.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        throw FormatError("float '" + key + "' is out of the float range");
    }
    return static_cast<float>(d);
}

int32_t IntFromJson(const std::string& key, const nlohmann::json& j) {
    if (!j.is_number_integer()) {
        throw FormatError("int '" + key + "' is " + (j.is_number() ? std::string("a fraction") : std::string(j.type_name())) +
                          ", not an integer");
    }
    // Unsigned values are compared before any signed conversion: 18446744073709551615 read as
    // int64_t would turn into -1 and pass the range check below.
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            throw FormatError("int '" + key + "' is out of the int32 range");
        }
        return static_cast<int32_t>(j.get<uint64_t>());
    }
    const int64_t v = j.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        throw FormatError("int '" + key + "' is out of the int32 range");
    }
    return static_cast<int32_t>(v);
}

// A missing section gives null and counts as empty; the pointer leads into root and is valid only
// as long as root is.
const nlohmann::json* Section(const nlohmann::json& root, const char* name) {
    const auto it = root.find(name);
    if (it == root.end()) return nullptr;
    if (!it->is_object()) throw FormatError(std::string("\"") + name + "\" is " + it->type_name() + ", not an object");
    return &*it;
}

}  // namespace

PrefsStore::PrefsStore() = default;

PrefsStore::PrefsStore(std::filesystem::path file, std::weak_ptr<MainThreadQueue> results, FileWriter writeFile)
    : m_file(std::move(file)), m_results(std::move(results)), m_writeFile(std::move(writeFile)) {
    if (!m_writeFile) {
        m_writeFile = [](const std::filesystem::path& path, std::string_view content, std::string* error) {
            return WriteFileAtomically(path, content, error);
        };
    }
    Load();
}

PrefsStore::~PrefsStore() {
    // Waits for snapshots already handed over and takes in their results; changes never passed to
    // Save are not written. The writer goes before the other members because its callback uses
    // this.
    if (!m_writer) return;
    WaitForWrites();
    m_writer.reset();
}

void PrefsStore::Load() {
    if (m_file.empty()) return;
    std::error_code ec;
    const bool exists = std::filesystem::exists(m_file, ec);
    if (ec) {
        LogError("Saved preferences " + m_file.string() + " cannot be checked (" + ec.message() +
                 "); starting with empty preferences and not saving over it");
        m_saveBlocked = true;
        return;
    }
    // A missing file is an ordinary first start: no error, and saving stays allowed.
    if (!exists) return;

    const std::optional<std::string> text = ReadFile(m_file);
    if (!text) {
        LogError("Saved preferences " + m_file.string() +
                 " cannot be read; starting with empty preferences and not saving over it");
        m_saveBlocked = true;
        return;
    }

    // Filled aside and moved into m_values only when the whole file is valid, so one bad entry
    // never leaves half-loaded preferences.
    std::map<std::string, Value, std::less<>> values;
    std::string problem;
    try {
        const nlohmann::json root = nlohmann::json::parse(*text);
        if (!root.is_object()) throw FormatError(std::string("the top level is ") + root.type_name() + ", not an object");
        // An unknown member rejects the file, since Serialize writes just these four and the next
        // save would drop anything else.
        for (const auto& [name, value] : root.items()) {
            if (name != "version" && name != "int" && name != "float" && name != "string") {
                throw FormatError("unknown member \"" + name + "\"");
            }
            (void)value;
        }
        const auto version = root.find("version");
        if (version == root.end() || !version->is_number_integer() || version->get<int64_t>() != kFormatVersion) {
            throw FormatError("\"version\" is missing or not " + std::to_string(kFormatVersion));
        }
        // A key lives under one type: "volume" in both "int" and "float" fails the second emplace
        // and makes the file count as corrupt.
        const auto add = [&values](const std::string& key, Value value) {
            if (!values.emplace(key, std::move(value)).second) {
                throw FormatError("key '" + key + "' is stored under more than one type");
            }
        };
        if (const auto* ints = Section(root, "int")) {
            for (const auto& [key, value] : ints->items()) add(key, IntFromJson(key, value));
        }
        if (const auto* floats = Section(root, "float")) {
            for (const auto& [key, value] : floats->items()) add(key, FloatFromJson(key, value));
        }
        if (const auto* strings = Section(root, "string")) {
            for (const auto& [key, value] : strings->items()) {
                if (!value.is_string()) throw FormatError("string '" + key + "' is " + std::string(value.type_name()) + ", not a string");
                add(key, value.get<std::string>());
            }
        }
    } catch (const nlohmann::json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 54: ..." without the tag.
        problem = e.what();
        const size_t tagEnd = problem.rfind("[json.exception.", 0) == 0 ? problem.find("] ") : std::string::npos;
        if (tagEnd != std::string::npos) problem.erase(0, tagEnd + 2);
    } catch (const FormatError& e) {
        problem = e.what();
    }

    if (problem.empty()) {
        m_values = std::move(values);
        return;
    }

    // Keep the user's bytes: move the file aside rather than overwriting it on the next save.
    std::filesystem::path aside = m_file;
    aside += ".corrupt";
    // On success m_saveBlocked stays false, since the old bytes are now in the other file and a
    // save may create a new one.
    std::filesystem::rename(m_file, aside, ec);  // replaces an older .corrupt file
    if (ec) {
        LogError("Saved preferences " + m_file.string() + " are corrupt (" + problem + ") and cannot be moved to " +
                 aside.string() + " (" + ec.message() + "); starting with empty preferences and not saving over it");
        m_saveBlocked = true;
        return;
    }
    LogError("Saved preferences " + m_file.string() + " are corrupt (" + problem + "); moved them to " +
             aside.string() + " and started with empty preferences");
}

const PrefsStore::Value* PrefsStore::Find(std::string_view key) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

// A key held under another type reads as absent: after SetInt("a", 1), GetFloat("a", 0.5f) returns
// 0.5.
int32_t PrefsStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const Value* v = Find(key);
    const auto* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    const Value* v = Find(key);
    const auto* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string defaultValue) const {
    const Value* v = Find(key);
    const auto* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::move(defaultValue);
}

void PrefsStore::Set(std::string_view key, Value value) {
    const auto it = m_values.find(key);
    if (it == m_values.end()) {
        m_values.emplace(std::string(key), std::move(value));
        Changed();
        return;
    }
    // Same type and same bits: nothing changes (a float is compared by bits, so -0 and NaNs count).
    bool same = it->second.index() == value.index();
    // The type test comes first: std::get<float> on an old value of another type would throw.
    if (same) {
        if (const auto* f = std::get_if<float>(&value)) {
            const float old = std::get<float>(it->second);
            // With == a stored NaN would differ from itself and count as a change on every set.
            same = std::memcmp(&old, f, sizeof old) == 0;
        } else {
            same = it->second == value;
        }
    }
    if (same) return;
    it->second = std::move(value);
    Changed();
}

void PrefsStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }
void PrefsStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void PrefsStore::SetString(std::string_view key, std::string value) { Set(key, std::move(value)); }

bool PrefsStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void PrefsStore::DeleteKey(std::string_view key) {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return;
    m_values.erase(it);
    Changed();
}

void PrefsStore::DeleteAll() {
    if (m_values.empty()) return;
    m_values.clear();
    Changed();
}

// Runs inside the write job, on a copy, and uses no member state. The sections are written even
// when empty.
std::string PrefsStore::Serialize(const Values& values) {
    nlohmann::json ints = nlohmann::json::object();
    nlohmann::json floats = nlohmann::json::object();
    nlohmann::json strings = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        if (const auto* i = std::get_if<int32_t>(&value)) {
            ints[key] = *i;
        } else if (const auto* f = std::get_if<float>(&value)) {
            floats[key] = FloatToJson(*f);
        } else {
            strings[key] = std::get<std::string>(value);
        }
    }
    nlohmann::json root = nlohmann::json::object();
    root["version"] = kFormatVersion;
    root["int"] = std::move(ints);
    root["float"] = std::move(floats);
    root["string"] = std::move(strings);
    // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
    // would throw and the text would not be made.
    std::string text = root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    return text;
}

// Logs a reason only when it differs from the last one, so a save that fails the same way every
// frame gives one line. Success clears m_lastSaveError, and the same failure is then logged again.
bool PrefsStore::Fail(std::string reason) {
    if (reason != m_lastSaveError) LogError(reason);
    m_lastSaveError = std::move(reason);
    return false;
}

// Returns whether the last known outcome was good, not whether this snapshot is on disk: a failure
// of the write handed over here shows in a later call.
bool PrefsStore::Save() {
    // First, because a reported failure can move m_sentVersion back and make the changes unsent
    // again.
    ApplyWriteResults();
    if (!HasUnsentChanges()) return m_lastSaveError.empty();
    // With no file path the values live in memory only, so they are marked as saved without a
    // write.
    if (m_file.empty()) {
        m_sentVersion = m_savedVersion = m_version;
        return true;
    }
    if (m_saveBlocked) {
        ++m_failuresInARow;
        ++m_failedSaves;
        return Fail("Saved preferences not written: " + m_file.string() +
                    " could not be read or moved aside at start-up and is left untouched");
    }
    if (!m_writer) m_writer = std::make_unique<FileWriterThread>(m_results, [this] { ApplyWriteResults(); });
    // The copy is the frame's whole share of a save; the text is made and written on the writer.
    m_writer->Hand("prefs", m_version,
                   [file = m_file, writeFile = m_writeFile, values = m_values](std::string* error) {
                       if (file.has_parent_path()) {
                           std::error_code ec;
                           std::filesystem::create_directories(file.parent_path(), ec);  // a failure shows in the write
                       }
                       if (writeFile(file, Serialize(values), error)) return true;
                       if (error->empty()) *error = "Could not write file " + file.string();
                       *error = "Saved preferences not written: " + *error;
                       return false;
                   });
    m_sentVersion = m_version;
    return m_lastSaveError.empty();
}

// Each result can cover several writes, with the newest deciding the state. Example: version 5
// saved, 7 sent and failed puts m_sentVersion back to 5, so the next Save sends again. If 8 was
// handed over meanwhile, m_sentVersion stays 8, since that snapshot holds the whole map.
void PrefsStore::ApplyWriteResults() {
    if (!m_writer) return;
    for (FileWriterThread::Results& result : m_writer->TakeResults()) {
        m_writesCompleted += result.succeeded;
        m_failedSaves += result.failed;
        const bool newestWritten = result.newestError.empty();
        const bool succeeded = result.succeeded > 0;
        if (newestWritten) m_savedVersion = std::max(m_savedVersion, result.newestVersion);
        // Cleared before Fail runs below, so a new failure after a success is logged even if its
        // text is the old one.
        if (succeeded && !m_lastSaveError.empty()) {
            Log("Saved preferences written again: " + m_file.string());
            m_lastSaveError.clear();
        }
        if (newestWritten) {
            m_failuresInARow = 0;
            continue;
        }
        // With 2 failures before and a failuresSinceSuccess of 3, the count becomes 5, or 3 when
        // this result includes a success.
        m_failuresInARow = succeeded ? result.failuresSinceSuccess : m_failuresInARow + result.failuresSinceSuccess;
        // The newest snapshot handed over failed: its changes go out again with the next save.
        if (result.newestVersion == m_sentVersion) m_sentVersion = m_savedVersion;
        Fail(std::move(result.newestError));
    }
}

// Blocks until the writer is idle. It hands over nothing itself, so call Save first to have recent
// changes included.
bool PrefsStore::WaitForWrites() {
    if (m_writer) m_writer->WaitForIdle();
    ApplyWriteResults();
    return m_lastSaveError.empty();
}

}  // namespace engine
