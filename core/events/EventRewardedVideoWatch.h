#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/RewardedVideoWatchData.h"

// A rewarded video ended; the screen that asked for it decides what a finished one gives.
class EventRewardedVideoWatch : public CustomEvent {
public:
    static std::unique_ptr<EventRewardedVideoWatch> Create(const ::RewardedVideoWatchData& data) {
        auto message = EventPool<EventRewardedVideoWatch>::Create();
        message->m_rewardedVideoWatchData = data;
        return message;
    }
    static std::unique_ptr<EventRewardedVideoWatch> Create(::ShowResult showResult, PlacementType placementType) {
        return Create(::RewardedVideoWatchData(showResult, placementType));
    }

    ::RewardedVideoWatchData RewardedVideoWatchData() const { return m_rewardedVideoWatchData; }

private:
    ::RewardedVideoWatchData m_rewardedVideoWatchData;
};
