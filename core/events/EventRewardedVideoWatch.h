#pragma once
#include <memory>

#include "core/PayloadEvent.h"
#include "core/events/RewardedVideoWatchData.h"

// A rewarded video ended; the screen that asked for it decides what a finished one gives.
class EventRewardedVideoWatch : public PayloadEvent<EventRewardedVideoWatch, const ::RewardedVideoWatchData&> {
public:
    using PayloadEvent::Create;
    static std::unique_ptr<EventRewardedVideoWatch> Create(::ShowResult showResult, PlacementType placementType) {
        return Create(::RewardedVideoWatchData(showResult, placementType));
    }

    ::RewardedVideoWatchData RewardedVideoWatchData() const { return Field<0>(); }
};
