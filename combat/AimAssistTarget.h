#pragma once
// One targetable character (a player or a bot) for the aim assist, and whether the local player
// can see it, which the minimap reads to share enemy sightings.
#include <cstdint>
#include <vector>

#include "core/GameEnums.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

class ObjectProfile;

namespace engine {
class Transform;
}
namespace media {
class SkinnedMeshRenderer;
}

class AimAssistTarget : public engine::Script {
public:
    int32_t PlayerID = 0;
    PlayerTeam _team = PlayerTeam::None;
    // The point aimed at; the own transform when not set.
    engine::Ref<engine::Transform> _transform;

    PlayerTeam PlayerTeamValue() const { return _team; }
    engine::Transform* TargetTransform() const;
    bool IsDead() const { return _isDead; }
    bool CheckTeam(PlayerTeam team) const { return team == _team; }
    bool CheckTeam(int32_t team) const { return team == static_cast<int32_t>(_team); }
    // Another team than the local player's, or any player in free-for-all.
    bool IsEnemyToLocalPlayer() const;
    void ChangeDead(bool isDead);

    // The body mesh; the target is on screen while it is being rendered (never without one).
    engine::Ref<media::SkinnedMeshRenderer> _targetMeshRenderer;
    bool OnScreen() const;

    // The character's hittable parts, gathered from its children on first use.
    const std::vector<ObjectProfile*>& Routers();
    void ChangeRoutersActivationForAI(bool /*activation*/) {}

    // On screen and alive; records the answer and whether the minimap needs telling.
    bool CanGetTarget();
    bool CanWeAim() const { return _canWeAim; }
    void SetCanWeAim(bool value);
    // The visibility for the minimap; clears or keeps the need to report it.
    bool MinimapVisibility();

    bool IsDirty = true;

protected:
    void Start() override;
    void OnDisable() override;

private:
    engine::Routine RegisterAtEndOfFrame();

    bool _isDead = false;
    std::vector<ObjectProfile*> _routers;
    bool _canGetTarget = false;
    bool _canWeAim = false;
    bool _miniMapVisibility = false;
    bool m_registered = false;
};
