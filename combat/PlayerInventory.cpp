/*
 * Tracks what one player carries by means of two structures that must agree: CarriedWeapons maps a
 * slot to its instance, and CarriedSlots gives the slots an order that EquippedSlotIndex points
 * into. Purchases, resets and pickups all end in AddItemToCarriedWeapons, which fills both and
 * equips the slot. Weapon ids are resolved against the player's backend weapons, and the slot
 * comes from the weapon's definition, so an unowned id or a weapon without a definition is dropped
 * early. The index may go stale after a removal or a clear; EquippedSlot repairs it when read.
 */
#include "combat/PlayerInventory.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "backend/CatalogWeaponData.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerInventoryHelper.h"
#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "combat/LocalInventoryManager.h"
#include "combat/WeaponData.h"
#include "core/GameSettings.h"
#include "match/DefaultInventory.h"
#include "match/DroppedWeapon.h"
#include "match/InGameController.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/Log.h"

using PlayerService::Data::PlayerWeaponData;
using PlayerService::Helper::PlayerInventoryHelper;

namespace {

// Null when the weapon has no catalog entry or the entry has no definition; callers have to check.
const WeaponData* DefinitionOf(const PlayerWeaponData& weapon) {
    const auto& catalog = weapon.CatalogWeapon();
    return catalog ? catalog->WeaponData.get() : nullptr;
}

}  // namespace

PlayerInventory::PlayerInventory(std::shared_ptr<PlayerService::Data::PlayerBackendData> playerBackendData,
                                 int32_t playerID, bool isLocal)
    : _isLocal(isLocal), _playerID(playerID), _playerBackendData(std::move(playerBackendData)) {
    // A remote player's inventory starts empty here and gets its weapons later, through
    // InitializeInventory or BoughtWeapon with an instance id.
    if (!_isLocal) return;
    const GameModeBase* mode = InGameController::Instance()->CurrentGameMode();
    ResetInventory(mode ? mode->DefaultInventory().get() : nullptr);
}

void PlayerInventory::ResetInventory(const DefaultInventory* defaultInventory) {
    ClearInventory();
    if (!_isLocal) return;
    if (defaultInventory) InitializeDefaultWeapons(*defaultInventory);
    // Copies: buying replaces the defaults.
    const std::array<WeaponPtr, 3> defaults{_defaultMelee, _defaultSecondary, _defaultPrimary};
    // Every purchase equips its own slot, so the order matters: with all three defaults present
    // the slots become Melee, Secondary, Primary and the primary ends up equipped.
    for (const WeaponPtr& weapon : defaults) {
        if (weapon) BoughtWeapon(weapon->WeaponId(), -1);
    }
}

void PlayerInventory::InitializeDefaultWeapons(const DefaultInventory& defaultInventory) {
    const auto takeDefault = [this](WeaponPtr& slotDefault, const std::shared_ptr<WeaponData>& definition) {
        // A default already remembered wins over the mode's, so a weapon bought earlier comes back
        // after a reset. A mode weapon the player does not own leaves the default empty.
        if (definition && !slotDefault) slotDefault = OwnedWeapon(definition->ID());
    };
    takeDefault(_defaultMelee, defaultInventory.Melee());
    takeDefault(_defaultSecondary, defaultInventory.Secondary());
    takeDefault(_defaultPrimary, defaultInventory.Primary());
}

// Unlike ResetInventory, this ignores the remembered defaults; the purchases below then overwrite
// them through SetDefaultWeapon.
void PlayerInventory::ResetToDefault(const DefaultInventory* defaultInventory) {
    ClearInventory();
    if (!_isLocal || !defaultInventory) return;
    for (const std::shared_ptr<WeaponData>& definition :
         {defaultInventory->Melee(), defaultInventory->Secondary(), defaultInventory->Primary()}) {
        if (definition) BoughtWeapon(definition->ID(), -1);
    }
}

void PlayerInventory::ClearInventory() {
    CarriedWeapons.clear();
    CarriedSlots.clear();
}

