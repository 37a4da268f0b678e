#pragma once
// Arguments of "RequestIsLevelIncreased": the local player's backend id.
#include <string>
#include <utility>

#include "core/JsonHelper.h"

namespace PlayerService::Data {

struct RequestIsLevelIncreasedParameter {
    explicit RequestIsLevelIncreasedParameter(std::string playFabId) : PlayFabId(std::move(playFabId)) {}

    std::string PlayFabId;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("PlayFabId", &RequestIsLevelIncreasedParameter::PlayFabId));
    }
};

}  // namespace PlayerService::Data
