/*
 * Moves the local player's weapon through switch, shot and reload. Methods look the inventory up
 * afresh through LocalInventory, and most answer with an empty result or do nothing when there is
 * none. Purchases, pickups and spawns lead to SwitchWeaponTo, which moves the index into
 * CarriedSlots and calls StartWeaponSwitch. That raises _switching, which blocks firing and
 * reloading until EndSwitch lowers it after the deploy time. EndSwitch and TryDeductAmmo then both
 * go through AttemptAutoReload, so an empty clip is refilled whether it was drawn or shot empty.
 */
#include "combat/LocalInventoryManager.h"

#include <algorithm>

#include "backend/BackendDataManager.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "combat/WeaponData.h"
#include "combat/WeaponViewManager.h"
#include "core/EventManager.h"
#include "core/MissingManager.h"
#include "core/GameSettings.h"
#include "core/events/EventAimChange.h"
#include "core/events/EventPlayerSpawn.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "core/events/EventStopWeaponSwitch.h"
#include "core/events/EventWeaponAmmoChange.h"
#include "core/events/EventWeaponBought.h"
#include "hud/CrossHair.h"
#include "match/PlayerStatManager.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldLocal.h"

using PlayerService::Data::PlayerWeaponData;

namespace {

struct InstanceState {
    // A miss is remembered until a manager may have appeared: frames without one scan nothing.
    engine::TypeLookup<LocalInventoryManager> _instance;
};

// CarriedWeapons and CarriedSlots return references, so their empty answers need objects that
// outlive the call.
const PlayerInventory::WeaponMap kNoWeapons;
const std::vector<SlotTypes> kNoSlots;

}  // namespace

LocalInventoryManager* LocalInventoryManager::Instance() {
    LocalInventoryManager* live = TryInstance();
    if (!live) MissingManager::Throw(typeid(LocalInventoryManager));
    return live;
}

LocalInventoryManager* LocalInventoryManager::TryInstance() {
    return engine::WorldLocal<InstanceState>::Get()._instance.Find(engine::World::Get());
}

void LocalInventoryManager::Awake() { engine::WorldLocal<InstanceState>::Get()._instance.Set(this); }

void LocalInventoryManager::OnEnable() {
    EventManager::RegisterHandler<EventWeaponBought, &LocalInventoryManager::OnWeaponBought>(this);
    EventManager::RegisterHandler<EventPlayerSpawn, &LocalInventoryManager::OnPlayerSpawn>(this);
}

void LocalInventoryManager::OnDisable() {
    EventManager::UnregisterHandler<EventWeaponBought>(this, &LocalInventoryManager::OnWeaponBought);
    EventManager::UnregisterHandler<EventPlayerSpawn>(this, &LocalInventoryManager::OnPlayerSpawn);
}

// Uses Find and tests it, so teardown does nothing when the world holds no state.
void LocalInventoryManager::OnDestroy() {
    InstanceState* state = engine::WorldLocal<InstanceState>::Find();
    if (state) state->_instance.Forget(this);
}

PlayerInventory* LocalInventoryManager::LocalInventory() const {
    PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats();
    return local ? &local->Inventory() : nullptr;
}

const PlayerInventory::WeaponMap& LocalInventoryManager::CarriedWeapons() const {
    const PlayerInventory* inventory = LocalInventory();
    return inventory ? inventory->CarriedWeapons : kNoWeapons;
}

const std::vector<SlotTypes>& LocalInventoryManager::CarriedSlots() const {
    const PlayerInventory* inventory = LocalInventory();
    return inventory ? inventory->CarriedSlots : kNoSlots;
}

SlotTypes LocalInventoryManager::EquippedSlot() const {
    PlayerInventory* inventory = LocalInventory();
    return inventory ? inventory->EquippedSlot() : SlotTypes::Melee;
}

LocalInventoryManager::WeaponPtr LocalInventoryManager::EquippedWeapon() const {
    PlayerInventory* inventory = LocalInventory();
    return inventory ? inventory->EquippedWeapon() : nullptr;
}

int32_t LocalInventoryManager::EquippedSlotIndex() const {
    const PlayerInventory* inventory = LocalInventory();
    return inventory ? inventory->EquippedSlotIndex : 0;
}

