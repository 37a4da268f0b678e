#pragma once
// One row of the lobby's ping table: round-trip times up to the limit wait a random time between
// the two bounds.
#include "core/JsonHelper.h"

class PingBracket {
public:
    float PingLimit = 0.0f;
    float MinTime = 0.0f;
    float MaxTime = 0.0f;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("pingLimit", &PingBracket::PingLimit),
                                  JsonHelper::Field("minTime", &PingBracket::MinTime),
                                  JsonHelper::Field("maxTime", &PingBracket::MaxTime));
    }
};
