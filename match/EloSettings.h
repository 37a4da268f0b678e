#pragma once
// The settings asset of the Elo rating: the tuning record, replaced at launch from title data, and
// the result of the last team split.
//
// Authored as assets/settings/EloSettings.json: {"_debugMode": bool, "Data": <tuning record>}.
#include "core/GameEnums.h"
#include "core/JsonHelper.h"
#include "core/Settings.h"
#include "match/EloSettingsForJson.h"
#include "platform/realtime/RepeatedErrorFilter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class EloSettings : public Settings<EloSettings> {
public:
    static constexpr const char* kTypeName = "EloSettings";

    // One room member of a team split.
    class TeamByEloHelper {
    public:
        TeamByEloHelper(int32_t id, int32_t elo) : Id(id), Elo(elo) {}

        int32_t Id;  // room player id
        int32_t Elo;
        PlayerTeam TargetTeam = PlayerTeam::None;

        std::string ToString() const;
    };

    EloSettingsForJson Data;
    std::vector<TeamByEloHelper> TeamByEloHelperList;

    // The lobby window and the scoreboards show Elo values and changes.
    bool DebugMode() const { return _debugMode; }

    // Above this many members the team split does not look for the exact optimum: FindMin tries
    // every subset, and a room's member count is set by whoever created it.
    static constexpr int32_t kMaxFindMinCount = 16;
    static constexpr int32_t kMaxSwapPasses = 20;

    // The room player's Elo after the match: the Elo of his backend record moved by his score
    // (1 win, 0.5 draw, 0 loss; a leaver scores 0) against the room's Elo "C5", by the step factor
    // of his round count, within [MinELO, MaxELO] and rounded up. The score compares his own
    // kill/death ratio with his team's kill ratio ("BTKS" / "RTKS"). A room value of another type,
    // a missing room Elo or no room leaves his Elo as it is (logged); a player without a backend
    // record gets the starter Elo.
    int32_t CalculatePlayerNewElo(int32_t playerId, bool isDiconnectedPlayer) const;

    // The step factor K: the table's row with the largest round count not above round, read with
    // or without 2400, else the plain factor of the last row. An empty table gives 0 (logged).
    float GetEloMultiplierWithRound(int32_t round, bool had2400Elo) const;

    // Half-width step of the quick-matchmaking Elo window after the current number of empty
    // lobbies; the last-try width once the next try is the last but one.
    int32_t EloRangeIncreaseValue() const;

    // Splits the current room's members into two teams of near-equal Elo sums (their published
    // "C5"; another type or none counts as 0, logged) into TeamByEloHelperList. Every client
    // computes the same split from the same member list. Empties the list outside a room.
    void CalculateTeamPlayers();
    // The split on rows in member-list order: highest Elo first (equal Elo keep their order),
    // dealt Blue, Red, Red, Blue, ..., then up to kMaxSwapPasses passes that each swap the first
    // pair of rows that narrows the gap, stopping at the exact optimum when there is one to find.
    static void SplitTeams(std::vector<TeamByEloHelper>& rows);

    // The smallest difference between the sums of two groups the first n values can be split into.
    // Tries every subset, so n is at most kMaxFindMinCount (std::invalid_argument otherwise, and
    // when n is negative or past the values). Sums are 64-bit, so any 32-bit values fit.
    static int64_t FindMin(const std::vector<int32_t>& arr, int32_t n);
    static int64_t FindMinRec(const std::vector<int32_t>& arr, int32_t i, int64_t sumCalculated, int64_t sumTotal);

    // The team the last split gave the room player; None when the split did not include him.
    PlayerTeam GetMyTeamByElo(int32_t playerId) const;

    // Replaces Data with the record of an "EloSettings_v5.5" text. A text that gives no record, or
    // one without step-factor rows, is logged as an error and leaves Data as it was; false then.
    bool ApplyTitleData(std::string_view text);

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("_debugMode", &EloSettings::_debugMode),
                                  JsonHelper::Field("Data", &EloSettings::Data));
    }

private:
    bool _debugMode = true;
    // Room values and member properties of the wrong type, logged once per room, sender and key.
    mutable realtime::RepeatedErrorFilter m_errors;

    void LogRoomError(int32_t sender, const std::string& reason) const;
};
