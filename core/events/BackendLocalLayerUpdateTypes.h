/*
 * Tells handlers of EventLocalLayerDataUpdate which part of the local player's cached state
 * changed.
 */
#pragma once
#include <cstdint>

namespace PlayerService::Local {

enum class BackendLocalLayerUpdateTypes : int32_t {
    Currency = 0,
    Chess = 1,
    NameAndFlag = 2,
    LocalPlayerData = 3,
};

}  // namespace PlayerService::Local
