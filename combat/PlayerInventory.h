#pragma once
// The weapons one player carries in a match: the carried slots in carrying order, the instance in
// each, the equipped slot, and the player's default weapon per ordinary slot (bought again after a
// death). Only the local player's inventory buys its defaults and switches to the bomb by itself.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/GameEnums.h"

class DefaultInventory;
class DroppedWeapon;

namespace PlayerService::Data {
class PlayerBackendData;
class PlayerWeaponData;
}  // namespace PlayerService::Data

class PlayerInventory {
public:
    using WeaponPtr = std::shared_ptr<PlayerService::Data::PlayerWeaponData>;

    // Slots compare by value, hashed by their number.
    struct PlayerWeaponDataComparer {
        std::size_t operator()(SlotTypes slot) const { return static_cast<std::size_t>(slot); }
    };
    using WeaponMap = std::unordered_map<SlotTypes, WeaponPtr, PlayerWeaponDataComparer>;

    static constexpr uint8_t kBombWeaponId = 21;

    // A local inventory takes the running mode's default inventory at once.
    PlayerInventory(std::shared_ptr<PlayerService::Data::PlayerBackendData> playerBackendData, int32_t playerID,
                    bool isLocal);

    int32_t PlayerID() const { return _playerID; }
    bool IsLocal() const { return _isLocal; }

    int32_t EquippedSlotIndex = 0;
    std::vector<SlotTypes> CarriedSlots;
    WeaponMap CarriedWeapons;

    // Clears; a local one then remembers the defaults of the given inventory for unset slots and
    // buys its melee, secondary and primary defaults.
    void ResetInventory(const DefaultInventory* defaultInventory);
    void InitializeDefaultWeapons(const DefaultInventory& defaultInventory);
    // Clears; a local one then buys the given inventory's own weapons.
    void ResetToDefault(const DefaultInventory* defaultInventory);
    // Empties the carried weapons and slots; the equipped index and the defaults stay.
    void ClearInventory();
    // Adds the owner's owned weapon of that id; instanceId -1 is a purchase made on this client
    // (new instance, announced to the room), any other id a copy with that instance id.
    void BoughtWeapon(uint8_t weaponId, int32_t instanceId);
    // The owned weapon of that id becomes the default of its ordinary slot.
    void SetDefaultWeapon(uint8_t weaponId);
    void AddItemToCarriedWeapons(const WeaponPtr& weapon);
    // Equips the slot of the owner's owned weapon of that id; an id not owned changes nothing.
    void WeaponSwitched(uint8_t weaponId);
    void WeaponPickedUp(const DroppedWeapon& droppedWeapon);
    void RemoveSlotAndItem(SlotTypes slot);
    // A non-local inventory takes the given map as its carried weapons.
    void InitializeInventory(const WeaponMap& weapons);
    // Completes a reload of the equipped weapon: one shell for a shotgun, a full clip otherwise.
    void EndReload();

    // Clamps the index into the carried slots; an empty list reads as Melee (added, no weapon).
    SlotTypes EquippedSlot();
    // The slot's index in the carried slots, -1 when not carried.
    void SetEquippedSlot(SlotTypes slot);
    WeaponPtr EquippedWeapon();
    bool HasCarriedWeaponSlot(SlotTypes slot) const { return CarriedWeapons.contains(slot); }
    WeaponPtr GetFirstWeaponToBeDropped(bool overrideSlot, SlotTypes slot) const;
    WeaponPtr GetFirstWeaponAvailable() const;

    const WeaponPtr& DefaultPrimary() const { return _defaultPrimary; }
    const WeaponPtr& DefaultSecondary() const { return _defaultSecondary; }
    const WeaponPtr& DefaultMelee() const { return _defaultMelee; }

private:
    WeaponPtr OwnedWeapon(uint8_t weaponId) const;
    WeaponPtr WeaponIn(SlotTypes slot) const;
    // The definition's slot; none (logged) for an instance without a definition.
    static std::optional<SlotTypes> SlotOf(const PlayerService::Data::PlayerWeaponData& weapon);

    bool _initialized = false;
    bool _isLocal = false;
    int32_t _playerID = 0;
    std::shared_ptr<PlayerService::Data::PlayerBackendData> _playerBackendData;
    WeaponPtr _defaultPrimary;
    WeaponPtr _defaultSecondary;
    WeaponPtr _defaultMelee;
};
