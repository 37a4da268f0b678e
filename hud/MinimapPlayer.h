#pragma once
// One player's marker on the minimap: it follows its avatar, and the local player's marker also
// carries the map along (the map is centred and turned on the local player).
#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace engine {
class Transform;
}

enum class MinimapObjectType : int32_t { LocalPlayer = 0, RemotePlayer = 1 };

class MinimapManager;

class MinimapPlayer : public engine::Script {
public:
    void Bind(MinimapManager* manager, std::string playerName, MinimapObjectType type, engine::Transform* target,
              int32_t playerId);

    // The map follows the player: its centre and heading become this player's.
    void UpdateParentPosition();
    // The marker moves to where its player stands.
    void UpdatePosition();

    const std::string& PlayerName() const { return m_playerName; }
    MinimapObjectType Type() const { return m_type; }
    int32_t PlayerId() const { return m_playerId; }
    engine::Transform* Target() const { return m_target.Get(); }
    // The last position taken from the player (x and z on the map plane).
    glm::vec3 MarkerPosition() const { return m_markerPosition; }

private:
    engine::Ref<MinimapManager> m_manager;
    engine::Ref<engine::Transform> m_target;
    std::string m_playerName;
    MinimapObjectType m_type = MinimapObjectType::RemotePlayer;
    int32_t m_playerId = 0;
    glm::vec3 m_markerPosition{0.0f};
};
