#pragma once
// The cloud scripts of match results and progression: the level table, the statistics of a
// match, its experience (with level-ups) and soft-currency rewards, and the one-time
// multiplication of a recorded reward. The amounts are the server's, computed from the title data
// "MatchEndRewards" and the level table, never taken from the caller.
//
// The three match-result scripts take a result only for a match the room server's ledger saw end
// with the player in the room, sent by the player or by the room's current master, once per
// player, script and match; the kills, deaths and rounds reported may not exceed the ledger's. A
// player who left a running match is settled once, by statistics with no counts from the room's
// master. A player's own results with no such match are a bot match (no server sees one): paid
// at most once per kBotMatchInterval for each script, and they leave the Elo as stored. Outside a
// match result, a player's own statistics with no counts may only set the starter Elo when he has
// none, or add the level-up Elo once per level the server granted. Anything else is refused with
// InvalidParams, logged, and changes nothing. The experience script's accepted result also feeds
// the match missions (MissionCounters): the ledger's kills, mode and room, or a bot match's
// "AI" with the caller's kill count. Whether the player won is the ledger's word (its winner by the
// mode's rule, with the player's team at the end) for a match the room server saw, and the
// result's "IsWon" only for a bot match.
#include "platform/backend/BackendResult.h"
#include "platform/backend/server/CloudScriptContext.h"
#include "platform/realtime/RoomDirectory.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::backend {

class MatchScripts {
public:
    MatchScripts() = delete;

    // Counts of one match at most; a round is 0 or 1.
    static constexpr int32_t kMaxKillsPerMatch = 300;
    static constexpr int32_t kMaxDeathsPerMatch = 300;
    // "RequestMultiplyReward" pays the recorded reward once more times this, less one.
    static constexpr int32_t kMultiplierNumerator = 3;
    static constexpr int32_t kMultiplierDenominator = 2;
    // The shortest bot match: its default round time ("ai_match_time").
    static constexpr std::chrono::seconds kBotMatchInterval{120};
    // The level-up Elo when the title data's Elo settings name none.
    static constexpr int32_t kDefaultLevelUpElo = 50;

    // The argument in which a script of match results names its player; none for the others.
    static const char* NamedPlayerArgument(std::string_view script);
    // The grant of a script of match results from the room server's directory (none when it
    // keeps no ledger), for the player the arguments name; none for another script or arguments
    // the script refuses itself. refusal is set when the caller may not send that player's
    // results at all.
    static std::optional<CloudScriptContext::MatchGrant> GrantFor(const realtime::RoomDirectory* rooms,
                                                                  const std::string& caller, std::string_view script,
                                                                  const nlohmann::json& arguments, std::string& refusal);

    // No arguments; {"HardCurrency": [...], "SoftCurrency": [...], "Experience": [...]}.
    static BackendResult<nlohmann::json> RequestRewardCounts(CloudScriptContext& context);
    // {"PlayFabId", "Kill", "Death", "Round", "Elo"}: adds the counts, sets the Elo (within the
    // title data's Elo limits); true.
    static BackendResult<nlohmann::json> RequestUpdatePlayerStatistics(CloudScriptContext& context);
    // {"PlayfabId", "IsWon", "KillCount"} ("IsWon" read for a bot match only): adds the match's experience, levels up while the table
    // allows (up to level 49) paying each new level's currencies; {"OldLevel", "TargetExperience",
    // "LevelIncrease"}.
    static BackendResult<nlohmann::json> RequestUpdateMatchRewardExperience(CloudScriptContext& context);
    // The same arguments: pays the match's soft currency and records it under "MatchRewardSC"
    // (a reward not yet multiplied); the amount paid.
    static BackendResult<nlohmann::json> RequestUpdateMatchRewardSoftCurrency(CloudScriptContext& context);
    // {"HistoryKey", "Multiplier"}: the caller's reward recorded under the key ("MatchRewardSC",
    // "LevelUpRewardSC", "LevelUpRewardHC") paid again by the server's multiplier, once per
    // recorded reward; true when paid, false when there is nothing (more) to multiply.
    static BackendResult<nlohmann::json> RequestMultiplyReward(CloudScriptContext& context);
};

}  // namespace platform::backend
