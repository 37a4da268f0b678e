#pragma once
// Arguments of "RequestUpdateMatchRewardExperience" and "RequestUpdateMatchRewardSoftCurrency".
// The backend id's key is "PlayfabId" here (the other records write "PlayFabId").
#include <cstdint>
#include <string>
#include <utility>

#include "core/JsonHelper.h"

namespace PlayerService::Data {

struct RequestUpdateMatchRewardParameter {
    RequestUpdateMatchRewardParameter(std::string playfabId, bool isWon, int32_t killCount)
        : PlayfabId(std::move(playfabId)), IsWon(isWon), KillCount(killCount) {}

    std::string PlayfabId;
    bool IsWon = false;
    int32_t KillCount = 0;

    static auto JsonFields() {
        using R = RequestUpdateMatchRewardParameter;
        return JsonHelper::Fields(JsonHelper::Field("PlayfabId", &R::PlayfabId), JsonHelper::Field("IsWon", &R::IsWon),
                                  JsonHelper::Field("KillCount", &R::KillCount));
    }
};

}  // namespace PlayerService::Data
