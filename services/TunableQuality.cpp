/*
 * Checks the level, resolution scale and frame rate of a quality record, leaving its other fields
 * unexamined.
 */
#include "services/TunableQuality.h"

#include <cmath>

bool TunableQuality::IsUsable() const {
    const auto level = static_cast<int32_t>(tx_qualityLevel);
    return level >= static_cast<int32_t>(Qualities::VeryLow) && level <= static_cast<int32_t>(Qualities::Ultra) &&
           std::isfinite(tx_resolutionScale) && tx_resolutionScale > 0.0f && tx_targetFrameRate > 0;
}
