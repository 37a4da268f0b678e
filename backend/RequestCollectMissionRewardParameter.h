#pragma once
// Arguments of "RequestCollectMissionReward": the claim of one mission step's reward.
#include <cstdint>
#include <string>
#include <utility>

#include "backend/CloudScript.h"
#include "core/JsonHelper.h"

namespace PlayerService::Data {

struct RequestCollectMissionRewardParameter {
    // "MissionId" is the reward-collect id, "_" and the step in decimal; missionType is the name
    // of the mission's type in its enumeration.
    RequestCollectMissionRewardParameter(const std::string& rewardCollectId, std::string missionType, int32_t missionStep,
                                         bool rewardedVideo)
        : MissionId(rewardCollectId + "_" + std::to_string(missionStep)),
          MissionType(std::move(missionType)),
          MissionStep(missionStep),
          RewardedVideo(rewardedVideo) {}

    std::string MissionId;
    std::string MissionType;
    int32_t MissionStep = 0;
    bool RewardedVideo = false;
    std::string CatalogVersion = CloudScript::ExecutionSettings::CatalogVersion;

    static auto JsonFields() {
        using R = RequestCollectMissionRewardParameter;
        return JsonHelper::Fields(JsonHelper::Field("MissionId", &R::MissionId),
                                  JsonHelper::Field("MissionType", &R::MissionType),
                                  JsonHelper::Field("MissionStep", &R::MissionStep),
                                  JsonHelper::Field("RewardedVideo", &R::RewardedVideo),
                                  JsonHelper::Field("CatalogVersion", &R::CatalogVersion));
    }
};

}  // namespace PlayerService::Data
