#pragma once
// The match's minimap: one marker per avatar, made when its character is attached and destroyed
// when the avatar goes; the map is centred and turned on the local player.
#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "core/SingletonComponent.h"
#include "hud/MinimapPlayer.h"

class MinimapManager : public SingletonComponent<MinimapManager> {
public:
    // A marker for the player, following target; none without a target.
    MinimapPlayer* CreateMinimapPlayer(const std::string& playerName, MinimapObjectType type, engine::Transform* target,
                                       int32_t playerId);

    // Shows or hides the minimap on the match screen.
    void ChangeActivation(bool activation) { m_shown = activation; }
    bool IsShown() const { return m_shown; }
    void SetMapCentre(const glm::vec3& centre, float yaw);
    glm::vec3 MapCentre() const { return m_mapCentre; }
    float MapYaw() const { return m_mapYaw; }

protected:
    void Awake() override { InitSingleton(this, false); }

private:
    glm::vec3 m_mapCentre{0.0f};
    float m_mapYaw = 0.0f;
    bool m_shown = false;
};
