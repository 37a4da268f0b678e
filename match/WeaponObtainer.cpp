/*
 * Tracks the dropped weapon the local player's avatar is touching and drives the pick-up panel.
 * Entering a trigger filters out other avatars, dead players and objects without weapon data, then
 * remembers the weapon and shows the panel; leaving uses the remembered id to close it.
 */
#include "match/WeaponObtainer.h"

#include "backend/PlayerWeaponData.h"
#include "combat/WeaponData.h"
#include "hud/RoomUI.h"
#include "match/DroppedWeapon.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"

void WeaponObtainer::Awake() { _playerNetwork = GetGameObject()->GetComponent<PlayerNetwork>(); }

void WeaponObtainer::OnTriggerEnter(physics::Collider* other) {
    PlayerNetwork* avatar = _playerNetwork.Get();
    // The trigger has to belong to the local avatar and the other object has to carry the tag,
    // otherwise nothing changes.
    if (!other || !avatar || !avatar->IsMine() || !other->GetGameObject()->CompareTag(kObtainableTag)) return;
    PlayerStats* record = PlayerStatManager::Instance()->TryFind(avatar->PlayerID());
    if (!record || record->IsDead()) return;
    auto* dropped = other->GetGameObject()->GetComponent<DroppedWeapon>();
    if (!dropped || !dropped->PlayerWeaponData) return;
    _weaponOnFloor = dropped;
    const int64_t uniqueId = dropped->PlayerWeaponData->UniqueId();
    // The bomb is requested on touch, with no press needed, and only for Red; a Blue player
    // returns here and gets no panel.
    if (dropped->PlayerWeaponData->WeaponId() == GameNetworkManager::kBombWeaponId) {
        if (record->PlayerTeamValue() != PlayerTeam::RedTeam) return;
        GameNetworkManager::Instance().PickupWeapon(uniqueId);
    }
    if (RoomUI* screen = RoomController::Instance()->ru.Get()) screen->SetPickupPanel(dropped);
    _lastWeaponUniqueId = uniqueId;
    _isTriggered = true;
}

void WeaponObtainer::OnTriggerExit(physics::Collider* other) {
    PlayerNetwork* avatar = _playerNetwork.Get();
    if (!other || !avatar || !avatar->IsMine() || !other->GetGameObject()->CompareTag(kObtainableTag)) return;
    // The panel is closed by id, which is why entering stores the id apart from the weapon
    // reference.
    if (RoomUI* screen = RoomController::Instance()->ru.Get()) screen->DisablePickupPanel(_lastWeaponUniqueId);
    _isTriggered = false;
}
