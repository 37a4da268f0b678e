/*
 * Draws random values from a range and rejects ranges that cannot be drawn from.
 */
#include "bots/MinMax.h"

#include <cmath>
#include <stdexcept>

#include "platform/engine/Random.h"

float MinMax::GetRandom() const { return engine::Random::Current()->Range(Min, Max); }

void MinMax::Validate(const std::string& field, bool nonNegative) const {
    // Checked first, since comparisons with NaN are false and would let it through.
    if (!std::isfinite(Min) || !std::isfinite(Max)) throw std::runtime_error(field + ": expected finite Min and Max");
    if (Min > Max) throw std::runtime_error(field + ": expected Min not above Max");
    if (nonNegative && Min < 0.0f) throw std::runtime_error(field + ": expected seconds from 0");
}
