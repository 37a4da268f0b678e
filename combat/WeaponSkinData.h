#pragma once
// One skin of one weapon: its index within the weapon (the catalog's skin index), names,
// materials per view, team arm materials, preview image and rarity. Materials, images and the
// rarity presentation are asset names; an empty name is none.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "combat/LockedClickAction.h"
#include "combat/ViewType.h"
#include "core/GameEnums.h"

class WeaponData;
namespace media {
class Renderer;
}

class WeaponSkinData {
public:
    WeaponSkinData() = default;

    uint8_t Index() const { return _id; }
    void SetIndex(uint8_t value) { _id = value; }
    const std::string& DisplayName() const { return _displayName; }
    void SetDisplayName(std::string value) { _displayName = std::move(value); }
    bool IsDefault() const { return _isDefault; }
    const std::shared_ptr<::WeaponData>& WeaponData() const { return _weaponData; }
    void SetWeaponData(std::shared_ptr<::WeaponData> value) { _weaponData = std::move(value); }
    const std::string& FirstPersonMaterial() const { return _firstPersonMaterial; }
    void SetFirstPersonMaterial(std::string value) { _firstPersonMaterial = std::move(value); }
    const std::string& ThirdPersonMaterial() const { return _thirdPersonMaterial; }
    void SetThirdPersonMaterial(std::string value) { _thirdPersonMaterial = std::move(value); }
    const std::string& HandMaterialRedTeam() const { return _handMaterialRedTeam; }
    void SetHandMaterialRedTeam(std::string value) { _handMaterialRedTeam = std::move(value); }
    const std::string& HandMaterialBlueTeam() const { return _handMaterialBlueTeam; }
    void SetHandMaterialBlueTeam(std::string value) { _handMaterialBlueTeam = std::move(value); }
    const std::string& SkinSprite() const { return _image; }
    void SetSkinSprite(std::string value) { _image = std::move(value); }
    const std::string& UIMaterial() const { return _uiMaterial; }
    void SetUIMaterial(std::string value) { _uiMaterial = std::move(value); }
    ::SkinCategory SkinCategory() const { return _skinCategory; }
    void SetSkinCategory(::SkinCategory value) { _skinCategory = value; }
    const std::string& RaritySettings() const { return m_raritySettings; }
    void SetRaritySettings(std::string value) { m_raritySettings = std::move(value); }
    ::LockedClickAction LockedClickAction() const { return _lockedClickAction; }
    void SetLockedClickAction(::LockedClickAction value) { _lockedClickAction = value; }

    // The first shared material becomes the skin's material of the view; the others stay.
    void ApplySkinToRenderer(media::Renderer* renderer, ViewType viewType) const;
    // The same, then the arms take the Blue hand material for BlueTeam and the Red one otherwise.
    void ApplySkinToRenderer(media::Renderer* armsRenderer, media::Renderer* renderer, ViewType viewType,
                             PlayerTeam team) const;
    void ApplySkinToRenderer(const std::vector<media::Renderer*>& renderers, ViewType viewType) const;

private:
    friend class WeaponRosterLoader;

    uint8_t _id = 255;
    std::string _displayName;
    bool _isDefault = false;
    std::shared_ptr<::WeaponData> _weaponData;
    std::string _firstPersonMaterial;
    std::string _thirdPersonMaterial;
    std::string _handMaterialRedTeam;
    std::string _handMaterialBlueTeam;
    std::string _image;
    std::string _uiMaterial;
    ::SkinCategory _skinCategory = ::SkinCategory::Common;
    std::string m_raritySettings;
    ::LockedClickAction _lockedClickAction = ::LockedClickAction::Default;
};