// The wrap is a jump and not a modulo: with three slots, both 3 and 5 give 0, and both -1 and -4
// give 2.
void LocalInventoryManager::SetEquippedSlotIndex(int32_t value) {
    PlayerInventory* inventory = LocalInventory();
    if (!inventory) return;
    const auto count = static_cast<int32_t>(inventory->CarriedSlots.size());
    if (value >= count) value = 0;
    if (value < 0) value = count - 1;
    inventory->EquippedSlotIndex = value;
}

// _bombData only supplies the ID; the weapon returned is the entry under that ID in the local
// player's backend weapons. A missing definition, backend, player record or entry gives nullptr.
LocalInventoryManager::WeaponPtr LocalInventoryManager::BombData() const {
    if (!_bombData) return nullptr;
    PlayerService::Data::BackendDataManager* backend = PlayerService::Data::BackendDataManager::Instance();
    const std::shared_ptr<PlayerService::Data::PlayerBackendData> local = backend ? backend->LocalPlayerData() : nullptr;
    if (!local) return nullptr;
    const auto it = local->Weapons().find(_bombData->ID());
    return it == local->Weapons().end() ? nullptr : it->second;
}

// An absent slot, a null entry and a weapon without a definition all read as "none".
std::string LocalInventoryManager::GetWeaponName(SlotTypes slot) const {
    const auto& weapons = CarriedWeapons();
    const auto it = weapons.find(slot);
    const WeaponData* definition = it != weapons.end() && it->second ? it->second->Definition() : nullptr;
    return definition ? definition->Name() : "none";
}

int32_t LocalInventoryManager::GetWeaponID(SlotTypes slot) const {
    const auto& weapons = CarriedWeapons();
    const auto it = weapons.find(slot);
    return it != weapons.end() && it->second ? it->second->WeaponId() : -1;
}

const AmmoData* LocalInventoryManager::EquippedAmmo() const {
    const WeaponPtr weapon = EquippedWeapon();
    return weapon ? weapon->AmmoData().get() : nullptr;
}

// Spare rounds don't count: a clip of 0 with 30 spare is false, which is what lets
// AttemptAutoReload act. Without a weapon or ammo data it is false too.
bool LocalInventoryManager::HasAmmo() const {
    const AmmoData* ammo = EquippedAmmo();
    return ammo && (ammo->CurrentAmmoInClip() > 0 || ammo->Unlimited());
}

bool LocalInventoryManager::CanFire() const {
    if (_switching) return false;
    if (Reloading) {
        const WeaponPtr weapon = EquippedWeapon();
        const WeaponData* definition = weapon ? weapon->Definition() : nullptr;
        // A shotgun fires through its shell-by-shell reload.
        if (!definition || definition->WeaponType() != WeaponTypes::Shotgun) return false;
    }
    return HasAmmo();
}

// The null test comes first because ammo is dereferenced further on. A clip of 0 with 30 spare can
// reload; a half-empty clip with 0 spare can't.
bool LocalInventoryManager::CanReload() const {
    const AmmoData* ammo = EquippedAmmo();
    return ammo && !_switching && !IsAmmoFull() && !Reloading && EquippedSlot() != SlotTypes::Melee &&
           !IsOutOfAmmo() && !ammo->Unlimited() && !IsSpareAmmoDepleted();
}

// Missing ammo or level data counts as not full, so this check alone does not stop a reload then.
bool LocalInventoryManager::IsAmmoFull() const {
    const WeaponPtr weapon = EquippedWeapon();
    if (!weapon || !weapon->AmmoData() || !weapon->LevelData()) return false;
    return weapon->AmmoData()->CurrentAmmoInClip() == weapon->LevelData()->AmmoPerClip;
}

// Missing ammo data gives false here and in HasAmmo, so the two are not opposites.
bool LocalInventoryManager::IsOutOfAmmo() const {
    const AmmoData* ammo = EquippedAmmo();
    return ammo && ammo->CurrentAmmoInClip() == 0 && ammo->CurrentlyOwnedAmmo() == 0 && !ammo->Unlimited();
}

bool LocalInventoryManager::IsSpareAmmoDepleted() const {
    const AmmoData* ammo = EquippedAmmo();
    return ammo && ammo->CurrentlyOwnedAmmo() == 0;
}

