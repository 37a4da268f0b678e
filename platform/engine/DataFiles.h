#pragma once
// Files in the app's data folder, addressed by plain file names.
//
// Every operation takes a bare file name and checks it with IsValidName first, so a name built from
// outside text can never reach a file outside the folder: an invalid name logs
// "Invalid data file name: ..." and the operation returns false / nullopt without touching anything.
// Read and write failures of the file itself log an error naming the file and return false /
// nullopt. One instance belongs to one world's thread; it is not thread-safe.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DataFiles {
public:
    // Creates the folder (and its parents) when missing; a failure is logged.
    explicit DataFiles(std::filesystem::path root);
    ~DataFiles();
    DataFiles(const DataFiles&) = default;
    DataFiles& operator=(const DataFiles&) = default;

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
    // Replaces the file's content atomically (see WriteFileAtomically).
    bool WriteAll(std::string_view name, std::string_view text);
    // Empties the file, creating it when missing.
    bool Truncate(std::string_view name);
    // Removes the file. True when the file is gone afterwards, also when there was none.
    bool Delete(std::string_view name);

    const std::filesystem::path& Root() const { return m_root; }
    // Root() / name; an empty path (and the error logged) for an invalid name.
    std::filesystem::path PathOf(std::string_view name) const;

    // The data folder of the calling thread's world; never null. Throws std::logic_error when no
    // world runs on the thread.
    static DataFiles* Current();

private:
    // Logs and returns false for an invalid name.
    static bool CheckName(std::string_view name);

    std::filesystem::path m_root;
};

}  // namespace engine
