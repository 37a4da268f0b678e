/*
 * Holds the money amounts of one mode as plain integers and lists them for the JSON helper, so the
 * getters read the same fields that the asset fills. The CashSystem constants stand apart: no
 * member of DollarData reads them.
 */
#pragma once
// A mode's in-match money table. A field the mode's asset leaves out keeps its default.
#include <cstdint>

#include "core/JsonHelper.h"

// The values are written out, so adding or moving a name does not shift the numbers of the others.
enum class GainType : int32_t {
    KillPlayer = 0,
    WinRound = 1,
    LoseRound = 2,
    Plant = 3,
    Defuse = 4,
    FirstRound = 5,
};

class DollarData {
public:
    static constexpr const char* kTypeName = "DollarData";

    int32_t MaxCurrency() const { return _maxCurrency; }
    int32_t KillPlayerReward() const { return _killPlayerReward; }
    int32_t WinRoundReward() const { return _winRoundReward; }
    int32_t LoseRoundReward() const { return _loseRoundReward; }
    int32_t PlantBombReward() const { return _plantBombReward; }
    int32_t DefuseBombReward() const { return _defuseBombReward; }
    int32_t RoundStartReward() const { return _roundStartReward; }

    // These defaults apply field by field: an asset that sets only _maxCurrency still pays 300 for
    // a kill and 3200 for a won round.
    int32_t _maxCurrency = 16000;
    int32_t _killPlayerReward = 300;
    int32_t _winRoundReward = 3200;
    int32_t _loseRoundReward = 1700;
    int32_t _plantBombReward = 1100;
    int32_t _defuseBombReward = 1100;
    int32_t _roundStartReward = 800;

    static auto JsonFields() {
        using D = DollarData;
        // The string is the key looked for in the asset and is independent of the member's name. A
        // new amount must be listed here too, or it keeps its default whatever the asset says.
        return JsonHelper::Fields(JsonHelper::Field("_maxCurrency", &D::_maxCurrency),
                                  JsonHelper::Field("_killPlayerReward", &D::_killPlayerReward),
                                  JsonHelper::Field("_winRoundReward", &D::_winRoundReward),
                                  JsonHelper::Field("_loseRoundReward", &D::_loseRoundReward),
                                  JsonHelper::Field("_plantBombReward", &D::_plantBombReward),
                                  JsonHelper::Field("_defuseBombReward", &D::_defuseBombReward),
                                  JsonHelper::Field("_roundStartReward", &D::_roundStartReward));
    }
};

// Named amounts kept with the money code; a match's amounts come from its DollarData.
namespace CashSystem {
constexpr int32_t StartingCash = 1000;
constexpr int32_t StartingGold = 1;
constexpr int32_t WinTeamCash = 350;
constexpr int32_t DrawCash = 250;
constexpr int32_t LoseTeamCash = 150;
constexpr int32_t KillCash = 50;
// Editing these does not change the defaults above, even where the figures agree: InGame_KillCash
// and _killPlayerReward are both 300 but are written separately, while this one is 3500 against a
// _winRoundReward of 3200.
constexpr int32_t InGame_WinTeamCash = 3500;
constexpr int32_t InGame_DrawCash = 2500;
constexpr int32_t InGame_LoseTeamCash = 1500;
constexpr int32_t InGame_FFAKillCash = 1000;
constexpr int32_t InGame_KillCash = 300;
constexpr int32_t InGame_HeadshotCash = 400;
constexpr int32_t InGame_SpawnCash = 1100;
}  // namespace CashSystem