bool LocalInventoryManager::CanEquip() const { return GameNetworkManager::Instance().LocalPlayer() != nullptr; }

void LocalInventoryManager::SwitchWeaponTo(SlotTypes slot) {
    PlayerInventory* inventory = LocalInventory();
    if (!inventory) return;
    // Position of the slot in CarriedSlots, or -1 when it is not listed.
    auto find = [inventory](SlotTypes wanted) {
        const auto& slots = inventory->CarriedSlots;
        const auto it = std::find(slots.begin(), slots.end(), wanted);
        return it == slots.end() ? -1 : static_cast<int32_t>(it - slots.begin());
    };
    int32_t index = find(slot);
    // A slot that isn't listed falls back to the last carried one. The second search then yields
    // the first position holding that slot type.
    if (index < 0) {
        SetEquippedSlotIndex(static_cast<int32_t>(inventory->CarriedSlots.size()) - 1);
        index = find(inventory->EquippedSlot());
    }
    SetEquippedSlotIndex(index);
    // Runs even if the index did not change, so a weapon newly placed in the current slot still
    // gets its deploy delay and messages.
    StartWeaponSwitch();
}

void LocalInventoryManager::StepIndex(WeaponSwitch direction) {
    SetEquippedSlotIndex(EquippedSlotIndex() + (direction == WeaponSwitch::Next ? 1 : -1));
}

void LocalInventoryManager::SwitchWeaponTo(WeaponSwitch direction) {
    if (direction != WeaponSwitch::Next && direction != WeaponSwitch::Previous) return;
    PlayerInventory* inventory = LocalInventory();
    if (!inventory) return;
    const int32_t before = EquippedSlotIndex();
    currentFailSafe = 0;
    StepIndex(direction);
    // CarriedSlots can list a slot that has no entry in CarriedWeapons, so the walk goes on until
    // it meets one that has. The counter ends it if none turns up: with failSafe at 10 the loop
    // breaks on its 11th pass, 12 steps in all with the one before it.
    while (!inventory->CarriedWeapons.contains(inventory->EquippedSlot())) {
        StepIndex(direction);
        if (++currentFailSafe > failSafe) break;
    }
    // With a single usable weapon the walk comes back to where it began, and no switch starts.
    if (EquippedSlotIndex() != before) StartWeaponSwitch();
}

void LocalInventoryManager::StartWeaponSwitch() {
    // Raised before the messages go out, so CanFire and CanReload already refuse from here on.
    _switching = true;
    const WeaponPtr weapon = EquippedWeapon();
    EventManager::Send(EventStartWeaponSwitch::Create(weapon));
    const WeaponData* definition = weapon ? weapon->Definition() : nullptr;
    CrossHair::Instance()->ChangeCrossHairActivation(definition && definition->HasCrosshair());
    IsAiming = false;
    EventManager::Send(EventAimChange::Create(false));
    // Stops the wait of an earlier switch, which would otherwise clear _switching too soon. If a 1
    // s deploy is interrupted after 0.8 s, its routine would end the new weapon's deploy 0.2 s in.
    if (_endSwitchRoutine.Running()) StopRoutine(_endSwitchRoutine);
    _endSwitchRoutine = StartRoutine(EndSwitch(weapon));
    // The delay is already running at this point, so _switching is cleared later even when there
    // is no view manager or weapon and the notifications below are skipped.
    if (!WeaponViewManager::TryInstance() || !weapon) return;
    if (PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer()) local->ChangeWeapon(weapon->WeaponId());
    if (PlayerInventory* inventory = LocalInventory()) inventory->WeaponSwitched(weapon->WeaponId());
}

// The weapon is passed by value because the routine outlives the caller's local variable. No
// weapon or no level data means a wait of 0 seconds.
engine::Routine LocalInventoryManager::EndSwitch(WeaponPtr weapon) {
    const float deployTime = weapon && weapon->LevelData() ? weapon->LevelData()->DeployTime : 0.0f;
    co_await engine::WaitForSeconds(deployTime);
    _switching = false;
    EventManager::Send(EventStopWeaponSwitch::Create());
    // Checks the weapon equipped now, after the wait. The 0 adds nothing to _autoReloadWaitTime.
    AttemptAutoReload(0.0f);
}

