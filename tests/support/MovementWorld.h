#pragma once
// The combat scene (CombatTargets) on a small test map laid out for movement, with the local
// avatar made a walking character: a first-person view at eye height carrying the main camera,
// a character controller (height 1.8, radius 0.4, centre 0.9) and the movement component.
//
// The map, floor top at y = 0 everywhere:
//   LowCeiling   a slab over x 18..22, z -2..2 whose underside is at 1.6 (crouched fits, standing not)
//   LadderWall   a block over x -22..-18, z -0.5..5.5, 4 high; its ladder volume on the -z face
//                ("Ladder_Wall", facing into the wall), 4.4 high
//   Pool         water over x -3..3, z 17..23, 1 deep
//   sites A (x -2..2, z -22..-18) and B (x 8..12, z -22..-18), 2 high
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "combat/FPSController.h"
#include "platform/physics/CharacterController.h"
#include "tests/support/CombatTargets.h"

namespace torvex::test {

class MovementWorld : public CombatTargets {
protected:
    static constexpr float kEyeHeight = 1.6f;
    static constexpr float kCrosshairMovementMultiplier = 2.0f;

    void SetUpWorld() override;

    // StartCombat, the walking avatar at feet (facing +z), and a weapon switch so the weapon's
    // speed applies (withWeaponSwitch false leaves the modifier at its start).
    void StartMoving(glm::vec3 feet, PlayerTeam team = PlayerTeam::BlueTeam, bool withWeaponSwitch = true);

    FPSController& Mover() { return *m_mover.Get(); }
    physics::CharacterController& Capsule() { return *Mover().Controller(); }
    engine::Transform& FirstPersonView() { return *m_view.Get(); }
    glm::vec3 Feet() { return LocalAvatar().GetTransform()->Position(); }
    // Holds the joystick at the direction for that long.
    void Hold(glm::vec2 direction, float seconds);

private:
    engine::Ref<FPSController> m_mover;
    engine::Ref<engine::Transform> m_view;
};

}  // namespace torvex::test
