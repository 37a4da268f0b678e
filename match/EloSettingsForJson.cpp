/*
 * Builds a tuning record from explicit values, moving the by-value multiplier table in instead of
 * copying it; the level-up amount is not a parameter and so keeps its in-class 50, as it does when
 * read from JSON.
 */
#include "match/EloSettingsForJson.h"

#include <utility>

EloSettingsForJson::EloSettingsForJson(int32_t starterElo, float draftPercentageForKDA, int32_t maxElo, int32_t minElo,
                                       int32_t eloRangeIncreaseValue, float eloRangeIncreaseDelay,
                                       int32_t eloRangeLastTry,
                                       std::vector<RoundAndEloMultiplier> roundAndEloMultipliers)
    : _starterElo(starterElo),
      _draftPercentageForKDA(draftPercentageForKDA),
      _roundAndEloMultipliers(std::move(roundAndEloMultipliers)),
      _maxElo(maxElo),
      _minElo(minElo),
      _eloRangeIncreaseValue(eloRangeIncreaseValue),
      _eloRangeIncreaseDelay(eloRangeIncreaseDelay),
      _eloRangeLastTry(eloRangeLastTry) {}
