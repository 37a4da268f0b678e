#pragma once
// One tracer or impact effect of a shot; a value record. The hit collider's profile is the
// collider's own object, not a copy, and none for a miss.
#include <glm/vec3.hpp>

class ObjectProfile;

class ShootEffectData {
public:
    ShootEffectData() = default;
    ShootEffectData(glm::vec3 effectStartPosition, glm::vec3 effectForward, glm::vec3 hitPoint, glm::vec3 normal,
                    bool isHaveHit, bool leaveDecal, bool leaveBulletTrace, ::ObjectProfile* objectProfile)
        : _effectStartPosition(effectStartPosition),
          _effectForward(effectForward),
          _hitPoint(hitPoint),
          _normal(normal),
          _isHaveHit(isHaveHit),
          _leaveDecal(leaveDecal),
          _leaveBulletTrace(leaveBulletTrace),
          _objectProfile(objectProfile) {}

    glm::vec3 EffectStartPosition() const { return _effectStartPosition; }
    glm::vec3 EffectForward() const { return _effectForward; }
    glm::vec3 HitPoint() const { return _hitPoint; }
    glm::vec3 Normal() const { return _normal; }
    bool IsHaveHit() const { return _isHaveHit; }
    bool LeaveDecal() const { return _leaveDecal; }
    bool LeaveBulletTrace() const { return _leaveBulletTrace; }
    ::ObjectProfile* ObjectProfile() const { return _objectProfile; }

private:
    glm::vec3 _effectStartPosition{0.0f};
    glm::vec3 _effectForward{0.0f};
    glm::vec3 _hitPoint{0.0f};
    glm::vec3 _normal{0.0f};
    bool _isHaveHit = false;
    bool _leaveDecal = false;
    bool _leaveBulletTrace = false;
    ::ObjectProfile* _objectProfile = nullptr;
};
