#pragma once
// One row of the Elo step-factor table: from this total round count on, how fast a rating moves.
#include "core/JsonHelper.h"

#include <cstdint>

class RoundAndEloMultiplier {
public:
    RoundAndEloMultiplier() = default;
    RoundAndEloMultiplier(int32_t roundCount, int32_t multiplier, int32_t multiplierWith2400Elo)
        : _roundCount(roundCount),
          _multiplier(static_cast<float>(multiplier)),
          _multiplierWith2400Elo(static_cast<float>(multiplierWith2400Elo)) {}

    // Smallest total round count the row applies to.
    int32_t RoundCount() const { return _roundCount; }
    float Multiplier() const { return _multiplier; }
    // For a player who has ever reached 2400 Elo.
    float MultiplierWith2400Elo() const { return _multiplierWith2400Elo; }

    static auto JsonFields() {
        using R = RoundAndEloMultiplier;
        return JsonHelper::Fields(JsonHelper::Field("roundCount", &R::_roundCount),
                                  JsonHelper::Field("multiplier", &R::_multiplier),
                                  JsonHelper::Field("multiplierWith2400Elo", &R::_multiplierWith2400Elo));
    }

private:
    int32_t _roundCount = 0;
    float _multiplier = 0.0f;
    float _multiplierWith2400Elo = 0.0f;
};
