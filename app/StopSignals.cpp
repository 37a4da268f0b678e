/*
 * Installs process-wide handlers for SIGINT and SIGTERM while an object of this class lives, and
 * lets a loop poll the last recorded signal instead of being interrupted.
 */
#include "app/StopSignals.h"

#include <atomic>
#include <csignal>

namespace app {
namespace {

// Process-wide by nature: a signal handler can reach nothing else. Lock-free, so the handler may write it.
std::atomic<int> g_received{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction g_previousInt {};
struct sigaction g_previousTerm {};

extern "C" void RecordSignal(int signal) { g_received.store(signal, std::memory_order_relaxed); }

}  // namespace

StopSignals::StopSignals() {
    // Cleared before the handlers go in, so a signal recorded under an earlier object is not
    // reported as a new one.
    g_received.store(0);
    struct sigaction action {};
    action.sa_handler = RecordSignal;
    sigemptyset(&action.sa_mask);
    // The first delivery puts the default action back for that signal.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, &g_previousInt);
    sigaction(SIGTERM, &action, &g_previousTerm);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
}

int StopSignals::Received() { return g_received.load(std::memory_order_relaxed); }

const char* StopSignals::Name(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "a signal";
    }
}

}  // namespace app
