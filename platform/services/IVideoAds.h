#pragma once
// The rewarded-video service: placements by name, each with a video that is ready or not.
//
// Contract:
// - IsReady(placement) tells whether the placement has a video to show now.
// - Show(placement, onFinished) plays the placement's video; onFinished gets its result on the
//   world's main thread in a later frame, never inside the call. A placement that is not ready
//   ends with Failed. A service destroyed before the result drops it.
// - Main thread only.
#include <functional>
#include <string>

namespace platform::services {

enum class VideoShowResult : int {
    Failed = 0,
    Skipped = 1,
    Finished = 2,
};

class IVideoAds {
public:
    using ShowFinished = std::function<void(VideoShowResult result)>;

    virtual ~IVideoAds() = default;

    virtual bool IsReady(const std::string& placement) const = 0;
    virtual void Show(const std::string& placement, ShowFinished onFinished) = 0;
};

}  // namespace platform::services
