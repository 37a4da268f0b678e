#pragma once
// The mission reward claim. Only the missions of the server's table are paid, and the server
// keeps what it has paid in its own records (the client's user data never decides it): a daily
// mission once per UTC day, a main mission's steps once per cycle and in order, a repeatable
// ladder's next cycle only after its last step. A mission the server can count (MissionCounters)
// is paid only once its count since its last payment reaches the step's target; the social
// ladder, which it cannot count, keeps to the order alone.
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
    // Refused with InvalidParams, nothing paid: a mission id the table does not hold at that type
    // and step, a claim already paid (today, or in this cycle), a step ahead of the ladder, an
    // unknown type, a step outside the type's table, another catalog version, a count short of
    // the step's target, or a repeatable unseen ladder started again on the same UTC day.
    static BackendResult<nlohmann::json> RequestCollectMissionReward(CloudScriptContext& context);
};

}  // namespace platform::backend
