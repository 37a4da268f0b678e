/*
 * Numbers five sources of earnings with fixed values from 0 to 4.
 */
#pragma once
#include <cstdint>

enum class EarnType : int32_t {
    RewardedVideo = 0,
    DailyChest = 1,
    LevelUp = 2,
    EndGame = 3,
    Mission = 4,
};
