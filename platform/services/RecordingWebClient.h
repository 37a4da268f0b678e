#pragma once
// A web client for tests: records every URL asked for and answers, in a later frame on the main
// thread, with the configured answer (200 with an empty body unless set). Answers can be held and
// released, to see what a caller does while a request is under way. Nothing leaves the process.
#include "platform/services/AnswerQueue.h"
#include "platform/services/IWebClient.h"

#include <deque>
#include <vector>

namespace platform::services {

struct WebAnswer {
    int32_t status = 200;
    std::string body;
    std::string error;
};

class RecordingWebClient final : public IWebClient {
public:
    RecordingWebClient();
    ~RecordingWebClient() override;

    void Get(std::string url, Done done) override;

    const std::vector<std::string>& Urls() const { return m_urls; }
    // The answer of requests answered from now on.
    void SetAnswer(WebAnswer answer) { m_answer = std::move(answer); }
    // While held, requests wait; releasing answers the waiting ones in a later frame, in call order.
    void HoldAnswers(bool hold);
    size_t HeldCount() const { return m_held.size(); }

private:
    void Answer(Done done);

    std::vector<std::string> m_urls;
    WebAnswer m_answer;
    bool m_holding = false;
    std::deque<Done> m_held;
    AnswerQueue m_answers;
};

}  // namespace platform::services
