/*
 * Resolves each slot at the moment it is read: a fixed weapon, or a fresh draw from the slot's
 * families through WeaponsSettings.
 */
#include "match/DefaultInventory.h"

#include "combat/WeaponsSettings.h"
#include "platform/engine/Random.h"

std::shared_ptr<WeaponData> DefaultInventory::Primary() const {
    return _randomPrimary ? Draw(_primaryFamilies) : _primary;
}

std::shared_ptr<WeaponData> DefaultInventory::Secondary() const {
    return _randomSecondary ? Draw(_secondaryFamilies) : _secondary;
}

std::shared_ptr<WeaponData> DefaultInventory::FirstValidWeapon() const {
    if (Primary()) return Primary();
    if (Secondary()) return Secondary();
    return Melee();
}

std::shared_ptr<WeaponData> DefaultInventory::Draw(const std::vector<WeaponTypes>& families) {
    const std::vector<std::shared_ptr<WeaponData>> all = WeaponsSettings::Instance().GetAllWeapons(families);
    // An empty list must leave here, since the index below needs at least one weapon;
    // FirstValidWeapon takes the null as its cue to try the next slot.
    if (all.empty()) return nullptr;
    const int32_t index = engine::Random::Current()->Range(0, static_cast<int32_t>(all.size()));
    return all[static_cast<size_t>(index)];
}
