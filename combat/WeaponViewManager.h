#pragma once
// The local player's first-person weapon views. For now: the reload it starts for the loadout
// and the muzzle position of the local shots. The reload ends after the equipped level's reload
// time (one shell per reload time for a shotgun, until its clip is full or its spare rounds are out);
// drawing another weapon cancels it.
#include <memory>

#include <glm/vec3.hpp>

#include "core/SingletonComponent.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"

class EventStartWeaponSwitch;

namespace PlayerService::Data {
class PlayerWeaponData;
}

class WeaponViewManager : public SingletonComponent<WeaponViewManager> {
public:
    // Sends EventTryReload; when the loadout can reload, ends aiming, marks the reload, tells the
    // room and starts the timed end.
    void StartReload();
    // Where the local shot's effects start: the muzzle transform's position, else this object's.
    glm::vec3 GetMuzzleFlashPosition() const;

    engine::Ref<engine::Transform> _muzzleFlashPoint;

protected:
    void Awake() override { InitSingleton(this, false); }
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnStartWeaponSwitch(EventStartWeaponSwitch& message);
    void CancelReload();
    engine::Routine ReloadRoutine(std::shared_ptr<PlayerService::Data::PlayerWeaponData> weapon);

    engine::RoutineHandle m_reload;
    bool m_reloading = false;
};
