// Device logins through the backend server's own thread, durable: a database file in a temporary
// folder, WAL with synchronous=FULL as the server always runs. Each client logs in, waits for its
// answer and logs in again, rotating over many existing accounts (so every login really writes its
// account's last-login time). With more clients the waiting requests commit as one group, so the
// logins per second grow with the clients while the syncs per login fall.
#include "bench/support/BackendOnDisk.h"
#include "platform/backend/server/LocalBackend.h"
#include "platform/backend/server/SqliteSyncCounter.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

constexpr int kAccounts = 4000;

std::string Device(int64_t n) { return "TX-bench-" + std::to_string(n % kAccounts); }

// Waits on the calling thread for the server's thread to finish a request, as a client's frame
// loop would see its answer arrive.
class Waiter {
public:
    void Done(bool ok) {
        {
            const std::lock_guard lock(m_mutex);
            ++m_done;
            if (!ok) ++m_failed;
        }
        m_changed.notify_all();
    }
    void WaitFor(int64_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_done >= count; });
    }
    int64_t Failed() {
        const std::lock_guard lock(m_mutex);
        return m_failed;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int64_t m_done = 0;
    int64_t m_failed = 0;
};

void Submit(platform::backend::LocalBackend& server, const std::string& device, Waiter& waiter) {
    platform::backend::LocalBackend::Request request;
    request.serve = [device](platform::backend::LocalBackend& s) { return s.LoginWithDeviceId(bench::DeviceLogin(device)).Ok(); };
    request.done = [&waiter](bool committed) { waiter.Done(committed); };
    server.Submit(std::move(request));
}

// The server every benchmark thread shares: made by thread 0 before the timed loop, which no thread
// enters before the others are ready.
struct BenchBackend : bench::BackendOnDisk {
    BenchBackend() : bench::BackendOnDisk("torvex-bench-login") {
        // The accounts, made in groups (one sync per group, not per account).
        Waiter made;
        for (int i = 0; i < kAccounts; ++i) Submit(*server, Device(i), made);
        made.WaitFor(kAccounts);
        if (made.Failed() > 0) throw std::runtime_error("the benchmark's accounts could not be made");
    }
};

std::unique_ptr<BenchBackend> g_backend;
int64_t g_syncsBefore = 0;

void BM_DeviceLoginRotatingAccounts(benchmark::State& state) {
    if (state.thread_index() == 0) {
        g_backend = std::make_unique<BenchBackend>();
        g_syncsBefore = platform::backend::SqliteSyncCounter::TotalSyncs();
    }
    Waiter waiter;
    // Each client starts at its own place in the rotation, so the clients write different rows.
    int64_t n = static_cast<int64_t>(state.thread_index()) * (kAccounts / 8 + 1);
    int64_t answered = 0;
    for (auto _ : state) {
        Submit(*g_backend->server, Device(n++), waiter);
        waiter.WaitFor(++answered);
    }
    if (waiter.Failed() > 0) state.SkipWithError("a login failed");
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        const int64_t syncs = platform::backend::SqliteSyncCounter::TotalSyncs() - g_syncsBefore;
        // Every thread's iterations, as the loop has ended for all of them.
        state.counters["syncs_per_login"] = benchmark::Counter(
            static_cast<double>(syncs) / static_cast<double>(state.iterations() * state.threads()));
        g_backend.reset();
    }
}
BENCHMARK(BM_DeviceLoginRotatingAccounts)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
