#pragma once
// The mission reward claim. The server keeps what it has paid in its own records (the client's
// user data never decides it): a daily mission's reward once per mission and server day, a main
// mission's steps once each and in order, a repeatable ladder again from its first step only
// after a later step was collected.
#include "platform/backend/BackendResult.h"
#include "platform/backend/server/CloudScriptContext.h"

#include <nlohmann/json.hpp>

namespace platform::backend {

class MissionScripts {
public:
    MissionScripts() = delete;

    // {"MissionId", "MissionType", "MissionStep", "RewardedVideo", "CatalogVersion"}: "MissionId"
    // is the mission's reward id, "_" and the step. Pays the reward table's value of the type at
    // the step (times 1.5, rounded up, after a rewarded video) in its currency or chests; "5".
    // A claim already paid, an unknown type, a step outside the type's table, a mission id that
    // does not end in the step or another catalog version: InvalidParams, nothing paid.
    static BackendResult<nlohmann::json> RequestCollectMissionReward(CloudScriptContext& context);
};

}  // namespace platform::backend
