/*
 * Settles the match results that clients upload, turning them into statistics, Elo, experience,
 * levels and currency. GrantFor lists the matches the room server saw for which the caller may
 * speak; a result script then takes one through ClaimMatch, checks the reported counts against it
 * and changes the account. Claims in the player's records are the shared state: they stop a script
 * from taking one match twice, and the level claims left by the experience script are later spent
 * by the statistics script. The reward scripts also record what they paid, which
 * RequestMultiplyReward looks up afterwards.
 */
#include "platform/backend/server/MatchScripts.h"

#include "platform/backend/server/MissionCounters.h"

#include <algorithm>
#include <array>
#include <limits>

namespace platform::backend {
namespace {

using nlohmann::json;

// These strings are both the names rewards are recorded under and the only "HistoryKey" values
// RequestMultiplyReward accepts, so a change here also changes what clients must send.
constexpr const char* kMatchRewardSC = "MatchRewardSC";
constexpr const char* kLevelUpRewardSC = "LevelUpRewardSC";
constexpr const char* kLevelUpRewardHC = "LevelUpRewardHC";

// The win amount comes on top of the lose amount, not in its place: with win 50, lose 20 and
// perKill 5, three kills pay 85 for a win and 35 for a loss.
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

// Returns false when the part is missing, is not an object, or lacks one valid key. The keys
// before the bad one are already written to out by then, so the caller must drop it.
bool ReadRule(const json& rewards, const char* part, RewardRule& out) {
    const auto it = rewards.find(part);
    if (it == rewards.end() || !it->is_object()) return false;
    const auto read = [&](const char* key, int64_t& value) {
        const auto v = it->find(key);
        // The type test comes before get, which would throw on a string and cut off a fraction.
        // The upper limit also keeps RewardRule::For far from overflowing 64 bits.
        if (v == it->end() || !v->is_number_integer() || v->get<int64_t>() < 0 || v->get<int64_t>() > 1000000) {
            return false;
        }
        value = v->get<int64_t>();
        return true;
    };
    return read("Win", out.win) && read("Lose", out.lose) && read("PerKill", out.perKill);
}

// Both tables must be valid even though each caller uses one, so a broken "Experience" part also
// stops the soft currency payout.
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

// The caller picks the value that stands for an absent statistic: -1 tells an Elo that was never
// set from a real one, while Level starts at 1 and Experience at 0.
int32_t StatisticOf(AccountTransaction& account, const char* name, int32_t missing) {
    for (const auto& statistic : account.GetStatistics()) {
        if (statistic.StatisticName == name) return statistic.Value;
    }
    return missing;
}

// Sums are kept in 64 bits and narrowed here at the end: 3000000000 becomes 2147483647, and a
// negative value becomes 0.
int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// What the client reports. The win flag decides only when ClaimMatch finds no match from the room
// server.
struct MatchArguments {
    std::string playerId;
    bool won = false;
    int32_t kills = 0;
};

// The kill count is bounded before anything else uses it, because MissionResultOf turns it into a
// size and creates that many entries.
MatchArguments ReadMatchArguments(const ScriptArguments& args) {
    MatchArguments out{args.Text("PlayfabId"), args.Bool("IsWon"), args.Int("KillCount")};
    if (out.kills < 0 || out.kills > MatchScripts::kMaxKillsPerMatch) {
        args.Reject("\"KillCount\" must be from 0 to " + std::to_string(MatchScripts::kMaxKillsPerMatch));
    }
    return out;
}

// Room 12, match 3 gives "12/3"; the slash keeps it apart from room 1, match 23.
std::string MatchKey(const realtime::LedgerMatch& match) {
    return std::to_string(match.Room) + "/" + std::to_string(match.Match);
}

// When the player's last match, of any kind, was paid by the script.
std::string LastPaidClaim(const CloudScriptContext& context) { return "MatchPaid/" + context.Script(); }

// A bot match is seen by no server: the caller's own results are paid by each script only once a
// bot match's shortest time has passed since his last match was paid, whatever request id they
// carry. A clock set back counts as within it.
void AllowBotMatch(CloudScriptContext& context, ScriptRecords& records) {
    // No earlier claim means this script has paid the player nothing yet, so the first bot match
    // passes without a wait.
    const auto last = records.ClaimedAt(LastPaidClaim(context));
    if (last && context.Now() - *last < MatchScripts::kBotMatchInterval) {
        context.Arguments().Reject("no match of the player ended at the room server, and his last match was paid less than " +
                                   std::to_string(MatchScripts::kBotMatchInterval.count()) + " s ago");
    }
    // The name holds no match key: one entry per script stands for the latest payment, and the
    // wait starts anew from here.
    records.Claim(LastPaidClaim(context));
}

// The match this result is for, with only the player's share in it: the first ended match of the
// grant whose result this script has not taken yet, claimed now. None for a bot match: the
// caller's own results when every match the room server saw is settled.
std::optional<realtime::LedgerMatch> ClaimMatch(CloudScriptContext& context, ScriptRecords& records,
                                                const std::string& playerId) {
    // Null when the call came without a grant; the bot match path below is then closed as well.
    const CloudScriptContext::MatchGrant* grant = context.Grant();
    if (grant) {
        for (const realtime::LedgerMatch& match : grant->Ended) {
            // The script's name is part of the claim, so statistics, experience and soft currency
            // can each take the same match once, in whatever order they arrive.
            const std::string claim = "MatchResult/" + context.Script() + "/" + MatchKey(match);
            const realtime::LedgerPlayer* player = match.Find(playerId);
            // A match already taken is passed over, not refused: with two unsettled matches in the
            // grant, two calls of the same script settle them in list order.
            if (!player || records.ClaimedAt(claim)) continue;
            records.Claim(claim);
            // A match from the room server starts the bot match wait too.
            records.Claim(LastPaidClaim(context));
            // The player pointer leads into the grant's match, not into this copy, so it stays
            // valid while the copy's list is replaced. Callers rely on the single entry left and
            // read Players.front() without a check.
            realtime::LedgerMatch claimed = match;
            claimed.Players = {*player};
            return claimed;
        }
    }
    // Only a caller's own results may go on as a bot match; for another player a match in the
    // grant is required.
    if (!grant || playerId != context.Caller().Account.PlayerId()) {
        context.Arguments().Reject(grant && grant->Ended.empty() ? "the player left the match before it ended"
                                                                 : "the player's results of every match the room server saw end were already taken");
    }
    AllowBotMatch(context, records);
    return std::nullopt;
}

// Whether the player won: as the room server saw the match end, or for a bot match (seen by no
// server) the result's own word.
bool WonMatch(const std::optional<realtime::LedgerMatch>& seen, const MatchArguments& match) {
    return seen ? seen->Players.front().Won : match.won;
}

// The missions' view of an accepted result: the ledger's kills, mode, room and win, or for a bot
// match the caller's own kill count with no weapon known and his word on the win.
MissionCounters::MatchResult MissionResultOf(const std::optional<realtime::LedgerMatch>& seen, const MatchArguments& match) {
    MissionCounters::MatchResult result;
    result.Won = WonMatch(seen, match);
    if (!seen) {
        result.Mode = "AI";
        // The count decides how many blank kills the missions see: 4 reported kills become 4
        // entries with default fields.
        result.Kills.assign(static_cast<size_t>(match.kills), MissionCounters::Kill{});
        return result;
    }
    result.Mode = seen->Mode;
    result.PrivateRoom = seen->PrivateRoom;
    // Kills come from the room server's list, not from the reported count, so a report of fewer
    // kills does not shrink what the missions see.
    for (const realtime::LedgerKill& kill : seen->Players.front().KillList) result.Kills.push_back({kill.WeaponId, kill.Headshot});
    return result;
}

// A lower report is accepted and used as it stands: with 7 seen, 5 passes and counts as 5, while 8
// is refused.
void RejectAbove(const ScriptArguments& args, const char* what, int32_t reported, int32_t seen) {
    if (reported > seen) {
        args.Reject(std::string("\"") + what + "\" " + std::to_string(reported) + " is more than the room server saw (" +
                    std::to_string(seen) + ")");
    }
}

}  // namespace

// The argument is spelled differently per script, and each spelling must match what that script
// reads. Null means the script settles no player's result, so GrantFor gives it no grant.
const char* MatchScripts::NamedPlayerArgument(std::string_view script) {
    if (script == "RequestUpdatePlayerStatistics") return "PlayFabId";
    if (script == "RequestUpdateMatchRewardExperience" || script == "RequestUpdateMatchRewardSoftCurrency") return "PlayfabId";
    return nullptr;
}

// There are three outcomes: a grant; nothing with refusal untouched, when the script or its
// arguments name no player; or nothing with refusal set, when the caller may not speak for the
// named player. Without a room directory, only the caller's own results get a grant.
std::optional<CloudScriptContext::MatchGrant> MatchScripts::GrantFor(const realtime::RoomDirectory* rooms,
                                                                   const std::string& caller, std::string_view script,
                                                                   const json& arguments, std::string& refusal) {
    const char* key = NamedPlayerArgument(script);
    if (!key || !arguments.is_object()) return std::nullopt;
    const auto named = arguments.find(key);
    // The script itself refuses a missing or wrong argument.
    if (named == arguments.end() || !named->is_string()) return std::nullopt;
    CloudScriptContext::MatchGrant grant{named->get<std::string>(), 0, {}, {}};
    const std::string& player = grant.PlayerId;
    const bool own = player == caller;
    bool masterOfHis = false;
    if (rooms) {
        for (const realtime::LedgerMatch& match : rooms->MatchesWith(player)) {
            const realtime::LedgerPlayer* seen = match.Find(player);
            const bool master = match.MasterAccount == caller;
            // Noted even when the ledger has no entry for the player, since it only selects the
            // wording of the refusal.
            masterOfHis = masterOfHis || master;
            if (!seen) continue;
            // A leaver is never listed under Ended. His match goes under Left, and only for the
            // match's master, so he gets no entry for it in a grant of his own.
            if (match.Ended && !seen->LeftMidMatch && (own || master)) grant.Ended.push_back(match);
            else if (seen->LeftMidMatch && !own && master) grant.Left.push_back(match);
        }
        for (const realtime::DirectoryRoom& room : rooms->RoomsWithMember(player)) masterOfHis = masterOfHis || room.MasterAccount == caller;
    }
    if (!grant.Ended.empty()) grant.Room = grant.Ended.front().Room;
    else if (!grant.Left.empty()) grant.Room = grant.Left.front().Room;
    // The caller's own grant goes out even with both lists empty and Room 0; ClaimMatch needs it
    // to let a bot match through.
    if (own || !grant.Ended.empty() || !grant.Left.empty()) return grant;
    refusal = masterOfHis ? std::string(script) + ": the room server saw no match of the player end, nor him leave one, in a room the caller is the master of"
                          : std::string(script) + ": another player's results come only from the current master of a room he is in";
    return std::nullopt;
}

// Hands out the same level table that RequestUpdateMatchRewardExperience counts levels and level
// rewards with.
BackendResult<json> MatchScripts::RequestRewardCounts(CloudScriptContext& context) {
    auto table = context.Scripts().GetLevelTable();
    if (!table) return table.Error();
    return json{{"HardCurrency", table.Value()->HardCurrency},
                {"SoftCurrency", table.Value()->SoftCurrency},
                {"Experience", table.Value()->Experience}};
}

// Takes one of three paths. All counts zero for the caller himself sets only a starter or level-up
// Elo; all counts zero with a left match in the grant settles a leaver; anything else is a match
// result and must get past ClaimMatch.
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
    // Each key is tested with contains first, because indexing a const json object with a missing
    // key is undefined behaviour.
    if (!s.is_object() || !s.contains("minElo") || !s.contains("maxElo") || !s["minElo"].is_number_integer() ||
        !s["maxElo"].is_number_integer()) {
        return context.Fault("the title data \"EloSettings_v5.5\" has no Elo limits");
    }
    // Holds for every path, even a bot match, whose Elo is not stored in the end.
    if (elo < s["minElo"].get<int64_t>() || elo > s["maxElo"].get<int64_t>()) {
        args.Reject("\"Elo\" is outside the Elo limits");
    }
    auto player = context.FindPlayer(playerId);
    if (!player) return player.Error();
    AccountTransaction& account = player.Value().Account;
    ScriptRecords& records = player.Value().Records;
    const bool noCounts = kills == 0 && deaths == 0 && rounds == 0;
    if (noCounts && playerId == context.Caller().Account.PlayerId()) {
        // Outside a match result: the starter Elo, or a level-up's, once per level granted.
        const int32_t stored = StatisticOf(account, "Elo", -1);
        if (stored < 0) {
            if (!s.contains("starterElo") || !s["starterElo"].is_number_integer()) {
                return context.Fault("the title data \"EloSettings_v5.5\" has no starter Elo");
            }
            if (elo != s["starterElo"].get<int64_t>()) args.Reject("a player's first Elo is the starter Elo");
        } else if (elo != stored) {
            const auto increase = s.contains("levelUpEloIncreasing") && s["levelUpEloIncreasing"].is_number_integer()
                                      ? s["levelUpEloIncreasing"].get<int64_t>()
                                      : int64_t{kDefaultLevelUpElo};
            // The step is cut at the maximum: with 1000 stored, an increase of 25 and a maximum of
            // 1010, only 1010 is accepted. Sending the stored Elo again skips this branch and uses
            // up no level.
            if (elo != std::min<int64_t>(stored + increase, s["maxElo"].get<int64_t>())) {
                args.Reject("outside a match result the Elo changes only by a level-up's " + std::to_string(increase));
            }
            const int32_t level = std::clamp(StatisticOf(account, "Level", 1), 1, ScriptContent::LevelTable::kMaxLevel);
            bool owed = false;
            // Starts at 2 because level 1 is never granted, and stops at the first debt. If level
            // 2 is paid and 3 and 4 are granted, this call spends level 3 and the next one level
            // 4.
            for (int32_t l = 2; l <= level && !owed; ++l) {
                const std::string paid = "LevelUpElo/" + std::to_string(l);
                // The grant claims are made by RequestUpdateMatchRewardExperience; a level reached
                // without one is owed nothing.
                if (records.ClaimedAt("LevelGranted/" + std::to_string(l)) && !records.ClaimedAt(paid)) {
                    records.Claim(paid);
                    owed = true;
                }
            }
            if (!owed) args.Reject("no level the server granted is owed its level-up Elo");
        }
        if (auto r = account.SetStatistic("Elo", elo); !r) return r.Error();
        return json(true);
    }
    const CloudScriptContext::MatchGrant* grant = context.Grant();
    if (noCounts && grant && !grant->Left.empty()) {
        // A leaver's settlement: every remaining client sends it; the master's first one counts.
        for (const realtime::LedgerMatch& match : grant->Left) {
            // Kept in the leaver's records, so a repeat for the same match finds it whoever sends
            // it.
            const std::string claim = "MatchLeaver/" + MatchKey(match);
            if (records.ClaimedAt(claim)) continue;
            records.Claim(claim);
            if (auto r = account.SetStatistic("Elo", elo); !r) return r.Error();
            return json(true);
        }
        args.Reject("the player was already settled for leaving that match");
    }
    const std::optional<realtime::LedgerMatch> match = ClaimMatch(context, records, playerId);
    // Points into the local match, which must stay alive as long as this is used; null means a bot
    // match.
    const realtime::LedgerPlayer* seen = match ? &match->Players.front() : nullptr;
    if (seen) {
        RejectAbove(args, "Kill", kills, seen->Kills);
        RejectAbove(args, "Death", deaths, seen->Deaths);
        RejectAbove(args, "Round", rounds, match->Rounds);
    }
    // Adds the reported counts, which may be lower than those the room server saw.
    for (const auto& [name, delta] : std::array<std::pair<const char*, int32_t>, 3>{{{"Kill", kills}, {"Death", deaths}, {"Round", rounds}}}) {
        if (auto r = account.AddToStatistic(name, delta); !r) return r.Error();
    }
    // A bot match does not change the Elo.
    if (seen) {
        if (auto r = account.SetStatistic("Elo", elo); !r) return r.Error();
    }
    return json(true);
}

