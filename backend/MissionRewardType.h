/*
 * Tells which kind of reward a mission pays, as 32-bit values.
 */
#pragma once
#include <cstdint>

namespace PlayerService::Local {

enum class MissionRewardType : int32_t {
    Gold = 0,
    StandardChest = 1,
    PremiumChest = 2,
};

}  // namespace PlayerService::Local
