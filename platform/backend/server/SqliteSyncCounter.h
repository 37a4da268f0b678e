#pragma once
// Counts the file syncs SQLite asks for, by the thread that asked. It is a pass-through VFS over the
// system's default one, and every SqliteDatabase opens its file through it: a sync is the cost of a
// durable commit, and it belongs on the backend server's thread, never on a game thread's frame.
// Tests and benchmarks read the counts. Process-wide and thread-safe; the counts of at most
// kMaxThreads threads are kept (a thread beyond that replaces the entry of an old one).
#include <cstddef>
#include <cstdint>
#include <thread>

namespace platform::backend {

class SqliteSyncCounter {
public:
    static constexpr size_t kMaxThreads = 1024;

    SqliteSyncCounter() = delete;

    // The VFS name to open a database with; registers the VFS on first use.
    static const char* VfsName();
    // Syncs asked for on that thread so far.
    static int64_t SyncsOn(std::thread::id thread);
    static int64_t TotalSyncs();
};

}  // namespace platform::backend
