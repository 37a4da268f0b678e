#pragma once
// The Elo tuning record. The settings asset authors one; the backend title data
// "EloSettings_v5.5" replaces it at launch. Keys the title data leaves out keep the values below.
#include "core/JsonHelper.h"
#include "match/RoundAndEloMultiplier.h"

#include <cstdint>
#include <vector>

class EloSettingsForJson {
public:
    static constexpr const char* kTypeName = "EloSettingsForJson";

    EloSettingsForJson() = default;
    EloSettingsForJson(int32_t starterElo, float draftPercentageForKDA, int32_t maxElo, int32_t minElo,
                       int32_t eloRangeIncreaseValue, float eloRangeIncreaseDelay, int32_t eloRangeLastTry,
                       std::vector<RoundAndEloMultiplier> roundAndEloMultipliers);

    // Written for a player whose backend statistics have no Elo yet.
    int32_t StarterElo() const { return _starterElo; }
    // Half-width, in percent of the team kill ratio, of the band that counts as a draw.
    float DraftPercentageForKDA() const { return _draftPercentageForKDA; }
    const std::vector<RoundAndEloMultiplier>& RoundAndEloMultipliers() const { return _roundAndEloMultipliers; }
    // Added on a level-up; not tunable.
    int32_t LevelUpEloIncreasing() const { return _levelUpEloIncreasing; }
    int32_t MaxELO() const { return _maxElo; }
    int32_t MinELO() const { return _minElo; }
    // Step of the matchmaking Elo window.
    int32_t EloRangeIncreaseValue() const { return _eloRangeIncreaseValue; }
    // Seconds between two widenings of the matchmaking window.
    float EloRangeIncreaseDelay() const { return _eloRangeIncreaseDelay; }
    // Window half-width of the last empty-lobby tries.
    int32_t EloRangeLastTry() const { return _eloRangeLastTry; }

    static auto JsonFields() {
        using R = EloSettingsForJson;
        return JsonHelper::Fields(JsonHelper::Field("starterElo", &R::_starterElo),
                                  JsonHelper::Field("draftPercentageForKDA", &R::_draftPercentageForKDA),
                                  JsonHelper::Field("maxElo", &R::_maxElo), JsonHelper::Field("minElo", &R::_minElo),
                                  JsonHelper::Field("eloRangeIncreaseValue", &R::_eloRangeIncreaseValue),
                                  JsonHelper::Field("eloRangeIncreaseDelay", &R::_eloRangeIncreaseDelay),
                                  JsonHelper::Field("eloRangeLastTry", &R::_eloRangeLastTry),
                                  JsonHelper::Field("roundAndEloMultipliers", &R::_roundAndEloMultipliers));
    }

private:
    int32_t _starterElo = 0;
    float _draftPercentageForKDA = 10.0f;
    std::vector<RoundAndEloMultiplier> _roundAndEloMultipliers;
    int32_t _levelUpEloIncreasing = 50;
    int32_t _maxElo = 2800;
    int32_t _minElo = 0;
    int32_t _eloRangeIncreaseValue = 30;
    float _eloRangeIncreaseDelay = 1.25f;
    int32_t _eloRangeLastTry = 200;
};
