#pragma once
// Saved preferences: int, float and string values by key, kept in one JSON file.
//
// The file is read once, when the store is made. Save() hands a snapshot of the values to the
// store's own writer thread and returns at once: the writer replaces the file atomically and syncs
// it (see WriteFileAtomically), so the caller's frame never waits on the disk and a crash loses at
// most the snapshot being written, never the file. Saves coalesce: while a write is in flight only
// the newest snapshot handed over waits for it; older ones are dropped unwritten. A key holds one
// type at a time: setting a value of another type replaces the old value. Reading a key as a type
// it does not hold gives the default passed in.
//
// The writer never logs; its results are applied on the store's own thread: through the main-thread
// queue given at construction (a world's store: during the next frame), and in every Save() and
// WaitForWrites(). A failed write is logged when its reason differs from the last failure's, and the
// first success after a failure is logged too, so a save retried every frame cannot flood the log.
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
// Each world owns one (World::GetPrefs). Apart from its writer, a store is used from one thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class FileWriterThread;
class MainThreadQueue;

class PrefsStore {
public:
    // Replaces the file at `path` with `content` or describes why not in *error (see WriteFileAtomically).
    using FileWriter = std::function<bool(const std::filesystem::path& path, std::string_view content, std::string* error)>;

    // A store that lives in memory only: Save() writes nothing and succeeds.
    PrefsStore();
    // Loads `file` (see above). The file's folder is created by the writer when missing. The writer
    // posts to `results` when a write finishes, so the results are applied on that queue's thread;
    // `writeFile` replaces WriteFileAtomically (tests).
    explicit PrefsStore(std::filesystem::path file, std::weak_ptr<MainThreadQueue> results = {},
                        FileWriter writeFile = {});
    // Waits for the writes handed over (not for unsaved changes: they are lost, as in a crash) and
    // applies their results.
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

    // Hands the values to the writer when something changed since the last load or hand-over (or
    // the newest write of them failed); never waits for the disk. Returns false when the store
    // refuses to write (an unreadable file was left in place) or the newest finished write failed:
    // the changes are then still unsaved, and this call has handed them over again.
    bool Save();
    // Blocks until every snapshot handed over is written or has failed, and applies the results.
    // Returns false when the newest of them failed or the store refuses to write. Used at shutdown
    // and by tests; never in a frame.
    bool WaitForWrites();
    // True until a snapshot holding every change is known to be on disk.
    bool IsDirty() const { return m_version != m_savedVersion; }
    // True while there are changes that Save() has not handed over yet, or whose write failed.
    bool HasUnsentChanges() const { return m_version != m_sentVersion; }
    // Failed saves in a row, and failed saves in all, as far as their results have been applied.
    int32_t FailuresInARow() const { return m_failuresInARow; }
    int64_t FailedSaves() const { return m_failedSaves; }
    // Snapshots the writer has put on disk (those dropped by coalescing are not counted).
    int64_t WritesCompleted() const { return m_writesCompleted; }

    // Empty for an in-memory store.
    const std::filesystem::path& File() const { return m_file; }
    size_t Count() const { return m_values.size(); }

private:
    using Value = std::variant<int32_t, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;

    void Load();
    void Set(std::string_view key, Value value);
    void Changed() { ++m_version; }
    const Value* Find(std::string_view key) const;
    bool Fail(std::string reason);
    void ApplyWriteResults();
    static std::string Serialize(const Values& values);

    std::filesystem::path m_file;
    Values m_values;
    // Changes count up; a snapshot carries the count it was taken at.
    uint64_t m_version = 0;
    uint64_t m_sentVersion = 0;   // the newest snapshot handed to the writer and not failed
    uint64_t m_savedVersion = 0;  // the newest snapshot known to be on disk
    bool m_saveBlocked = false;   // an unreadable file was left in place; never overwrite it
    std::string m_lastSaveError;  // empty while saves succeed
    int32_t m_failuresInARow = 0;
    int64_t m_failedSaves = 0;
    int64_t m_writesCompleted = 0;
    std::weak_ptr<MainThreadQueue> m_results;
    FileWriter m_writeFile;
    std::unique_ptr<FileWriterThread> m_writer;  // made by the first save that writes
};

}  // namespace engine
