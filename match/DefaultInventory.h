#pragma once
// A game mode's default loadout: one weapon definition per ordinary slot, or, for a slot set to
// randomise, a family list to draw from on every read.
#include <memory>
#include <vector>

#include "combat/WeaponData.h"
#include "core/GameEnums.h"

class DefaultInventory {
public:
    std::shared_ptr<WeaponData> Melee() const { return _melee; }
    // A randomised slot draws uniformly from WeaponsSettings.GetAllWeapons(its families) on
    // every read, so two reads may differ; none when the families hold no weapon.
    std::shared_ptr<WeaponData> Primary() const;
    std::shared_ptr<WeaponData> Secondary() const;
    // The primary when a read of it gives one (then read again: a new draw when randomised), else
    // the secondary likewise, else the melee weapon.
    std::shared_ptr<WeaponData> FirstValidWeapon() const;

    std::shared_ptr<WeaponData> _melee;
    std::shared_ptr<WeaponData> _primary;
    std::shared_ptr<WeaponData> _secondary;
    bool _randomPrimary = false;
    bool _randomSecondary = false;
    std::vector<WeaponTypes> _primaryFamilies;
    std::vector<WeaponTypes> _secondaryFamilies;

private:
    static std::shared_ptr<WeaponData> Draw(const std::vector<WeaponTypes>& families);
};
