#pragma once
// What the cache needs of a mission to pay its reward and hand the claim to the backend.
#include <cstdint>
#include <string>

#include "backend/MissionRewardType.h"

namespace PlayerService::Local {

struct MissionRewardClaim {
    std::string Name;
    std::string RewardCollectId;
    std::string MissionType;  // the name of the mission's type
    int32_t MissionStep = 0;
    MissionRewardType RewardType = MissionRewardType::Gold;
    float RewardValue = 0.0f;
    bool RewardCollected = false;
};

}  // namespace PlayerService::Local
