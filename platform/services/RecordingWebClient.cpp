/*
 * Logs each requested URL, then either queues the answer at once or keeps the callback until a
 * release queues the kept ones in call order.
 */
#include "platform/services/RecordingWebClient.h"

#include <utility>

namespace platform::services {

RecordingWebClient::RecordingWebClient() = default;

RecordingWebClient::~RecordingWebClient() = default;

void RecordingWebClient::Get(std::string url, Done done) {
    m_urls.push_back(std::move(url));
    if (m_holding) {
        m_held.push_back(std::move(done));
        return;
    }
    Answer(std::move(done));
}

// Held requests get the answer configured at release, not the one that was set when Get was
// called.
void RecordingWebClient::HoldAnswers(bool hold) {
    m_holding = hold;
    if (hold) return;
    while (!m_held.empty()) {
        Answer(std::move(m_held.front()));
        m_held.pop_front();
    }
}

void RecordingWebClient::Answer(Done done) {
    // The answer is the one configured now, not when it runs.
    m_answers.Post([done = std::move(done), answer = m_answer] {
        if (done) done(answer.status, answer.body, answer.error);
    });
}

}  // namespace platform::services
