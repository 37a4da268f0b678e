#pragma once
// One row of the lobby's wait table: how long a lobby with this many members waits before it opens.
#include "core/JsonHelper.h"

#include <cstdint>

class PlayerCountAndWaitTime {
public:
    int32_t PlayerCount = 0;
    float WaitTime = 0.0f;  // seconds

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("playerCount", &PlayerCountAndWaitTime::PlayerCount),
                                  JsonHelper::Field("waitTime", &PlayerCountAndWaitTime::WaitTime));
    }
};
