#include "hud/MinimapManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

MinimapPlayer* MinimapManager::CreateMinimapPlayer(const std::string& playerName, MinimapObjectType type,
                                                   engine::Transform* target, int32_t playerId) {
    if (!target) return nullptr;
    engine::GameObject* marker = engine::GameObject::Create("MinimapPlayer", GetTransform());
    auto* player = marker->AddComponent<MinimapPlayer>();
    player->Bind(this, playerName, type, target, playerId);
    return player;
}

void MinimapManager::SetMapCentre(const glm::vec3& centre, float yaw) {
    m_mapCentre = glm::vec3(centre.x, 0.0f, centre.z);
    m_mapYaw = yaw;
}
