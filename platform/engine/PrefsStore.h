#pragma once
// Saved preferences: int, float and string values by key, kept in one JSON file.
//
// The file is read once, when the store is made, and written only by Save() (atomically, see
// WriteFileAtomically), so a crash never loses or half-writes it. A key holds one type at a time:
// setting a value of another type replaces the old value. Reading a key as a type it does not hold
// gives the default passed in.
//
// File format (UTF-8 JSON, keys sorted):
//   { "version": 1, "int": { "key": 3 }, "float": { "key": 0.5 }, "string": { "key": "text" } }
// Floats are written as the shortest decimal that reads back to the same bits; NaN and the
// infinities as the strings "NaN", "Infinity" and "-Infinity". So every float round-trips exactly.
// Strings are UTF-8; a byte sequence that is not valid UTF-8 is written as U+FFFD.
//
// A file that is cut short, is not JSON, or does not have the shape above is never used and never
// overwritten: the store logs an error naming the file, renames it to "<file name>.corrupt"
// (replacing an older one) and starts empty. If it cannot even be moved aside (or an existing file
// cannot be read), the error says so and Save() refuses to write over it. A missing file is simply
// an empty store.
//
// Each world owns one (World::GetPrefs); a store is not thread-safe.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class PrefsStore {
public:
    // A store that lives in memory only: Save() writes nothing and succeeds.
    PrefsStore();
    // Loads `file` (see above). The file's folder is created by Save() when missing.
    explicit PrefsStore(std::filesystem::path file);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string defaultValue = "") const;

    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string value);

    bool HasKey(std::string_view key) const;  // of any type
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the file when something changed since the last load or save; returns false (the
    // changes kept and still unsaved) when the write fails. Nothing to write is success. A failure
    // is logged when its reason differs from the last failure's, and the first success after a
    // failure is logged too, so a save retried every frame cannot flood the log.
    bool Save();
    // True while there are changes that Save() has not written yet.
    bool IsDirty() const { return m_dirty; }

    // Empty for an in-memory store.
    const std::filesystem::path& File() const { return m_file; }
    size_t Count() const { return m_values.size(); }

private:
    using Value = std::variant<int32_t, float, std::string>;

    void Load();
    void Set(std::string_view key, Value value);
    const Value* Find(std::string_view key) const;

    std::filesystem::path m_file;
    std::map<std::string, Value, std::less<>> m_values;
    bool m_dirty = false;
    bool m_saveBlocked = false;  // an unreadable file was left in place; never overwrite it
    std::string m_lastSaveError;  // empty while saves succeed
};

}  // namespace engine
