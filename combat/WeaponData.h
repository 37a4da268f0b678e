#pragma once
// The definition of one weapon: identity, family, slot, aiming, in-match price, crosshair and
// ragdoll tuning, its tuning assets and models. What a weapon does at an upgrade level is catalog
// data (CatalogWeaponData), tied to the definition by its id. Definitions are read from
// assets/weapons/ and shared, never copied; two are equal when their ids are.
#include <cstdint>
#include <memory>
#include <string>

#include "core/GameEnums.h"

class CameraShakeSettings;
class WeaponFireSettings;
class WeaponViewSettings;

class WeaponData {
public:
    WeaponData() = default;

    // The asset's name, shown with skin names in the catalog.
    const std::string& Name() const { return m_name; }
    uint8_t ID() const { return _id; }
    WeaponTypes WeaponType() const { return _weaponType; }
    SlotTypes SlotType() const { return _slotType; }
    AimTypes AimType() const { return _aimType; }
    bool ShowInWeaponsWindow() const { return _showInWeaponsWindow; }
    float AimFOV() const { return _aimFOV; }
    bool Unlimited() const { return _unlimitedAmmo; }
    // None when the weapon has no tuning of that kind (the readers use their own default).
    const std::shared_ptr<::WeaponViewSettings>& WeaponViewSettings() const { return _weaponViewSettings; }
    const std::shared_ptr<::WeaponFireSettings>& WeaponFireSettings() const { return _weaponFireSettings; }
    const std::shared_ptr<::CameraShakeSettings>& CameraShakeSettings() const { return _cameraShakeSettings; }
    int32_t Price() const { return _price; }
    const std::string& LoggerSprite() const { return _loggerSprite; }
    bool HasCrosshair() const { return _hasCrosshair; }
    float CrosshairMovementSizeMultiplier() const { return _crosshairMovementSizeMultiplier; }
    float CrosshairFireSize() const { return _crosshairFireSize; }
    bool AutoScope() const { return _autoScope; }
    bool OverrideFireAnimationTime() const { return _overrideFireAnimationTime; }
    bool OneInstanceRule() const { return _oneInstanceRule; }
    float RagdollForceMultiplier() const { return _ragdollForceMultiplier; }
    // Prefab names of the first- and third-person models.
    const std::string& FPSTemplate() const { return m_fpsTemplate; }
    const std::string& TPSTemplate() const { return m_tpsTemplate; }

    // Equal ids; no definition equals a missing one.
    virtual bool Equals(const WeaponData* other) const;
    virtual ~WeaponData() = default;

    friend bool operator==(const WeaponData& a, const WeaponData& b) { return a.Equals(&b); }

private:
    friend class WeaponRosterLoader;

    std::string m_name;
    uint8_t _id = 0;
    WeaponTypes _weaponType = WeaponTypes::Pistol;
    SlotTypes _slotType = SlotTypes::Primary;
    AimTypes _aimType = AimTypes::None;
    bool _showInWeaponsWindow = true;
    float _aimFOV = 0.0f;
    bool _unlimitedAmmo = false;
    std::shared_ptr<::WeaponViewSettings> _weaponViewSettings;
    std::shared_ptr<::WeaponFireSettings> _weaponFireSettings;
    std::shared_ptr<::CameraShakeSettings> _cameraShakeSettings;
    int32_t _price = 0;
    std::string _loggerSprite;
    bool _hasCrosshair = false;
    float _crosshairMovementSizeMultiplier = 0.0f;
    float _crosshairFireSize = 0.0f;
    bool _autoScope = false;
    bool _overrideFireAnimationTime = false;
    bool _oneInstanceRule = false;
    float _ragdollForceMultiplier = 0.5f;
    std::string m_fpsTemplate;
    std::string m_tpsTemplate;
};
