#pragma once
// The in-process rewarded-video service: no placement has a video until a test makes one ready,
// so nothing offers a video in the app. A shown video ends with the result the test chose
// (Finished by default) in a later frame.
#include "platform/services/AnswerQueue.h"
#include "platform/services/IVideoAds.h"

#include <set>
#include <string>

namespace platform::services {

class InProcessVideoAds final : public IVideoAds {
public:
    InProcessVideoAds();
    ~InProcessVideoAds() override;

    bool IsReady(const std::string& placement) const override;
    void Show(const std::string& placement, ShowFinished onFinished) override;

    // Test controls.
    void SetReady(const std::string& placement, bool ready);
    void SetShowResult(VideoShowResult result) { m_result = result; }

private:
    std::set<std::string> m_ready;
    VideoShowResult m_result = VideoShowResult::Finished;
    AnswerQueue m_answers;  // last, so answers are dropped before the state above goes
};

}  // namespace platform::services
