#include "hud/MinimapPlayer.h"

#include <utility>

#include "hud/MinimapManager.h"
#include "platform/engine/Transform.h"

void MinimapPlayer::Bind(MinimapManager* manager, std::string playerName, MinimapObjectType type,
                         engine::Transform* target, int32_t playerId) {
    m_manager = manager;
    m_playerName = std::move(playerName);
    m_type = type;
    m_target = target;
    m_playerId = playerId;
    UpdatePosition();
}

void MinimapPlayer::UpdateParentPosition() {
    UpdatePosition();
    const engine::Transform* target = m_target.Get();
    MinimapManager* manager = m_manager.Get();
    if (!target || !manager) return;
    manager->SetMapCentre(target->Position(), target->EulerAngles().y);
}

void MinimapPlayer::UpdatePosition() {
    const engine::Transform* target = m_target.Get();
    if (!target) return;
    const glm::vec3 position = target->Position();
    m_markerPosition = glm::vec3(position.x, 0.0f, position.z);
}
