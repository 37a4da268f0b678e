/*
 * Tells which placement a rewarded video was for; FreeChest is the record's default.
 */
#pragma once
#include <cstdint>

enum class PlacementType : int32_t {
    FreeChest = 0,
    DoubleRewards = 1,
    Promo = 2,
    EndGame = 3,
    MissionSkip = 4,
    MissionDoubleReward = 5,
    BlackFriday = 6,
};
