#pragma once
// The third-person weapon holder of an avatar. For now: the muzzle position of replayed shots and
// a count of the fire effects played.
#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"

class TPWeaponViewManager : public engine::Script {
public:
    // The muzzle transform's position, else this object's.
    glm::vec3 GetMuzzleFlashPosition() const {
        if (const engine::Transform* muzzle = _muzzleFlashPoint.Get()) return muzzle->Position();
        return GetTransform()->Position();
    }
    // Muzzle flash and sound of one replayed shot.
    void DoFireProcedures() { ++m_fireProcedures; }
    int32_t FireProceduresPlayed() const { return m_fireProcedures; }

    engine::Ref<engine::Transform> _muzzleFlashPoint;

private:
    int32_t m_fireProcedures = 0;
};
