#include "hud/HitDetector.h"

void HitDetector::Active(engine::Transform* shooter, bool selfDamage, int32_t shooterId) {
    m_target = Target{engine::Ref<engine::Transform>(shooter), selfDamage, shooterId};
    ++m_activations;
}