void LocalInventoryManager::TryDeductAmmo() {
    const WeaponPtr weapon = EquippedWeapon();
    if (!weapon || !weapon->AmmoData()) return;
    weapon->AmmoData()->DeductAmmo();
    EventManager::Send(EventWeaponAmmoChange::Create(weapon->AmmoData().get()));
    IsFired = true;
    // The fire interval is added to the reload delay, so the last shot finishes first: a FireRate
    // of 0.1 with the default 0.5 waits 0.6 s.
    AttemptAutoReload(weapon->LevelData() ? weapon->LevelData()->FireRate : 0.0f);
}

void LocalInventoryManager::AttemptAutoReload(float waitTime) {
    if (HasAmmo()) return;
    _autoReload = StartRoutine(AutoReload(waitTime));
}

engine::Routine LocalInventoryManager::AutoReload(float waitTime) {
    co_await engine::WaitForSeconds(waitTime + _autoReloadWaitTime);
    if (WeaponViewManager* views = WeaponViewManager::TryInstance()) views->StartReload();
}

// Replaces whatever the slot held. Only CarriedWeapons is written here, while the switch searches
// CarriedSlots.
void LocalInventoryManager::Pickup(const WeaponPtr& weapon) {
    PlayerInventory* inventory = LocalInventory();
    const WeaponData* definition = weapon ? weapon->Definition() : nullptr;
    if (!inventory || !definition) return;
    inventory->CarriedWeapons[definition->SlotType()] = weapon;
    SwitchWeaponTo(definition->SlotType());
}

void LocalInventoryManager::ResetInventory(const DefaultInventory* defaultInventory) {
    if (PlayerInventory* inventory = LocalInventory()) inventory->ResetInventory(defaultInventory);
    _initialized = true;
}

void LocalInventoryManager::ClearInventory() {
    if (PlayerInventory* inventory = LocalInventory()) inventory->ClearInventory();
}

// Does nothing once the Special slot has an entry, so a repeated call leaves the bomb's ammo as it
// is. The bomb is added without being equipped.
void LocalInventoryManager::InitializeBomb() {
    PlayerInventory* inventory = LocalInventory();
    if (!inventory || inventory->CarriedWeapons.contains(SlotTypes::Special)) return;
    const WeaponPtr bomb = BombData();
    if (!bomb) return;
    inventory->CarriedWeapons[SlotTypes::Special] = bomb;
    bomb->InitializeAmmoData();
}

// Despite the name, this resets each carried weapon that has ammo data, not just the equipped one.
void LocalInventoryManager::ResetEquippedWeaponAmmos() {
    for (const auto& [slot, weapon] : CarriedWeapons()) {
        if (weapon && weapon->AmmoData()) weapon->AmmoData()->Reset();
    }
}

void LocalInventoryManager::OnWeaponBought(EventWeaponBought& message) {
    const WeaponData* bought = message.BoughtWeaponData();
    PlayerInventory* inventory = LocalInventory();
    if (!bought || !inventory) return;
    inventory->BoughtWeapon(bought->ID(), -1);
    // The purchase is stored in either case; the switch waits on a local network player being
    // present.
    if (CanEquip()) SwitchWeaponTo(bought->SlotType());
}

void LocalInventoryManager::OnPlayerSpawn(EventPlayerSpawn& message) {
    // Spawns of other players arrive here too and must not refill the local weapons.
    if (message.PlayerSpawnData().PlayerID() != GameNetworkManager::Instance().LocalPlayerID()) return;
    ResetEquippedWeaponAmmos();
    StartRoutine(AfterSpawn());
}

// Picks the weapon at the end of the frame, after the spawn handler has returned. A carried
// Special comes first, then Secondary in the tutorial or Primary otherwise; if that slot isn't
// listed, SwitchWeaponTo falls back to the last one.
engine::Routine LocalInventoryManager::AfterSpawn() {
    co_await engine::WaitForEndOfFrame();
    if (CarriedWeapons().contains(SlotTypes::Special)) {
        SwitchWeaponTo(SlotTypes::Special);
    } else {
        SwitchWeaponTo(GameSettings::tutorial() ? SlotTypes::Secondary : SlotTypes::Primary);
    }
}
