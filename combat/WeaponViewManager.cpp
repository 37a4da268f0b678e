#include "combat/WeaponViewManager.h"

#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "combat/LocalInventoryManager.h"
#include "combat/WeaponData.h"
#include "core/EventManager.h"
#include "core/events/EventAimChange.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "core/events/EventTryReload.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"

void WeaponViewManager::StartReload() {
    EventManager::Send(EventTryReload::Create());
    LocalInventoryManager* loadout = LocalInventoryManager::Instance();
    if (!loadout || !loadout->CanReload()) return;
    if (loadout->IsAiming) {
        loadout->IsAiming = false;
        EventManager::Send(EventAimChange::Create(false));
    }
    loadout->Reloading = true;
    if (PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer()) local->StartPlayerReload();
    m_reloading = true;
    m_reload = StartRoutine(ReloadRoutine(loadout->EquippedWeapon()));
}

engine::Routine WeaponViewManager::ReloadRoutine(std::shared_ptr<PlayerService::Data::PlayerWeaponData> weapon) {
    const float reloadTime = weapon->LevelData() ? weapon->LevelData()->ReloadTime : 0.0f;
    const auto& catalog = weapon->CatalogWeapon();
    const bool shotgun = catalog && catalog->WeaponData && catalog->WeaponData->WeaponType() == WeaponTypes::Shotgun;
    // Kept alive: a renewal of the instance's counters must not free them under the reload.
    const std::shared_ptr<AmmoData> ammo = weapon->AmmoData();
    do {
        co_await engine::WaitForSeconds(reloadTime);
        ammo->Reload(shotgun ? ReloadTypes::One : ReloadTypes::Full, true);
    } while (shotgun && ammo->CurrentAmmoInClip() < ammo->ClipSize() && ammo->CurrentlyOwnedAmmo() > 0);
    m_reloading = false;
    if (LocalInventoryManager* loadout = LocalInventoryManager::Instance()) loadout->Reloading = false;
    if (PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer()) local->EndPlayerReload();
}

void WeaponViewManager::OnEnable() {
    EventManager::RegisterHandler<EventStartWeaponSwitch>(this, &WeaponViewManager::OnStartWeaponSwitch);
}

void WeaponViewManager::OnDisable() {
    EventManager::UnregisterHandler<EventStartWeaponSwitch>(this, &WeaponViewManager::OnStartWeaponSwitch);
    CancelReload();
}

void WeaponViewManager::OnStartWeaponSwitch(EventStartWeaponSwitch& /*message*/) { CancelReload(); }

void WeaponViewManager::CancelReload() {
    if (!m_reloading) return;
    m_reloading = false;
    if (m_reload.Running()) StopRoutine(m_reload);
    if (LocalInventoryManager* loadout = LocalInventoryManager::Instance()) loadout->Reloading = false;
}

glm::vec3 WeaponViewManager::GetMuzzleFlashPosition() const {
    if (const engine::Transform* muzzle = _muzzleFlashPoint.Get()) return muzzle->Position();
    return GetTransform()->Position();
}
