#include "platform/backend/server/MatchScripts.h"

#include <algorithm>
#include <array>
#include <limits>

namespace platform::backend {
namespace {

using nlohmann::json;

constexpr const char* kMatchRewardSC = "MatchRewardSC";
constexpr const char* kLevelUpRewardSC = "LevelUpRewardSC";
constexpr const char* kLevelUpRewardHC = "LevelUpRewardHC";

struct RewardRule {
    int64_t win = 0;
    int64_t lose = 0;
    int64_t perKill = 0;
    // The amount for taking part, the bonus for a win, and the kills.
    int64_t For(bool won, int32_t kills) const { return lose + (won ? win : 0) + perKill * kills; }
};

struct MatchRewards {
    RewardRule softCurrency;
    RewardRule experience;
};

bool ReadRule(const json& rewards, const char* part, RewardRule& out) {
    const auto it = rewards.find(part);
    if (it == rewards.end() || !it->is_object()) return false;
    const auto read = [&](const char* key, int64_t& value) {
        const auto v = it->find(key);
        if (v == it->end() || !v->is_number_integer() || v->get<int64_t>() < 0 || v->get<int64_t>() > 1000000) {
            return false;
        }
        value = v->get<int64_t>();
        return true;
    };
    return read("Win", out.win) && read("Lose", out.lose) && read("PerKill", out.perKill);
}

BackendResult<MatchRewards> ReadMatchRewards(CloudScriptContext& context) {
    auto value = context.TitleValue("MatchEndRewards");
    if (!value) return value.Error();
    MatchRewards rewards;
    if (!value.Value().is_object() || !ReadRule(value.Value(), "SoftCurrency", rewards.softCurrency) ||
        !ReadRule(value.Value(), "Experience", rewards.experience)) {
        return context.Fault("the title data \"MatchEndRewards\" does not hold both reward tables");
    }
    return rewards;
}

int32_t StatisticOf(AccountTransaction& account, const char* name, int32_t missing) {
    for (const auto& statistic : account.GetStatistics()) {
        if (statistic.StatisticName == name) return statistic.Value;
    }
    return missing;
}

int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

struct MatchArguments {
    std::string playerId;
    bool won = false;
    int32_t kills = 0;
};

MatchArguments ReadMatchArguments(const ScriptArguments& args) {
    MatchArguments out{args.Text("PlayfabId"), args.Bool("IsWon"), args.Int("KillCount")};
    if (out.kills < 0 || out.kills > MatchScripts::kMaxKillsPerMatch) {
        args.Reject("\"KillCount\" must be from 0 to " + std::to_string(MatchScripts::kMaxKillsPerMatch));
    }
    return out;
}

// A player is paid by each reward script at most once per interval, whatever request id the call
// carries: for a caller naming itself, the server cannot tell a real match from a replayed call. Refuses (nothing changes) or notes the payment now.
void AllowOnePaymentPerInterval(CloudScriptContext& context, ScriptRecords& records, const std::string& claim) {
    const auto last = records.ClaimedAt(claim);
    const auto interval = context.MatchRewardInterval();
    // A clock set back counts as within the interval: the server never pays twice for one span.
    if (last && context.Now() - *last < interval) {
        context.Arguments().Reject("the player was already paid for a match in the last " +
                                   std::to_string(interval.count()) + " s");
    }
    records.Claim(claim);
}

// A grant of the room server's directory: the named player's results of that match are taken
// once per script; a repeat (another master, another request id) is refused.
void AllowOnceThisMatch(CloudScriptContext& context, ScriptRecords& records) {
    const std::optional<int64_t> room = context.MatchRoom();
    if (!room) return;
    const std::string claim = "MatchResult/" + context.Script() + "/" + std::to_string(*room);
    if (records.ClaimedAt(claim)) context.Arguments().Reject("the player's results of this match were already taken");
    records.Claim(claim);
}

}  // namespace

const char* MatchScripts::NamedPlayerArgument(std::string_view script) {
    if (script == "RequestUpdatePlayerStatistics") return "PlayFabId";
    if (script == "RequestUpdateMatchRewardExperience" || script == "RequestUpdateMatchRewardSoftCurrency") return "PlayfabId";
    return nullptr;
}

BackendResult<json> MatchScripts::RequestRewardCounts(CloudScriptContext& context) {
    auto table = context.Scripts().GetLevelTable();
    if (!table) return table.Error();
    return json{{"HardCurrency", table.Value()->HardCurrency},
                {"SoftCurrency", table.Value()->SoftCurrency},
                {"Experience", table.Value()->Experience}};
}

BackendResult<json> MatchScripts::RequestUpdatePlayerStatistics(CloudScriptContext& context) {
    const ScriptArguments& args = context.Arguments();
    const std::string playerId = args.Text("PlayFabId");
    const int32_t kills = args.Int("Kill");
    const int32_t deaths = args.Int("Death");
    const int32_t rounds = args.Int("Round");
    const int32_t elo = args.Int("Elo");
    if (kills < 0 || kills > kMaxKillsPerMatch) args.Reject("\"Kill\" is not the count of one match");
    if (deaths < 0 || deaths > kMaxDeathsPerMatch) args.Reject("\"Death\" is not the count of one match");
    if (rounds < 0 || rounds > 1) args.Reject("\"Round\" must be 0 or 1");
    auto settings = context.TitleValue("EloSettings_v5.5");
    if (!settings) return settings.Error();
    const json& s = settings.Value();
    if (!s.is_object() || !s.contains("minElo") || !s.contains("maxElo") || !s["minElo"].is_number_integer() ||
        !s["maxElo"].is_number_integer()) {
        return context.Fault("the title data \"EloSettings_v5.5\" has no Elo limits");
    }
    if (elo < s["minElo"].get<int64_t>() || elo > s["maxElo"].get<int64_t>()) {
        args.Reject("\"Elo\" is outside the Elo limits");
    }
    auto player = context.FindPlayer(playerId);
    if (!player) return player.Error();
    AllowOnceThisMatch(context, player.Value().Records);
    AccountTransaction& account = player.Value().Account;
    for (const auto& [name, delta] : std::array<std::pair<const char*, int32_t>, 3>{{{"Kill", kills}, {"Death", deaths}, {"Round", rounds}}}) {
        if (auto r = account.AddToStatistic(name, delta); !r) return r.Error();
    }
    if (auto r = account.SetStatistic("Elo", elo); !r) return r.Error();
    return json(true);
}

BackendResult<json> MatchScripts::RequestUpdateMatchRewardExperience(CloudScriptContext& context) {
    const MatchArguments match = ReadMatchArguments(context.Arguments());
    auto rewards = ReadMatchRewards(context);
    if (!rewards) return rewards.Error();
    auto table = context.Scripts().GetLevelTable();
    if (!table) return table.Error();
    const ScriptContent::LevelTable& levels = *table.Value();
    auto player = context.FindPlayer(match.playerId);
    if (!player) return player.Error();
    AccountTransaction& account = player.Value().Account;
    AllowOnceThisMatch(context, player.Value().Records);
    AllowOnePaymentPerInterval(context, player.Value().Records, "MatchPaid/" + context.Script());

    const int32_t oldLevel = std::clamp(StatisticOf(account, "Level", 1), 1, ScriptContent::LevelTable::kMaxLevel);
    int64_t experience = std::max(0, StatisticOf(account, "Experience", 0)) + rewards.Value().experience.For(match.won, match.kills);
    int32_t level = oldLevel;
    int64_t softCurrency = 0;
    int64_t hardCurrency = 0;
    while (level < ScriptContent::LevelTable::kMaxLevel && experience >= levels.Experience[static_cast<size_t>(level) + 1]) {
        experience -= levels.Experience[static_cast<size_t>(level) + 1];
        ++level;
        softCurrency += levels.SoftCurrency[static_cast<size_t>(level) - 1];
        hardCurrency += levels.HardCurrency[static_cast<size_t>(level) - 1];
    }
    // The last level has no bar to fill: experience stops just below its limit.
    if (level == ScriptContent::LevelTable::kMaxLevel) {
        experience = std::min<int64_t>(experience, levels.Experience[static_cast<size_t>(level)] - 1);
    }
    if (auto r = account.SetStatistic("Level", level); !r) return r.Error();
    if (auto r = account.SetStatistic("Experience", Clamp32(experience)); !r) return r.Error();
    if (level > oldLevel) {
        if (auto r = account.AddVirtualCurrency("SC", Clamp32(softCurrency)); !r) return r.Error();
        if (auto r = account.AddVirtualCurrency("HC", Clamp32(hardCurrency)); !r) return r.Error();
        player.Value().Records.RecordReward(kLevelUpRewardSC, "SC", Clamp32(softCurrency));
        player.Value().Records.RecordReward(kLevelUpRewardHC, "HC", Clamp32(hardCurrency));
    }
    return json{{"OldLevel", oldLevel}, {"TargetExperience", Clamp32(experience)}, {"LevelIncrease", level - oldLevel}};
}

BackendResult<json> MatchScripts::RequestUpdateMatchRewardSoftCurrency(CloudScriptContext& context) {
    const MatchArguments match = ReadMatchArguments(context.Arguments());
    auto rewards = ReadMatchRewards(context);
    if (!rewards) return rewards.Error();
    auto player = context.FindPlayer(match.playerId);
    if (!player) return player.Error();
    AllowOnceThisMatch(context, player.Value().Records);
    AllowOnePaymentPerInterval(context, player.Value().Records, "MatchPaid/" + context.Script());
    const int32_t amount = Clamp32(rewards.Value().softCurrency.For(match.won, match.kills));
    if (auto r = player.Value().Account.AddVirtualCurrency("SC", amount); !r) return r.Error();
    player.Value().Records.RecordReward(kMatchRewardSC, "SC", amount);
    return json(amount);
}

BackendResult<json> MatchScripts::RequestMultiplyReward(CloudScriptContext& context) {
    const ScriptArguments& args = context.Arguments();
    const std::string key = args.Text("HistoryKey");
    args.Number("Multiplier");  // must be given; the server's own multiplier applies
    if (key != kMatchRewardSC && key != kLevelUpRewardSC && key != kLevelUpRewardHC) {
        args.Reject("\"HistoryKey\" is not a reward that can be multiplied");
    }
    CloudScriptContext::Player caller = context.Caller();
    const auto reward = caller.Records.GetReward(key);
    if (!reward || reward->Multiplied) return json(false);
    const int64_t extra =
        static_cast<int64_t>(reward->Amount) * (kMultiplierNumerator - kMultiplierDenominator) / kMultiplierDenominator;
    if (auto r = caller.Account.AddVirtualCurrency(reward->Currency, Clamp32(extra)); !r) return r.Error();
    caller.Records.MarkMultiplied(key);
    return json(true);
}

}  // namespace platform::backend