void PlayerInventory::BoughtWeapon(uint8_t weaponId, int32_t instanceId) {
    // The owned weapon is a template: the carried one is made from it below, as a new instance or
    // a copy, so match state such as ammo is kept per instance.
    const WeaponPtr owned = OwnedWeapon(weaponId);
    if (!owned) return;
    const std::optional<SlotTypes> slot = SlotOf(*owned);
    if (!slot) return;
    SetDefaultWeapon(weaponId);
    if (instanceId == -1) {
        AddItemToCarriedWeapons(PlayerInventoryHelper::CreateInstance(owned));
        const WeaponPtr inSlot = WeaponIn(*slot);
        // Read back from the slot after adding, because the room needs the id of the instance now
        // carried; 0 stands for an empty slot.
        GameNetworkManager::Instance().BoughtWeapon(weaponId, inSlot ? inSlot->InstanceId() : 0);
        if (_isLocal && *slot == SlotTypes::Special) {
            LocalInventoryManager::Instance()->SwitchWeaponTo(SlotTypes::Special);
        }
    } else {
        // The id is narrowed to 16 bits, so callers must pass one of at most 32767 for it to
        // survive unchanged.
        AddItemToCarriedWeapons(PlayerInventoryHelper::CreateCopy(owned, static_cast<int16_t>(instanceId)));
    }
    // Ammo is set up on the carried instance, for both kinds of purchase, and after it has been
    // put into its slot.
    if (const WeaponPtr inSlot = WeaponIn(*slot)) inSlot->InitializeAmmoData();
}

void PlayerInventory::SetDefaultWeapon(uint8_t weaponId) {
    const WeaponPtr owned = OwnedWeapon(weaponId);
    if (!owned) return;
    const std::optional<SlotTypes> slot = SlotOf(*owned);
    if (!slot) return;
    switch (*slot) {
        case SlotTypes::Primary: _defaultPrimary = owned; break;
        case SlotTypes::Secondary: _defaultSecondary = owned; break;
        case SlotTypes::Melee: _defaultMelee = owned; break;
        // The special slot has no default, so a reset does not buy its weapon again.
        case SlotTypes::Special: break;
    }
}

void PlayerInventory::AddItemToCarriedWeapons(const WeaponPtr& weapon) {
    if (!weapon) {
        engine::LogError("Cannot carry a missing weapon.");
        return;
    }
    const std::optional<SlotTypes> slot = SlotOf(*weapon);
    if (!slot) return;
    // A weapon already in the slot is replaced, while the slot keeps its place in CarriedSlots.
    CarriedWeapons[*slot] = weapon;
    if (std::find(CarriedSlots.begin(), CarriedSlots.end(), *slot) == CarriedSlots.end()) {
        CarriedSlots.push_back(*slot);
        if (*slot == SlotTypes::Special) {
            // Adding the special slot reorders the whole list by descending slot number; other
            // slots are just appended in the order they arrive.
            std::sort(CarriedSlots.begin(), CarriedSlots.end(), [](SlotTypes a, SlotTypes b) {
                return static_cast<int32_t>(a) > static_cast<int32_t>(b);
            });
        }
    }
    // Has to follow the sort, since it stores a position in the list and not the slot itself.
    SetEquippedSlot(*slot);
}

void PlayerInventory::WeaponSwitched(uint8_t weaponId) {
    const WeaponPtr owned = OwnedWeapon(weaponId);
    if (!owned) return;
    // If the owned weapon's slot is not carried, the index becomes -1, which EquippedSlot later
    // turns into 0, the first carried slot.
    if (const std::optional<SlotTypes> slot = SlotOf(*owned)) SetEquippedSlot(*slot);
}

void PlayerInventory::WeaponPickedUp(const DroppedWeapon& droppedWeapon) {
    // The drop's own instance is carried on, not a copy, and its ammo is not initialised again as
    // it is for a purchase.
    const WeaponPtr& weapon = droppedWeapon.PlayerWeaponData;
    if (!weapon) {
        engine::LogError("Picked up a dropped weapon without an instance.");
        return;
    }
    if (weapon->WeaponId() == kBombWeaponId) {
        if (PlayerNetwork* avatar = GameNetworkManager::Instance().FindPlayerByActorID(_playerID)) {
            avatar->ChangeBombActivation(true);
        }
        // Set even when no avatar is found for the player, so the bomb's owner is known regardless
        // of the avatar.
        GameSettings::SetC4_Owner(_playerID);
    }
    weapon->SetWielderId(static_cast<int16_t>(_playerID));
    AddItemToCarriedWeapons(weapon);
    // AddItemToCarriedWeapons has already equipped the slot. This call looks the id up among the
    // owned weapons and changes nothing for a weapon the player does not own.
    WeaponSwitched(weapon->WeaponId());
}

