/*
 * Answers a show request through the answer queue, with the chosen result for a ready placement
 * and Failed for one that is not; showing a video does not use up its readiness.
 */
#include "platform/services/InProcessVideoAds.h"

#include "platform/services/ServiceHub.h"

#include <utility>

namespace platform::services {

InProcessVideoAds::InProcessVideoAds() = default;
InProcessVideoAds::~InProcessVideoAds() = default;

bool InProcessVideoAds::IsReady(const std::string& placement) const { return m_ready.count(placement) != 0; }

void InProcessVideoAds::Show(const std::string& placement, ShowFinished onFinished) {
    ServiceHub::Current().RecordCall("VideoAds.Show " + placement);
    // Fixed at the call, so a later SetReady or SetShowResult does not alter an answer already
    // queued.
    const VideoShowResult result = IsReady(placement) ? m_result : VideoShowResult::Failed;
    if (!onFinished) return;
    m_answers.Post([onFinished = std::move(onFinished), result] { onFinished(result); });
}

void InProcessVideoAds::SetReady(const std::string& placement, bool ready) {
    if (ready)
        m_ready.insert(placement);
    else
        m_ready.erase(placement);
}

}  // namespace platform::services