// Title data and level table are read before ClaimMatch, so a failure there returns before the
// match is taken. Keep that order.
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
    const std::optional<realtime::LedgerMatch> seen = ClaimMatch(context, player.Value().Records, match.playerId);
    if (seen) RejectAbove(context.Arguments(), "KillCount", match.kills, seen->Players.front().Kills);
    // Every honest upload sends this script once per player and match: the missions count here.
    MissionCounters::RecordMatchResult(player.Value().Records, MissionResultOf(seen, match));

    // The level is used as an index into the table below, so a stored value outside 1 to the last
    // level must not get through.
    const int32_t oldLevel = std::clamp(StatisticOf(account, "Level", 1), 1, ScriptContent::LevelTable::kMaxLevel);
    int64_t experience =
        std::max(0, StatisticOf(account, "Experience", 0)) + rewards.Value().experience.For(WonMatch(seen, match), match.kills);
    int32_t level = oldLevel;
    int64_t softCurrency = 0;
    int64_t hardCurrency = 0;
    // Experience[n] is the price of reaching level n, and rewards for level n sit at n - 1. From
    // level 3 with 250 experience and prices 100 and 120 for levels 4 and 5, the player ends at
    // level 5 with 30 left, if level 6 costs more, and collects reward entries 3 and 4. The level
    // test first keeps the index inside the table.
    while (level < ScriptContent::LevelTable::kMaxLevel && experience >= levels.Experience[static_cast<size_t>(level) + 1]) {
        experience -= levels.Experience[static_cast<size_t>(level) + 1];
        ++level;
        softCurrency += levels.SoftCurrency[static_cast<size_t>(level) - 1];
        hardCurrency += levels.HardCurrency[static_cast<size_t>(level) - 1];
    }
    // The last level has no bar to fill: experience stops just below its limit.
    if (level == ScriptContent::LevelTable::kMaxLevel) {
        // Uses the price of the last level as the limit: if that is 500, experience stops at 499.
        experience = std::min<int64_t>(experience, levels.Experience[static_cast<size_t>(level)] - 1);
    }
    if (auto r = account.SetStatistic("Level", level); !r) return r.Error();
    if (auto r = account.SetStatistic("Experience", Clamp32(experience)); !r) return r.Error();
    // Without a new level nothing is recorded, so a plain match does not touch the earlier
    // level-up reward entries.
    if (level > oldLevel) {
        if (auto r = account.AddVirtualCurrency("SC", Clamp32(softCurrency)); !r) return r.Error();
        if (auto r = account.AddVirtualCurrency("HC", Clamp32(hardCurrency)); !r) return r.Error();
        player.Value().Records.RecordReward(kLevelUpRewardSC, "SC", Clamp32(softCurrency));
        player.Value().Records.RecordReward(kLevelUpRewardHC, "HC", Clamp32(hardCurrency));
        // Each level granted is owed its level-up Elo once.
        for (int32_t l = oldLevel + 1; l <= level; ++l) player.Value().Records.Claim("LevelGranted/" + std::to_string(l));
    }
    // TargetExperience is what remains inside the new level, not a lifetime total.
    return json{{"OldLevel", oldLevel}, {"TargetExperience", Clamp32(experience)}, {"LevelIncrease", level - oldLevel}};
}

