#pragma once
// The local player's loadout controller in a match scene. It works on the local player's
// inventory (in the local per-match record) and adds what only the local player needs: switching
// with its deploy delay and messages, the checks for firing and reloading, one round per shot, the
// automatic reload of an empty weapon, bought and picked-up weapons, and the weapon after a
// respawn. It also keeps the local flags the match screen and the first-person views share.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "combat/PlayerInventory.h"
#include "combat/WeaponSwitch.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

class AmmoData;
class EventPlayerSpawn;
class EventWeaponBought;
class WeaponData;

class LocalInventoryManager : public engine::Script {
public:
    using WeaponPtr = PlayerInventory::WeaponPtr;

    static constexpr int32_t failSafe = 10;

    // The stored instance; when none is stored, the first one in the loaded scenes.
    // The match scene's manager; throws std::logic_error when the scene has none.
    static LocalInventoryManager* Instance();
    // The manager, or nullptr.
    static LocalInventoryManager* TryInstance();

    // Those of the local player's inventory; the inventory itself is none without a statistics
    // registry, and then the lists are empty and no weapon is equipped.
    PlayerInventory* LocalInventory() const;
    const PlayerInventory::WeaponMap& CarriedWeapons() const;
    const std::vector<SlotTypes>& CarriedSlots() const;
    SlotTypes EquippedSlot() const;
    WeaponPtr EquippedWeapon() const;
    int32_t EquippedSlotIndex() const;
    // Wraps: a value past the last carried slot becomes 0, a negative one the last slot.
    void SetEquippedSlotIndex(int32_t value);

    // The local player's owned bomb.
    WeaponPtr BombData() const;
    std::string GetWeaponName(SlotTypes slot) const;
    int32_t GetWeaponID(SlotTypes slot) const;

    bool HasAmmo() const;
    bool CanFire() const;
    bool CanReload() const;
    bool IsAmmoFull() const;
    bool IsOutOfAmmo() const;
    bool IsSpareAmmoDepleted() const;
    bool CanEquip() const;

    void SwitchWeaponTo(SlotTypes slot);
    void SwitchWeaponTo(WeaponSwitch direction);
    void StartWeaponSwitch();
    void TryDeductAmmo();
    void AttemptAutoReload(float waitTime);
    void Pickup(const WeaponPtr& weapon);
    void ResetInventory(const DefaultInventory* defaultInventory);
    void ClearInventory();
    void InitializeBomb();
    void ResetEquippedWeaponAmmos();

    bool Switching() const { return _switching; }
    bool IsScopeAutoClosed() const { return _isScopeAutoClosed; }
    void SetIsScopeAutoClosed(bool value) { _isScopeAutoClosed = value; }

    bool Reloading = false;
    bool IsAiming = false;
    bool IsFired = false;

    std::shared_ptr<WeaponData> _bombData;
    float _autoReloadWaitTime = 0.5f;
    int32_t currentFailSafe = 0;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnWeaponBought(EventWeaponBought& message);
    void OnPlayerSpawn(EventPlayerSpawn& message);
    engine::Routine EndSwitch(WeaponPtr weapon);
    engine::Routine AutoReload(float waitTime);
    engine::Routine AfterSpawn();
    void StepIndex(WeaponSwitch direction);
    const ::AmmoData* EquippedAmmo() const;

    bool _switching = false;
    bool _isScopeAutoClosed = false;
    bool _initialized = false;
    engine::RoutineHandle _endSwitchRoutine;
    engine::RoutineHandle _autoReload;
};
