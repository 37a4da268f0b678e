#include "hud/CrossHair.h"

#include <algorithm>

#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/Time.h"

void CrossHair::ChangeCrossHairActivation(bool active) {
    const PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer();
    m_active = active && !(local && local->PlayerKilled());
}

void CrossHair::ChangeCrossHairSize(float value, bool absolute, float delayExtraSize, bool isVelocity) {
    if (isVelocity) {
        m_movementSpread = std::min(value, _maxMovementSpread);
        return;
    }
    m_extraSpread = absolute ? value : m_extraSpread + value;
    if (m_delay <= 0.0f) m_delay = delayExtraSize;
}

void CrossHair::Update() {
    if (m_delay > 0.0f) {
        m_delay = std::max(0.0f, m_delay - engine::Time::deltaTime());
        return;
    }
    m_extraSpread = std::max(0.0f, m_extraSpread - _extraSizeShrinkSpeed * engine::Time::deltaTime());
}
