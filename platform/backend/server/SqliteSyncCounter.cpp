/*
 * Registers a SQLite file system that hands its work to the default one and counts the sync calls
 * on the way. VfsName registers it once; from then on Open places the default VFS's file behind a
 * small header, and the file methods use that header to reach the real file. Sync adds to a total
 * and to the calling thread's count, both under one mutex, which the two query methods also take.
 * The method tables and g_real are filled before registration and not changed afterwards, so file
 * calls read them without a lock.
 */
#include "platform/backend/server/SqliteSyncCounter.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

namespace platform::backend {
namespace {

constexpr const char* kVfsName = "torvex-sync-count";

// A file of our VFS: our methods in front, the default VFS's file right behind.
struct CountingFile {
    // Must stay the first member: SQLite passes a pointer to it, and Real casts that pointer back
    // to the whole struct.
    sqlite3_file base;
    // Points just past this struct, into the same block of memory that SQLite allocates for the
    // file.
    sqlite3_file* real;
};

sqlite3_vfs* g_real = nullptr;  // the default VFS, set once before ours is registered
// Static storage, because SQLite keeps the pointer after registration instead of copying the
// struct.
sqlite3_vfs g_vfs{};
sqlite3_io_methods g_methods[3]{};  // by the real file's methods version, 1 to 3

std::mutex g_countMutex;
std::map<std::thread::id, int64_t> g_counts;  // guarded by g_countMutex
int64_t g_total = 0;                          // guarded by g_countMutex

// Adds one sync for the calling thread. When 1024 threads are already listed, a new one pushes out
// the first entry in thread-id order, whatever its age. A thread dropped this way starts again
// from 0, while g_total keeps its syncs.
void CountSync() {
    const std::thread::id thread = std::this_thread::get_id();
    const std::lock_guard lock(g_countMutex);
    ++g_total;
    auto it = g_counts.find(thread);
    if (it == g_counts.end()) {
        if (g_counts.size() >= SqliteSyncCounter::kMaxThreads) g_counts.erase(g_counts.begin());
        it = g_counts.emplace(thread, 0).first;
    }
    ++it->second;
}

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<CountingFile*>(file)->real; }

// The real file may have no methods, and then there is nothing to close. Clearing our own pointer
// marks the file as closed for SQLite.
int Close(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    file->pMethods = nullptr;
    return rc;
}
// Like the other wrappers, passes the real file and not f: the default VFS casts the pointer to
// its own, larger struct.
int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), out, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) {
    // Counted before the call, so a sync that fails is counted too: the figure is syncs asked for,
    // not syncs that succeeded.
    CountSync();
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
// The four shared-memory methods carry the WAL index between connections. They stand in the tables
// of versions 2 and 3, so they run just for real files that have them.
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
// Memory-mapped reads, present in the version 3 table alone.
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), offset, p); }

// SQLite supplies one block of szOsFile bytes. Our header takes its start and the real file the
// rest, so closing the file needs no memory freed here.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* counting = reinterpret_cast<CountingFile*>(file);
    counting->real = reinterpret_cast<sqlite3_file*>(counting + 1);
    // Cleared first, so that a real open which fails early leaves null here and not leftover bytes
    // that look like a method table.
    counting->real->pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, counting->real, flags, outFlags);
    // SQLite closes a file whose methods are set even when the open failed, so ours follow the real ones.
    const sqlite3_io_methods* real = counting->real->pMethods;
    // SQLite looks at iVersion before it uses the newer methods, so our table must not promise
    // more than the real file has. A real version 2 picks g_methods[1]; a version 4 is clamped to
    // 3 and picks g_methods[2].
    file->pMethods = real ? &g_methods[std::clamp(real->iVersion, 1, 3) - 1] : nullptr;
    return rc;
}
// With syncDir set, the directory sync happens inside the default VFS; it does not pass through
// Sync and is not counted.
int Delete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_real->xFullPathname(g_real, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void DlError(sqlite3_vfs*, int size, char* out) { g_real->xDlError(g_real, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_real->xDlSym(g_real, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return g_real->xSleep(g_real, microseconds); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) { return g_real->xGetLastError(g_real, size, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }
int SetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return g_real->xSetSystemCall(g_real, name, call);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs*, const char* name) { return g_real->xGetSystemCall(g_real, name); }
const char* NextSystemCall(sqlite3_vfs*, const char* name) { return g_real->xNextSystemCall(g_real, name); }

// Fills the three method tables and the VFS struct, then registers them. Registration comes last
// because another thread may open files through the VFS as soon as SQLite knows it.
void Register() {
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real) throw std::runtime_error("SQLite has no default file system");
    for (int version = 1; version <= 3; ++version) {
        sqlite3_io_methods& m = g_methods[version - 1];
        m = {};
        m.iVersion = version;
        m.xClose = Close;
        m.xRead = Read;
        m.xWrite = Write;
        m.xTruncate = Truncate;
        m.xSync = Sync;
        m.xFileSize = FileSize;
        m.xLock = Lock;
        m.xUnlock = Unlock;
        m.xCheckReservedLock = CheckReservedLock;
        m.xFileControl = FileControl;
        m.xSectorSize = SectorSize;
        m.xDeviceCharacteristics = DeviceCharacteristics;
        // Below this version the pointers stay null from the reset above, matching a real file
        // without these methods.
        if (version >= 2) {
            m.xShmMap = ShmMap;
            m.xShmLock = ShmLock;
            m.xShmBarrier = ShmBarrier;
            m.xShmUnmap = ShmUnmap;
        }
        if (version >= 3) {
            m.xFetch = Fetch;
            m.xUnfetch = Unfetch;
        }
    }
    g_vfs = {};
    // The struct is filled up to version 3 at most, so a newer default VFS must not raise the
    // number beyond that.
    g_vfs.iVersion = std::min(g_real->iVersion, 3);
    // Tells SQLite how much to allocate for a file: our header plus what the default VFS needs.
    // Without the second part, the real open would write past the block.
    g_vfs.szOsFile = static_cast<int>(sizeof(CountingFile)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = kVfsName;
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    if (g_vfs.iVersion >= 2) g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    if (g_vfs.iVersion >= 3) {
        g_vfs.xSetSystemCall = SetSystemCall;
        g_vfs.xGetSystemCall = GetSystemCall;
        g_vfs.xNextSystemCall = NextSystemCall;
    }
    // The 0 leaves the default VFS in place, so connections reach this one by asking for its name.
    const int rc = sqlite3_vfs_register(&g_vfs, 0);
    if (rc != SQLITE_OK) throw std::runtime_error(std::string("Cannot register the SQLite file system: ") + sqlite3_errstr(rc));
}

}  // namespace

// Call before opening a database by this name. If Register throws, call_once stays unset and the
// next call tries again.
const char* SqliteSyncCounter::VfsName() {
    static std::once_flag once;
    std::call_once(once, Register);
    return kVfsName;
}

// A thread without an entry reads as 0, whether it never synced or its entry was replaced.
int64_t SqliteSyncCounter::SyncsOn(std::thread::id thread) {
    const std::lock_guard lock(g_countMutex);
    const auto it = g_counts.find(thread);
    return it == g_counts.end() ? 0 : it->second;
}

int64_t SqliteSyncCounter::TotalSyncs() {
    const std::lock_guard lock(g_countMutex);
    return g_total;
}

}  // namespace platform::backend
