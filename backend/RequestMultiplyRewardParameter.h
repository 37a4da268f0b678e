#pragma once
// Arguments of "RequestMultiplyReward": the history key of the recorded reward and the multiplier.
#include <string>
#include <utility>

#include "core/JsonHelper.h"

namespace PlayerService::Data {

struct RequestMultiplyRewardParameter {
    RequestMultiplyRewardParameter(std::string historyKey, float multiplier)
        : HistoryKey(std::move(historyKey)), Multiplier(multiplier) {}

    std::string HistoryKey;
    float Multiplier = 0.0f;

    static auto JsonFields() {
        using R = RequestMultiplyRewardParameter;
        return JsonHelper::Fields(JsonHelper::Field("HistoryKey", &R::HistoryKey),
                                  JsonHelper::Field("Multiplier", &R::Multiplier));
    }
};

}  // namespace PlayerService::Data
