/*
 * Carries a shot from whoever fires it to the handlers of EventPlayerShoot, and inside HitData to
 * those who handle its hits. It has no setters: a shot changes only by assigning a whole record.
 * Copying one copies the direction list but only adds an owner to the weapon.
 */
#pragma once
// One shot of one weapon: where it starts, one direction per pellet, and how it is drawn.
// A value record; the weapon instance is shared, not copied.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "core/GameEnums.h"

namespace PlayerService::Data {
// A declaration is enough here, since a shared pointer can be held and copied without the full
// type.
class PlayerWeaponData;
}

class ShootData {
public:
    ShootData() = default;
    // The weapon pointer and the directions are taken by value and moved in, so a caller that
    // moves its list avoids a second allocation.
    ShootData(int32_t shooterID, PlayerTeam shooterTeam, std::shared_ptr<PlayerService::Data::PlayerWeaponData> weapon,
              glm::vec3 effectStartPosition, bool leaveBulletTrace, glm::vec3 origin, std::vector<glm::vec3> directions,
              float maxDistance, bool isLocal, bool leaveDecal)
        : _shooterID(shooterID),
          _shooterTeam(shooterTeam),
          _weapon(std::move(weapon)),
          _effectStartPosition(effectStartPosition),
          _leaveBulletTrace(leaveBulletTrace),
          _origin(origin),
          _directions(std::move(directions)),
          _maxDistance(maxDistance),
          _isLocal(isLocal),
          _leaveDecal(leaveDecal) {}

    int32_t ShooterID() const { return _shooterID; }
    PlayerTeam ShooterTeam() const { return _shooterTeam; }
    // Null in a default-built record, so check before use.
    const std::shared_ptr<PlayerService::Data::PlayerWeaponData>& Weapon() const { return _weapon; }
    glm::vec3 EffectStartPosition() const { return _effectStartPosition; }
    bool LeaveBulletTrace() const { return _leaveBulletTrace; }
    glm::vec3 Origin() const { return _origin; }
    const std::vector<glm::vec3>& Directions() const { return _directions; }
    float MaxDistance() const { return _maxDistance; }
    bool IsLocal() const { return _isLocal; }
    bool LeaveDecal() const { return _leaveDecal; }

private:
    int32_t _shooterID = 0;
    PlayerTeam _shooterTeam = PlayerTeam::None;
    std::shared_ptr<PlayerService::Data::PlayerWeaponData> _weapon;
    glm::vec3 _effectStartPosition{0.0f};
    bool _leaveBulletTrace = false;
    glm::vec3 _origin{0.0f};
    // Copy assignment can reuse this vector's storage, which HitData::Set relies on when it
    // refills an existing record.
    std::vector<glm::vec3> _directions;
    float _maxDistance = 0.0f;
    bool _isLocal = false;
    bool _leaveDecal = false;
};
