#pragma once
// How an in-process service answers in a later frame: the answer is posted to the calling world's
// main-thread queue and runs at the start of the world's next frame, never inside the call that
// posted it. Answers still queued when the AnswerQueue is destroyed are dropped, so a replaced or
// destroyed service never calls back. Main thread only.
#include <functional>
#include <memory>

namespace platform::services {

class AnswerQueue {
public:
    AnswerQueue();
    ~AnswerQueue();
    AnswerQueue(const AnswerQueue&) = delete;
    AnswerQueue& operator=(const AnswerQueue&) = delete;

    // Throws std::logic_error when no world runs on the calling thread: no frame would deliver it.
    void Post(std::function<void()> answer);

private:
    std::shared_ptr<char> m_alive;  // answers hold it weakly
};

}  // namespace platform::services
