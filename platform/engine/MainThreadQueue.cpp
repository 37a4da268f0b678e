#include "platform/engine/MainThreadQueue.h"

#include "platform/engine/Log.h"

#include <exception>
#include <utility>

namespace engine {

void MainThreadQueue::Post(std::function<void()> fn) {
    if (!fn) return;
    const std::lock_guard lock(m_mutex);
    m_items.push_back(std::move(fn));
}

size_t MainThreadQueue::Pending() const {
    const std::lock_guard lock(m_mutex);
    return m_items.size();
}

size_t MainThreadQueue::RunPending() {
    // The outermost call reuses m_running's storage; a nested call (from inside an item) needs its own.
    std::vector<std::function<void()>> nested;
    std::vector<std::function<void()>>& batch = m_depth == 0 ? m_running : nested;
    {
        const std::lock_guard lock(m_mutex);
        if (m_items.empty()) return 0;
        batch.swap(m_items);
    }
    // Restores the bookkeeping even if a log callback throws out of LogException.
    struct Finish {
        MainThreadQueue& queue;
        std::vector<std::function<void()>>& batch;
        ~Finish() {
            batch.clear();
            --queue.m_depth;
        }
    };
    ++m_depth;
    const Finish finish{*this, batch};
    const size_t count = batch.size();
    for (auto& item : batch) {
        try {
            item();
        } catch (const std::exception& e) {
            LogException(e);
        } catch (...) {
            LogError("A main-thread queue item threw an exception that is not a std::exception");
        }
        item = nullptr;  // release what it captured now, not at the next frame
    }
    return count;
}

}  // namespace engine
