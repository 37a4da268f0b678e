#pragma once
// The damage-direction marker of the match screen: points at whoever hurt the local player. For
// now it keeps the last target; the marker's drawing comes with the rest of the match screen.
#include <cstdint>
#include <optional>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"

class HitDetector : public engine::Script {
public:
    struct Target {
        engine::Ref<engine::Transform> Shooter;
        bool SelfDamage = false;
        int32_t ShooterId = 0;
    };

    // Points the marker at the shooter's transform; self-damage has no direction to show.
    void Active(engine::Transform* shooter, bool selfDamage, int32_t shooterId);

    const std::optional<Target>& Current() const { return m_target; }
    int32_t ActivationCount() const { return m_activations; }

private:
    std::optional<Target> m_target;
    int32_t m_activations = 0;
};
