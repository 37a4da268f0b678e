#include "platform/engine/FileWriterThread.h"

#include "platform/engine/MainThreadQueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace engine {

// What the owner and the thread share. Both containers hold at most one entry a key.
struct FileWriterThread::Shared {
    struct Waiting {
        uint64_t version = 0;
        Job job;
        bool queued = false;  // a job of the key waits; else the entry is kept for the next one
    };
    // Entries of keys with nothing waiting are kept up to this many, so a file written again
    // and again reuses its entry.
    static constexpr size_t kKeptKeys = 16;

    std::weak_ptr<MainThreadQueue> queue;
    std::function<void()> onResults;  // used and cleared on the owner's thread only

    mutable std::mutex mutex;
    std::condition_variable wake;  // a job waits, or stop
    std::condition_variable idle;  // nothing waits and nothing runs
    std::deque<std::string> order;          // keys with a job waiting, first handed over first
    std::map<std::string, Waiting, std::less<>> waiting;  // by key
    bool running = false;
    bool stop = false;
    bool notified = false;  // a queue item is on its way to the owner
    std::vector<Results> results;
    std::thread thread;
};

FileWriterThread::FileWriterThread(std::weak_ptr<MainThreadQueue> results, std::function<void()> onResults)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->queue = std::move(results);
    m_shared->onResults = std::move(onResults);
}

FileWriterThread::~FileWriterThread() {
    if (!m_shared->thread.joinable()) return;
    {
        std::unique_lock lock(m_shared->mutex);
        m_shared->onResults = nullptr;
        m_shared->stop = true;
    }
    m_shared->wake.notify_all();
    m_shared->thread.join();  // the thread empties the queue before it stops
}

void FileWriterThread::Hand(const std::string& key, uint64_t version, Job job) {
    {
        const std::lock_guard lock(m_shared->mutex);
        Shared::Waiting& waiting = m_shared->waiting.try_emplace(key).first->second;
        if (!waiting.queued) m_shared->order.push_back(key);
        waiting.version = version;
        waiting.job = std::move(job);  // a job not started yet is dropped
        waiting.queued = true;
    }
    if (!m_shared->thread.joinable()) {
        m_shared->thread = std::thread([shared = m_shared.get(), self = std::weak_ptr<Shared>(m_shared)] {
            Run(*shared, self);
        });
    }
    m_shared->wake.notify_one();
}

void FileWriterThread::Run(Shared& shared, const std::weak_ptr<Shared>& self) {
    std::unique_lock lock(shared.mutex);
    for (;;) {
        shared.wake.wait(lock, [&shared] { return shared.stop || !shared.order.empty(); });
        if (shared.order.empty()) return;
        const std::string key = std::move(shared.order.front());
        shared.order.pop_front();
        const auto entry = shared.waiting.find(key);
        Shared::Waiting work{entry->second.version, std::move(entry->second.job), false};
        entry->second.job = nullptr;
        entry->second.queued = false;
        if (shared.waiting.size() > Shared::kKeptKeys) shared.waiting.erase(entry);
        shared.running = true;
        lock.unlock();

        std::string error;
        bool done = false;
        try {
            done = work.job(&error);
        } catch (const std::exception& e) {
            error = e.what();  // a job that throws must not end the thread
        } catch (...) {
            error.clear();
        }
        if (!done && error.empty()) error = "the write of " + key + " failed";
        work.job = nullptr;  // what it holds goes now, not under the lock

        lock.lock();
        shared.running = false;
        auto result = std::find_if(shared.results.begin(), shared.results.end(),
                                   [&key](const Results& r) { return r.key == key; });
        if (result == shared.results.end()) {
            Results fresh;
            fresh.key = key;
            shared.results.push_back(std::move(fresh));
            result = std::prev(shared.results.end());
        }
        result->newestVersion = work.version;
        result->newestError = done ? std::string() : std::move(error);
        if (done) {
            ++result->succeeded;
            result->failuresSinceSuccess = 0;
        } else {
            ++result->failed;
            ++result->failuresSinceSuccess;
        }
        if (shared.order.empty()) shared.idle.notify_all();
        if (shared.notified) continue;
        shared.notified = true;
        lock.unlock();
        // The owner applies the results on its own thread, never here.
        if (const auto queue = shared.queue.lock()) {
            queue->Post([self] {
                const auto alive = self.lock();
                if (alive && alive->onResults) alive->onResults();
            });
        }
        lock.lock();
    }
}

std::vector<FileWriterThread::Results> FileWriterThread::TakeResults() {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->notified = false;
    return std::exchange(m_shared->results, {});
}

void FileWriterThread::WaitForIdle() {
    std::unique_lock lock(m_shared->mutex);
    m_shared->idle.wait(lock, [this] { return m_shared->order.empty() && !m_shared->running; });
}

bool FileWriterThread::Busy() const {
    const std::lock_guard lock(m_shared->mutex);
    return !m_shared->order.empty() || m_shared->running;
}

}  // namespace engine
