#include "platform/backend/server/MissionScripts.h"

#include "platform/backend/server/CatalogReader.h"
#include "platform/backend/server/ChestStacks.h"
#include "platform/backend/server/UnixTime.h"

#include <string>

namespace platform::backend {
namespace {

using nlohmann::json;

constexpr const char* kDailyType = "Daily";
constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

}  // namespace

BackendResult<json> MissionScripts::RequestCollectMissionReward(CloudScriptContext& context) {
    const ScriptArguments& args = context.Arguments();
    const std::string missionId = args.Text("MissionId");
    const std::string type = args.Text("MissionType");
    const int32_t step = args.Int("MissionStep");
    const bool rewardedVideo = args.Bool("RewardedVideo");
    const std::string catalogVersion = args.Text("CatalogVersion");
    auto catalog = context.Catalog();
    if (!catalog) return catalog.Error();
    if (catalogVersion != catalog.Value()->CatalogVersion) args.Reject("\"CatalogVersion\" is not the catalog's");
    auto table = context.Scripts().GetMissionRewards();
    if (!table) return table.Error();
    const auto reward = table.Value()->find(type);
    if (reward == table.Value()->end()) args.Reject("\"MissionType\" is not a mission type");
    const std::vector<int32_t>& values = reward->second.RewardValues;
    if (step < 0 || static_cast<size_t>(step) >= values.size()) args.Reject("\"MissionStep\" is outside the reward table");
    const std::string suffix = "_" + std::to_string(step);
    if (missionId.size() <= suffix.size() || missionId.compare(missionId.size() - suffix.size(), suffix.size(), suffix) != 0) {
        args.Reject("\"MissionId\" must be the mission's reward id, \"_\" and the step");
    }
    const std::string ladder = type + "/" + missionId.substr(0, missionId.size() - suffix.size());

    CloudScriptContext::Player caller = context.Caller();
    if (type == kDailyType) {
        const std::string claim = "Daily/" + missionId + "/" + std::to_string(ToUnixMs(context.Now()) / kDayMs);
        if (caller.Records.ClaimedAt(claim)) args.Reject("the reward was already collected today");
        caller.Records.Claim(claim);
    } else {
        const int32_t next = caller.Records.NextMissionStep(ladder);
        // A repeatable ladder starts over at step 0; any other step at or below the last paid one
        // was paid already.
        const bool startsOver = step == 0 && next >= 2;
        if (step < next && !startsOver) args.Reject("the reward of this step was already collected");
        caller.Records.SetNextMissionStep(ladder, step + 1);
    }

    const int64_t value = values[static_cast<size_t>(step)];
    const int32_t amount = static_cast<int32_t>(rewardedVideo ? (value * 3 + 1) / 2 : value);
    if (amount > 0) {
        const std::string& rewardId = reward->second.RewardId;
        if (context.Rules().FindCurrency(rewardId)) {
            if (auto paid = caller.Account.AddVirtualCurrency(rewardId, amount); !paid) return paid.Error();
        } else {
            const CatalogItem* chest = CatalogReader::Find(*catalog.Value(), rewardId);
            if (!chest || chest->ItemClass != "Chest") {
                return context.Fault("the mission reward " + rewardId + " is neither a currency nor a chest");
            }
            if (auto added = ChestStacks::Add(caller.Account, rewardId, chest->ItemClass, amount); !added) {
                return added.Error();
            }
        }
    }
    return json(ToText(ScriptResultCode::Success));
}

}  // namespace platform::backend
