#include "platform/backend/server/MissionScripts.h"

#include "platform/backend/server/CatalogReader.h"
#include "platform/backend/server/ChestStacks.h"
#include "platform/backend/server/MissionCounters.h"
#include "platform/backend/server/UnixTime.h"

#include <algorithm>
#include <optional>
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
    // Every check comes before the first write: a refusal leaves the records as they were.
    const std::string key = (mission.IsDaily() ? "Daily/" : "Main/") + mission.Id;
    int32_t after = 0;
    if (mission.IsDaily()) {
        // Once per mission and UTC day; a clock set back never pays the same day twice.
        const auto last = caller.Records.ClaimedAt(key);
        if (last && UtcDay(*last) >= UtcDay(context.Now())) args.Reject("the reward was already collected today");
    } else {
        // The server keeps where the ladder stands: each step once per cycle and in order, and a
        // repeatable ladder starts its next cycle only after its last step.
        const int32_t next = caller.Records.NextMissionStep(key);
        if (next >= mission.Steps) args.Reject("every step of the mission was collected");
        if (step < next) args.Reject("the reward of this step was already collected");
        if (step > next) args.Reject("step " + std::to_string(next) + " comes first");
        after = step + 1 == mission.Steps && mission.Repeatable ? 0 : step + 1;
    }
    // What the server counts itself decides; a mission it cannot see keeps to the ladder alone,
    // and should one repeat, its cycles start at most once per UTC day.
    const std::optional<int64_t> count = MissionCounters::Count(caller.Records, caller.Account, *catalog.Value(), mission);
    const bool sincePayment = count && MissionCounters::CountsSincePayment(mission);
    const bool startsUnseenCycle = !count && mission.Repeatable && step == 0;
    const std::string cycle = "Cycle/" + mission.Id;
    if (count) {
        const int64_t from = sincePayment ? caller.Records.MissionCountedFrom(key) : 0;
        const int64_t target = mission.Targets[mission.IsDaily() ? 0 : static_cast<size_t>(step)];
        if (*count - from < target) {
            args.Reject("the mission counts " + std::to_string(std::max<int64_t>(*count - from, 0)) + " of the " +
                        std::to_string(target) + " its step needs");
        }
    } else if (startsUnseenCycle) {
        const auto started = caller.Records.ClaimedAt(cycle);
        if (started && UtcDay(*started) >= UtcDay(context.Now())) {
            args.Reject("the next cycle of the mission starts on the next UTC day");
        }
    }

    if (mission.IsDaily()) {
        caller.Records.Claim(key);
    } else {
        caller.Records.SetNextMissionStep(key, after);
    }
    if (sincePayment) caller.Records.SetMissionCountedFrom(key, *count);
    if (startsUnseenCycle) caller.Records.Claim(cycle);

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
