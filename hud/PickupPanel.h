#pragma once
// The pick-up panel of the match screen; for now which dropped weapon it offers, if any.
#include <cstdint>
#include <memory>

#include "platform/engine/Script.h"

class DroppedWeapon;

class PickupPanel : public engine::Script {
public:
    // Offers the weapon lying there.
    void Init(const DroppedWeapon& weapon);
    // Hides the offer of that weapon; -1 hides whatever is offered.
    void Disable(int64_t uniqueId);
    bool IsShown() const { return m_shown; }
    int64_t OfferedUniqueId() const { return m_uniqueId; }

private:
    bool m_shown = false;
    int64_t m_uniqueId = -1;
};
