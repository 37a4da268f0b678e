/*
 * Tells how a rewarded video ended; a default RewardedVideoWatchData reads as Failed.
 */
#pragma once
#include <cstdint>

enum class ShowResult : int32_t {
    Failed = 0,
    Skipped = 1,
    Finished = 2,
};
