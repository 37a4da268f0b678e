#pragma once
// The cloud scripts of match results and progression: the level table, the statistics of a
// match, its experience (with level-ups) and soft-currency rewards, and the one-time
// multiplication of a recorded reward. The statistics and the two rewards may name any player
// (the room's master uploads them for everyone); the amounts are the server's, computed from the
// title data "MatchEndRewards" and the level table, never taken from the caller. Each of the two
// reward scripts pays a player for at most one match per LocalBackendOptions::MatchRewardInterval
// (server clock); a call within it is refused with InvalidParams and changes nothing.
#include "platform/backend/BackendResult.h"
#include "platform/backend/server/CloudScriptContext.h"

#include <nlohmann/json.hpp>

#include <cstdint>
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

    // The argument in which a script of match results names its player; none for the others.
    static const char* NamedPlayerArgument(std::string_view script);

    // No arguments; {"HardCurrency": [...], "SoftCurrency": [...], "Experience": [...]}.
    static BackendResult<nlohmann::json> RequestRewardCounts(CloudScriptContext& context);
    // {"PlayFabId", "Kill", "Death", "Round", "Elo"}: adds the counts, sets the Elo (within the
    // title data's Elo limits); true.
    static BackendResult<nlohmann::json> RequestUpdatePlayerStatistics(CloudScriptContext& context);
    // {"PlayfabId", "IsWon", "KillCount"}: adds the match's experience, levels up while the table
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
