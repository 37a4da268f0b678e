#pragma once
// The settings asset of the Elo rating: the tuning record, replaced at launch from title data, and
// the result of the last team split.
//
// Authored as assets/settings/EloSettings.json: {"_debugMode": bool, "Data": <tuning record>}.
#include "core/GameEnums.h"
#include "core/JsonHelper.h"
#include "core/Settings.h"
#include "match/EloSettingsForJson.h"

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

    // The player's Elo after the match. Least form so far: the Elo of the player's record (the
    // starter Elo without one) within the rating's limits; the rating rule comes with the Elo
    // listener.
    int32_t CalculatePlayerNewElo(int32_t playerId, bool isDiconnectedPlayer) const;

    // The team the last split gave the room player; None when the split did not include him.
    PlayerTeam GetMyTeamByElo(int32_t playerId) const;

    // Replaces Data with the record of an "EloSettings_v5.5" text. A text that gives no record is
    // logged as an error and leaves Data as it was; false then.
    bool ApplyTitleData(std::string_view text);

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("_debugMode", &EloSettings::_debugMode),
                                  JsonHelper::Field("Data", &EloSettings::Data));
    }

private:
    bool _debugMode = true;
};
