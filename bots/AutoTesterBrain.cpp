/*
 * Supplies what brains share: an Init that does nothing unless overridden, a countdown step and
 * the check of the authored fields.
 */
#include "bots/AutoTesterBrain.h"

#include <cmath>
#include <stdexcept>

#include "bots/AutoTesterThinker.h"
#include "platform/engine/Time.h"

void AutoTesterBrain::Init(AutoTesterThinker& /*thinker*/) {}

// With 0.5 stored and a frame of 0.02 seconds it stores and returns 0.48. Nothing stops it at
// zero, so callers should test for zero or less.
float AutoTesterBrain::ProcessIntervalFloatMemory(AutoTesterThinker& thinker, std::string_view memoryName) {
    const float value = thinker.Remember<float>(memoryName) - engine::Time::deltaTime();
    thinker.Remember(memoryName, value);
    return value;
}

void AutoTesterBrain::Validate(const std::string& prefix) const {
    if (DesiredInitState != ::DesiredInitState::OnMainMenu && DesiredInitState != ::DesiredInitState::OnCharacterSpawn)
        throw std::runtime_error(prefix + "DesiredInitState: expected 0 (OnMainMenu) or 1 (OnCharacterSpawn)");
    // The isfinite test is needed for NaN, which the comparison with zero would let through.
    if (!std::isfinite(InitDelay) || InitDelay < 0.0f) throw std::runtime_error(prefix + "InitDelay: expected seconds from 0");
}