// Claims the match under its own script name, independently of the experience script, and returns
// the amount paid.
BackendResult<json> MatchScripts::RequestUpdateMatchRewardSoftCurrency(CloudScriptContext& context) {
    const MatchArguments match = ReadMatchArguments(context.Arguments());
    auto rewards = ReadMatchRewards(context);
    if (!rewards) return rewards.Error();
    auto player = context.FindPlayer(match.playerId);
    if (!player) return player.Error();
    const std::optional<realtime::LedgerMatch> seen = ClaimMatch(context, player.Value().Records, match.playerId);
    if (seen) RejectAbove(context.Arguments(), "KillCount", match.kills, seen->Players.front().Kills);
    const int32_t amount = Clamp32(rewards.Value().softCurrency.For(WonMatch(seen, match), match.kills));
    if (auto r = player.Value().Account.AddVirtualCurrency("SC", amount); !r) return r.Error();
    // Records the clamped amount that was really paid, since RequestMultiplyReward works out its
    // extra from it.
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
    // No such reward, or one already multiplied, is answered with false instead of a refusal, and
    // nothing is paid.
    if (!reward || reward->Multiplied) return json(false);
    // The base amount was paid earlier, so only the difference is added: at a multiplier of 3/2, a
    // reward of 101 gives 101 * 1 / 2 = 50 more, rounded down. The cast makes the product 64 bits
    // wide.
    const int64_t extra =
        static_cast<int64_t>(reward->Amount) * (kMultiplierNumerator - kMultiplierDenominator) / kMultiplierDenominator;
    if (auto r = caller.Account.AddVirtualCurrency(reward->Currency, Clamp32(extra)); !r) return r.Error();
    // Marked only after the payment succeeded; from then on the same key gives false.
    caller.Records.MarkMultiplied(key);
    return json(true);
}

}  // namespace platform::backend
