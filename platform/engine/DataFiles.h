#pragma once
// Files in the app's data folder, addressed by plain file names.
//
// Every operation takes a bare file name and checks it with IsValidName first, so a name built from
// outside text can never reach a file outside the folder: an invalid name logs
// "Invalid data file name: ..." and the operation returns false / nullopt without touching anything.
// Read failures, and write failures found before the hand-over, log an error naming the file and
// return false / nullopt. One instance belongs to one world's thread; it is not thread-safe.
//
// Nothing here waits on the disk. WriteAll (and Truncate) hands the new content to the instance's
// writer thread, which writes a temporary file, syncs it, renames it over the file and syncs the
// folder; so a crash loses at most the newest content not yet on disk, never the file. Until that
// content is on disk, reads and appends work on it (read-your-writes), and a newer content of the
// same file replaces one still waiting. AppendLine hands its line to the writer too, which appends
// it and syncs the file; reads see the line at once. A write that fails on the writer is logged during a later frame (through the
// main-thread queue given at construction, else in the next call that writes), once per reason;
// the content it carried is still what reads see, and the next change of the file tries again.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FileWriterThread;
class MainThreadQueue;

class DataFiles {
public:
    // Replaces the file at `path` with `content` or describes why not in *error (see WriteFileAtomically).
    using FileWriter = std::function<bool(const std::filesystem::path& path, std::string_view content, std::string* error)>;

    // Creates the folder (and its parents) when missing; a failure is logged. The writer reports
    // through `results`, so the results are applied on that queue's thread; `writeFile` replaces
    // WriteFileAtomically (tests).
    explicit DataFiles(std::filesystem::path root, std::weak_ptr<MainThreadQueue> results = {},
                       FileWriter writeFile = {});
    // Waits for the writes handed over.
    ~DataFiles();
    DataFiles(const DataFiles&) = delete;
    DataFiles& operator=(const DataFiles&) = delete;

    static constexpr size_t kMaxNameLength = 128;
    // Non-empty, at most kMaxNameLength characters, only [A-Za-z0-9_.-], and not "." or "..".
    static bool IsValidName(std::string_view name);

    // True when a regular file of that name exists.
    bool Exists(std::string_view name) const;
    // Appends `line` and "\n", creating the file when missing. `line` should not hold a "\n" itself.
    bool AppendLine(std::string_view name, std::string_view line);
    // The file's lines without their "\n" (nothing else is stripped, not even "\r"); the empty
    // text after a final "\n" is not a line, so "a\n" is {"a"}, "a" is {"a"}, "a\n\n" is {"a", ""}
    // and an empty file is {}. nullopt when the file is missing.
    std::optional<std::vector<std::string>> ReadLines(std::string_view name) const;
    // The whole file; nullopt when it is missing.
    std::optional<std::string> ReadAll(std::string_view name) const;
    // Replaces the file's content atomically, on the writer (see above). False (logged) when the
    // name is invalid or a folder holds it.
    bool WriteAll(std::string_view name, std::string_view text);
    // Empties the file, creating it when missing; a WriteAll of nothing.
    bool Truncate(std::string_view name);
    // Removes the file. True when the file is gone afterwards, also when there was none.
    bool Delete(std::string_view name);

    // Blocks until every write handed over is on disk or has failed, and applies the results.
    // False when the newest write of some file failed. For shutdown and tests; never in a frame.
    bool WaitForWrites();
    // Files whose newest content is not known to be on disk yet.
    size_t PendingWrites() const { return m_pending.size(); }
    // Whether the file's newest content is not known to be on disk yet (on its way, or failed).
    bool IsWritePending(std::string_view name) const { return FindPending(name) != nullptr; }
    // Why the newest write of the file failed on the writer, as logged; nullptr while it has not
    // failed. Reads still see its content, and the next change of the file tries again.
    const std::string* WriteFailure(std::string_view name) const;

    const std::filesystem::path& Root() const { return m_root; }
    // Root() / name; an empty path (and the error logged) for an invalid name.
    std::filesystem::path PathOf(std::string_view name) const;

    // The data folder of the calling thread's world; never null. Throws std::logic_error when no
    // world runs on the thread.
    static DataFiles* Current();

private:
    // Lines appended while a content is on its way, newest first; each node shares the older
    // ones, so an append costs its own line only, whatever waits before it.
    struct Lines {
        std::string text;  // the line and its "\n"
        mutable std::shared_ptr<const Lines> older;
        size_t bytes = 0;  // of this line and every older one
        Lines(std::string line, std::shared_ptr<const Lines> before);
        // Unlinks the older nodes one by one: a long chain must not recurse.
        ~Lines();
    };
    // `content` followed by the lines, as one text.
    static std::string Joined(const std::string& content, const Lines* lines);

    // The newest content of a file handed to the writer and not known to be on disk.
    struct Pending {
        std::shared_ptr<const std::string> content;  // null (and no lines): the file is to be removed
        std::shared_ptr<const Lines> lines;           // go after `content`
        uint64_t version = 0;
        bool failed = false;  // its write failed; the next change tries again
        std::string failure;  // why, when failed
        // Appended lines only: `content` goes after the first `base` bytes of the file on disk.
        bool appended = false;
        uint64_t base = 0;
    };

    // Logs and returns false for an invalid name.
    static bool CheckName(std::string_view name);
    // Root() / name of a valid name, kept for the names in use so a write copies no path.
    std::shared_ptr<const std::filesystem::path> FullPath(std::string_view name) const;
    static constexpr size_t kMaxKeptPaths = 64;
    const Pending* FindPending(std::string_view name) const;
    // Makes `content` (then `lines`) the file's newest content and hands it to the writer.
    void Replace(std::string_view name, std::shared_ptr<const std::string> content,
                 std::shared_ptr<const Lines> lines = nullptr);
    // Makes `tail` (then `lines`) what goes after the first `base` bytes on disk and hands it to the writer.
    void ReplaceTail(std::string_view name, uint64_t base, std::shared_ptr<const std::string> tail,
                     std::shared_ptr<const Lines> lines = nullptr);
    FileWriterThread& Writer();
    void ApplyWriteResults();

    std::filesystem::path m_root;
    std::weak_ptr<MainThreadQueue> m_results;
    FileWriter m_writeFile;
    std::map<std::string, Pending, std::less<>> m_pending;  // by file name
    mutable std::map<std::string, std::shared_ptr<const std::filesystem::path>, std::less<>> m_paths;
    uint64_t m_version = 0;       // of the newest job handed over
    std::string m_lastWriteError;  // empty while writes succeed
    std::unique_ptr<FileWriterThread> m_writer;  // made by the first write
};

}  // namespace engine