void PlayerInventory::RemoveSlotAndItem(SlotTypes slot) {
    if (!CarriedWeapons.contains(slot)) return;
    // The index is left alone and corrected on the next EquippedSlot call. With Melee, Secondary,
    // Primary and index 2, removing Primary leaves two slots, so the index is clamped to 1 and
    // Secondary is equipped.
    CarriedSlots.erase(std::remove(CarriedSlots.begin(), CarriedSlots.end(), slot), CarriedSlots.end());
    CarriedWeapons.erase(slot);
}

void PlayerInventory::InitializeInventory(const WeaponMap& weapons) {
    if (_isLocal) return;
    CarriedWeapons = weapons;
    _initialized = true;
}

void PlayerInventory::EndReload() {
    const WeaponPtr weapon = EquippedWeapon();
    if (!weapon || !weapon->AmmoData()) {
        engine::LogError("End reload equipped weapon is null.");
        return;
    }
    const WeaponData* definition = DefinitionOf(*weapon);
    // A weapon without a definition counts as no shotgun and gets the full reload.
    const bool shotgun = definition && definition->WeaponType() == WeaponTypes::Shotgun;
    weapon->AmmoData()->Reload(shotgun ? ReloadTypes::One : ReloadTypes::Full, _isLocal);
}

SlotTypes PlayerInventory::EquippedSlot() {
    const auto count = static_cast<int32_t>(CarriedSlots.size());
    // The upper bound is checked first because an empty list gives -1 here, which the next line
    // lifts to 0. The Melee slot pushed after that makes index 0 valid.
    if (EquippedSlotIndex >= count) EquippedSlotIndex = count - 1;
    if (EquippedSlotIndex < 0) EquippedSlotIndex = 0;
    if (CarriedSlots.empty()) CarriedSlots.push_back(SlotTypes::Melee);
    return CarriedSlots[static_cast<size_t>(EquippedSlotIndex)];
}

void PlayerInventory::SetEquippedSlot(SlotTypes slot) {
    const auto it = std::find(CarriedSlots.begin(), CarriedSlots.end(), slot);
    EquippedSlotIndex = it == CarriedSlots.end() ? -1 : static_cast<int32_t>(it - CarriedSlots.begin());
}

// Null when the slot has no instance, as with the Melee slot that EquippedSlot adds to an empty
// list.
PlayerInventory::WeaponPtr PlayerInventory::EquippedWeapon() { return WeaponIn(EquippedSlot()); }

PlayerInventory::WeaponPtr PlayerInventory::GetFirstWeaponToBeDropped(bool overrideSlot, SlotTypes slot) const {
    // An explicit slot has no fallback: if it is empty, nothing is dropped. Melee and Special can
    // be returned only this way.
    if (overrideSlot) return WeaponIn(slot);
    if (WeaponPtr primary = WeaponIn(SlotTypes::Primary)) return primary;
    return WeaponIn(SlotTypes::Secondary);
}

PlayerInventory::WeaponPtr PlayerInventory::GetFirstWeaponAvailable() const {
    // The order is the preference: a gun before melee, and the special slot last.
    for (const SlotTypes slot : {SlotTypes::Primary, SlotTypes::Secondary, SlotTypes::Melee, SlotTypes::Special}) {
        if (WeaponPtr weapon = WeaponIn(slot)) return weapon;
    }
    return nullptr;
}

PlayerInventory::WeaponPtr PlayerInventory::OwnedWeapon(uint8_t weaponId) const {
    if (!_playerBackendData) return nullptr;
    const auto& owned = _playerBackendData->Weapons();
    const auto it = owned.find(weaponId);
    return it == owned.end() ? nullptr : it->second;
}

PlayerInventory::WeaponPtr PlayerInventory::WeaponIn(SlotTypes slot) const {
    const auto it = CarriedWeapons.find(slot);
    return it == CarriedWeapons.end() ? nullptr : it->second;
}

std::optional<SlotTypes> PlayerInventory::SlotOf(const PlayerWeaponData& weapon) {
    if (const WeaponData* definition = DefinitionOf(weapon)) return definition->SlotType();
    engine::LogError("Weapon " + std::to_string(weapon.WeaponId()) + " has no definition.");
    return std::nullopt;
}
