/*
 * Writes, syncs, deletes and reads whole files, using POSIX calls where durability matters. An
 * atomic write goes in a fixed order: temporary file, mode, bytes, fsync, close, rename, folder
 * fsync. The first failed step is remembered, and the rename happens only when none failed. File
 * and folder syncs share one helper, which also counts them for the current world. Error numbers
 * are saved before cleanup calls can change them.
 */
#include "platform/engine/FileUtil.h"

#include "platform/engine/Log.h"
#include "platform/engine/WorldLocal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace engine {
namespace {

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// write may accept fewer bytes than asked: of 10000 bytes it may take 4096, and the loop goes on
// with the other 5904. A signal that interrupts it before any byte is written means a retry. On
// false, errno still holds the reason for the caller.
bool WriteAll(int fd, std::string_view content) {
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

struct WorldThreadSyncs {
    int64_t count = 0;
};

bool Fsync(int fd) {
    // Counted once a call, before the first try, so retries after a signal add nothing and a
    // failed sync still counts. A thread without world locals skips the count.
    if (detail::t_currentWorld.locals) ++WorldLocal<WorldThreadSyncs>::Get().count;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) {
    // Best effort: makes the rename durable; some file systems refuse fsync on a folder.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Not reported, because the rename or removal has already happened and a failure result would
    // say the file was left as it was.
    if (fd < 0) return;
    (void)Fsync(fd);
    ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content) {
    std::string error;
    if (WriteFileAtomically(path, content, &error)) return true;
    LogError(error);
    return false;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content, std::string* errorText) {
    // The error number comes in as an argument, so it is read before the string building here can
    // overwrite errno.
    const auto fail = [&path, errorText](std::string_view what, int error) {
        *errorText = "Could not write file " + path.string() + ": " + std::string(what) + ": " + ErrnoText(error);
        return false;
    };
    // A path such as "saves/" has no file name and is refused before anything is created.
    if (path.empty() || !path.has_filename()) {
        *errorText = "Could not write file '" + path.string() + "': not a file path";
        return false;
    }
    // A bare name such as "prefs.dat" has an empty parent path, which could not be opened for the
    // folder sync, so "." stands in.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");

    // mkstemp makes a fresh name in the target's folder (so the rename stays on one file system)
    // and never collides with another writer, even another world's thread in this process.
    std::string pattern = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    // mkostemp replaces the six X's in place, so it needs a writable buffer ending in a null byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail("cannot create a temporary file", errno);
    const std::string temp(name.data());

    struct stat existing {};
    // The mask drops the file type bits: 0100600 becomes 0600, so a private file stays private
    // after being replaced.
    const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;

    int error = 0;
    const char* step = nullptr;
    if (::fchmod(fd, mode) != 0) {
        error = errno;
        step = "cannot set the file mode";
    } else if (!WriteAll(fd, content)) {
        error = errno;
        step = "write failed";
    } else if (!Fsync(fd)) {
        error = errno;
        step = "fsync failed";
    }
    // close runs whatever happened before, but its error counts only when no earlier step failed,
    // so the first cause is the one reported.
    if (::close(fd) != 0 && step == nullptr) {
        error = errno;
        step = "close failed";
    }
    if (step == nullptr && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
        step = "rename failed";
    }
    if (step != nullptr) {
        ::unlink(temp.c_str());
        return fail(step, error);
    }
    SyncFolder(folder);
    return true;
}

bool SyncFile(const std::filesystem::path& path, std::string* errorText) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        *errorText = "Could not sync file " + path.string() + ": " + ErrnoText(errno);
        return false;
    }
    const bool synced = Fsync(fd);
    // Saved before close can change errno; it has meaning only when the sync failed.
    const int error = errno;
    ::close(fd);
    if (!synced) *errorText = "Could not sync file " + path.string() + ": " + ErrnoText(error);
    return synced;
}

bool RemoveFile(const std::filesystem::path& path, std::string* errorText) {
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) return true;
        *errorText = "Could not delete file " + path.string() + ": " + ErrnoText(errno);
        return false;
    }
    SyncFolder(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."));
    return true;
}

int64_t FileSyncsOnWorldThread() {
    const WorldThreadSyncs* syncs = WorldLocal<WorldThreadSyncs>::Find();
    return syncs ? syncs->count : 0;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string content;
    char buffer[16384];
    // The last, short read sets the fail state yet still delivers bytes, hence the gcount test.
    // For 20000 bytes the loop appends 16384, then 3616, then stops at a count of 0.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        content.append(buffer, static_cast<size_t>(in.gcount()));
    }
    // Reaching the end sets eof and fail but not bad, so an empty file gives an empty string
    // rather than nullopt.
    if (in.bad()) return std::nullopt;
    return content;
}

}  // namespace engine
