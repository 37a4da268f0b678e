#pragma once
// How one rewarded video ended and for which placement; a value record, copied whole.
#include "core/events/PlacementType.h"
#include "core/events/ShowResult.h"

class RewardedVideoWatchData {
public:
    RewardedVideoWatchData() = default;
    RewardedVideoWatchData(::ShowResult showResult, PlacementType rewardedVideoType)
        : _showResult(showResult), _rewardedVideoType(rewardedVideoType) {}

    ::ShowResult ShowResult() const { return _showResult; }
    PlacementType RewardedVideoType() const { return _rewardedVideoType; }

private:
    ::ShowResult _showResult = ::ShowResult::Failed;
    PlacementType _rewardedVideoType = PlacementType::FreeChest;
};
