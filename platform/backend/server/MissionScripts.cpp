#include "platform/backend/server/MissionScripts.h"

#include "platform/backend/server/CatalogReader.h"
#include "platform/backend/server/ChestStacks.h"
#include "platform/backend/server/UnixTime.h"

#include <string>

namespace platform::backend {
namespace {

using nlohmann::json;

constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

int64_t UtcDay(std::chrono::system_clock::time_point t) {
    const int64_t ms = ToUnixMs(t);
    return ms >= 0 ? ms / kDayMs : (ms - kDayMs + 1) / kDayMs;
}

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
    auto table = context.Scripts().GetMissionTable();
    if (!table) return table.Error();
    const ScriptContent::MissionTable& missions = *table.Value();
    const auto reward = missions.Rewards.find(type);
    if (reward == missions.Rewards.end()) args.Reject("\"MissionType\" is not a mission type");
    const std::vector<int32_t>& values = reward->second.RewardValues;
    if (step < 0 || static_cast<size_t>(step) >= values.size()) args.Reject("\"MissionStep\" is outside the reward table");
    // The claim names a step of one of the server's missions; the client's text decides nothing else.
    const auto claimed = missions.Claims.find(missionId);
    if (claimed == missions.Claims.end()) args.Reject("\"MissionId\" is not a mission step the server knows");
    const ScriptContent::Mission& mission = missions.Missions[claimed->second.MissionIndex];
    if (mission.Type != type || claimed->second.Step != step) {
        args.Reject("\"MissionId\" is not a mission of this type at this step");
    }

    CloudScriptContext::Player caller = context.Caller();
    if (mission.IsDaily()) {
        // Once per mission and UTC day; a clock set back never pays the same day twice.
        const std::string claim = "Daily/" + mission.Id;
        const auto last = caller.Records.ClaimedAt(claim);
        if (last && UtcDay(*last) >= UtcDay(context.Now())) args.Reject("the reward was already collected today");
        caller.Records.Claim(claim);
    } else {
        // The server keeps where the ladder stands: each step once per cycle and in order, and a
        // repeatable ladder starts its next cycle only after its last step.
        const std::string ladder = "Main/" + mission.Id;
        const int32_t next = caller.Records.NextMissionStep(ladder);
        if (next >= mission.Steps) args.Reject("every step of the mission was collected");
        if (step < next) args.Reject("the reward of this step was already collected");
        if (step > next) args.Reject("step " + std::to_string(next) + " comes first");
        const int32_t after = step + 1 == mission.Steps && mission.Repeatable ? 0 : step + 1;
        caller.Records.SetNextMissionStep(ladder, after);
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
