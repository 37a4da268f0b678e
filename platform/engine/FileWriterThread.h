#pragma once
// A thread of its own that carries out file writes, so the thread handing them over never waits
// on the disk (no write, sync or rename in a frame).
//
// Work is keyed, one key a file. A key holds at most one job waiting: a newer job for the key
// replaces the waiting one unrun, so a file saved every frame keeps a backlog of one whatever the
// disk does. Keys are served in the order their jobs were first handed over; one job runs at a
// time, so the jobs of one key run in order. The thread starts with the first job.
//
// The writer never logs. Its results are kept per key until the owner takes them; when a result
// comes in, `onResults` is posted once (until the next TakeResults) to the owner's main-thread
// queue, so the owner applies and logs them during one of its frames. Used from one owner thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class MainThreadQueue;

class FileWriterThread {
public:
    // Runs on the writer thread: true when done, else false with the reason in *error.
    using Job = std::function<bool(std::string* error)>;

    // What became of a key's jobs since the last TakeResults.
    struct Results {
        std::string key;
        uint64_t newestVersion = 0;        // the version of the newest job that finished
        std::string newestError;           // its failure; empty when it succeeded
        int64_t succeeded = 0;             // jobs finished well, and badly
        int64_t failed = 0;
        int32_t failuresSinceSuccess = 0;  // failed jobs after the last good one among them
    };

    // `onResults` runs on the queue's thread only, never after this object is gone.
    explicit FileWriterThread(std::weak_ptr<MainThreadQueue> results = {}, std::function<void()> onResults = {});
    // Waits for every job handed over, then stops the thread; their results are dropped.
    ~FileWriterThread();
    FileWriterThread(const FileWriterThread&) = delete;
    FileWriterThread& operator=(const FileWriterThread&) = delete;

    // Queues `job` for `key`, dropping a job of the key that has not started yet.
    void Hand(const std::string& key, uint64_t version, Job job);
    // The results that came in since the last call, in the order they came in.
    std::vector<Results> TakeResults();
    // Blocks until no job waits or runs. For shutdown and tests; never in a frame.
    void WaitForIdle();
    // True while a job waits or runs.
    bool Busy() const;

private:
    struct Shared;
    static void Run(Shared& shared, const std::weak_ptr<Shared>& self);

    std::shared_ptr<Shared> m_shared;
};

}  // namespace engine
