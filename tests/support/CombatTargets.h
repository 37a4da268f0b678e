#pragma once
// A match scene for shot resolution and damage: the loadout scene (LoadoutWorld) with its shot
// resolver, the mode's damage rules, and helpers that place target characters and walls.
//
// A target is an avatar (network body with a recording handler, per-match record on a team) with
// a character model whose hit boxes carry player-body profiles bound to the avatar:
//   head  sphere, centre 1.65 above the feet, radius 0.15        (BodyParts::Head, 3)
//   torso box,    centre 1.15 above the feet, 0.5 x 0.7 x 0.3     (BodyParts::Torso, 2)
//   limbs capsule, centre 0.4 above the feet, radius 0.15, 0.8 high (BodyParts::Limbs, 1)
// Each hit box has a kinematic ragdoll body.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "combat/CharacterProps.h"
#include "combat/DamageManager.h"
#include "combat/EnvironmentProfile.h"
#include "combat/ObjectProfile.h"
#include "combat/RaycastManager.h"
#include "core/GameEnums.h"
#include "core/events/ShootData.h"
#include "tests/support/LoadoutWorld.h"

namespace torvex::test {

class CombatTargets : public LoadoutWorld {
protected:
    static constexpr float kHeadHeight = 1.65f;
    static constexpr float kTorsoHeight = 1.15f;
    static constexpr float kLimbsHeight = 0.4f;

    using WeaponPtr = std::shared_ptr<PlayerService::Data::PlayerWeaponData>;

    struct Target {
        PlayerNetwork* Avatar = nullptr;
        PlayerStats* Stats = nullptr;
        RecordingPlayerNetworkHandler* Calls = nullptr;
        CharacterProps* Props = nullptr;
        ObjectProfile* Head = nullptr;
        ObjectProfile* Torso = nullptr;
        ObjectProfile* Limbs = nullptr;
        glm::vec3 Feet{0.0f};
    };

    // StartMatch, then the damage rules initialised. The local player is on localTeam.
    void StartCombat(PlayerTeam localTeam = PlayerTeam::BlueTeam);
    void TearDownWorld() override;

    // A remote player's avatar with its hit boxes, standing at feet.
    Target AddTarget(int32_t playerId, PlayerTeam team, glm::vec3 feet);
    // Hit boxes on the local avatar, standing at feet.
    Target AddLocalBody(glm::vec3 feet);
    // A box of the environment; without a profile it is a plain obstacle.
    engine::GameObject* AddWall(glm::vec3 center, glm::vec3 size, std::optional<EnvironmentProfile> profile);

    // A new registered match instance of the weapon, owned by the player.
    WeaponPtr MatchWeapon(int32_t playerId, uint8_t weaponId);
    // Sends a shot as a shooter would (EventPlayerShoot); resolved on a later frame.
    void SendShot(int32_t shooterId, PlayerTeam team, const WeaponPtr& weapon, glm::vec3 origin,
                  std::vector<glm::vec3> directions, bool isLocal, float range = 100.0f);

    RaycastManager& Resolver() { return *m_resolver.Get(); }
    DamageManager& Rules() { return *m_rules; }

private:
    Target BuildBody(PlayerNetwork* avatar, glm::vec3 feet);

    engine::Ref<RaycastManager> m_resolver;
    std::unique_ptr<DamageManager> m_rules;
    int16_t m_lastInstanceId = 100;
};

}  // namespace torvex::test
