#pragma once
// How platform threads (sockets, web requests, servers) hand work to their world's main thread.
//
// Post() may be called from any thread. RunPending() is called by the world's main thread (the
// world does it first thing in every frame): it runs, in arrival order, the items that were queued
// when the call started; an item posted while it runs (also by a running item) waits for the next
// call. An exception escaping an item is caught and logged (LogException, or LogError for an
// exception not derived from std::exception) and the remaining items still run.
//
// The world keeps the queue in a std::shared_ptr; a thread that may outlive the world holds a
// std::weak_ptr and posts only while lock() succeeds. Items still queued when the queue is
// destroyed are dropped without running.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    MainThreadQueue() = default;
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Thread-safe. An empty function is ignored.
    void Post(std::function<void()> fn);
    // Main thread. Returns how many items ran (those that threw included).
    size_t RunPending();
    // Thread-safe: items waiting for a RunPending.
    size_t Pending() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_items;  // guarded by m_mutex
    // Main thread only: the batch being run, kept between calls so a steady frame allocates nothing.
    std::vector<std::function<void()>> m_running;
    int m_depth = 0;  // RunPending calls in progress (an item may call it again)
};

}  // namespace engine
