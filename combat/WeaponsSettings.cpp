/*
 * Answers weapon and skin lookups from two lists filled by LoadWeaponFiles, and makes the menus'
 * preview camera when it is first asked for. Weapon lookups scan AllWeaponData each time, while
 * skin lookups go through _weaponSkins, a table built from AllSkinData at the first skin lookup.
 * An empty table is the sign that it still has to be built, so loading new files clears it and
 * nothing else may add entries to it. The default weapon is stored as a pointer found by id, so
 * the list must be loaded before it is set.
 */
#include "combat/WeaponsSettings.h"

#include <utility>

#include "combat/WeaponRosterLoader.h"
#include "combat/WeaponViewCamera.h"
#include "core/EventManager.h"
#include "core/events/EventBuyUpgradeComplete.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/Random.h"

// A linear scan that skips null entries. The id is compared as a full 32-bit number, so 256 does
// not wrap round and match weapon 0.
std::shared_ptr<WeaponData> WeaponsSettings::GetWeapon(int32_t weaponId) const {
    for (const std::shared_ptr<WeaponData>& weapon : AllWeaponData) {
        if (weapon && weapon->ID() == weaponId) return weapon;
    }
    return nullptr;
}

std::vector<std::shared_ptr<WeaponData>> WeaponsSettings::GetAllWeapons(WeaponTypes weaponType) const {
    std::vector<std::shared_ptr<WeaponData>> result;
    for (const std::shared_ptr<WeaponData>& weapon : AllWeaponData) {
        if (weapon && weapon->WeaponType() == weaponType) result.push_back(weapon);
    }
    return result;
}

std::vector<std::shared_ptr<WeaponData>> WeaponsSettings::GetAllWeapons(const std::vector<WeaponTypes>& weaponTypes) const {
    std::vector<std::shared_ptr<WeaponData>> result;
    for (WeaponTypes weaponType : weaponTypes) {
        std::vector<std::shared_ptr<WeaponData>> family = GetAllWeapons(weaponType);
        result.insert(result.end(), family.begin(), family.end());
    }
    return result;
}

std::shared_ptr<WeaponSkinData> WeaponsSettings::GetSkin(int32_t weaponId, int32_t skinId) {
    if (_weaponSkins.empty()) InitializeWeaponSkins();
    // Uses find rather than operator[], which would insert an empty entry for an unknown weapon
    // and so make the table look built.
    const auto weapon = _weaponSkins.find(weaponId);
    if (weapon != _weaponSkins.end()) {
        const auto skin = weapon->second.find(skinId);
        if (skin != weapon->second.end()) return skin->second;
    }
    engine::LogError("No skin " + std::to_string(skinId) + " of weapon " + std::to_string(weaponId));
    return nullptr;
}

std::shared_ptr<WeaponSkinData> WeaponsSettings::GetRandomSkin(int32_t weaponId) {
    if (_weaponSkins.empty()) InitializeWeaponSkins();
    // The draw is used directly as a skin index, so a weapon's indexes must run from 0 without
    // gaps: with 0, 1 and 3 the count is 3, a draw of 2 finds nothing and 3 is never drawn. An
    // unknown weapon has count 0, and GetSkin then logs and returns none whatever was drawn.
    const int32_t skinId = engine::Random::Current()->Range(0, GetWeaponSkinCount(weaponId));
    return GetSkin(weaponId, skinId);
}

int32_t WeaponsSettings::GetWeaponSkinCount(int32_t weaponId) {
    if (_weaponSkins.empty()) InitializeWeaponSkins();
    const auto weapon = _weaponSkins.find(weaponId);
    return weapon == _weaponSkins.end() ? 0 : static_cast<int32_t>(weapon->second.size());
}

void WeaponsSettings::InitializeWeaponSkins() {
    // While no usable skin is listed the table stays empty, so each lookup walks the list again.
    if (!_weaponSkins.empty()) return;
    for (const std::shared_ptr<WeaponSkinData>& skin : AllSkinData) {
        if (!skin || !skin->WeaponData()) {
            engine::LogError("A skin without its weapon is left out of the skin table");
            continue;
        }
        // The skin objects are shared with AllSkinData, so the default is seen there too. Both
        // defaults must be loaded before the first skin lookup; changing them later does not reach
        // skins already filled in.
        if (skin->HandMaterialBlueTeam().empty()) skin->SetHandMaterialBlueTeam(_defaultHandMaterialBlueTeam);
        if (skin->HandMaterialRedTeam().empty()) skin->SetHandMaterialRedTeam(_defaultHandMaterialRedTeam);
        std::map<int32_t, std::shared_ptr<WeaponSkinData>>& skins = _weaponSkins[skin->WeaponData()->ID()];
        // A repeated index would otherwise stop the build half way and leave a partial table
        // that is never rebuilt.
        if (!skins.emplace(skin->Index(), skin).second) {
            engine::LogError("Skin " + std::to_string(skin->Index()) + " of weapon " +
                             std::to_string(skin->WeaponData()->ID()) + " is listed twice; the first one is kept");
        }
    }
}

uint8_t WeaponsSettings::SelectedWeaponId() const {
    if (SelectedWeaponData) return SelectedWeaponData->ID();
    if (_defaultSelectedWeapon) return _defaultSelectedWeapon->ID();
    engine::LogError("There is neither a selected nor a default weapon");
    return 0;
}

void WeaponsSettings::_BuySelectedUpgrade() {
    EventManager::Send(EventBuyUpgradeComplete::Create(SelectedWeaponItemUpgrade.Get()));
}

void WeaponsSettings::LoadWeaponFiles(std::vector<std::string> files) {
    m_weaponFiles = std::move(files);
    AllWeaponData.clear();
    AllSkinData.clear();
    // Without this the lookups would keep answering with skins of the previous list, since a
    // filled table is not rebuilt.
    _weaponSkins.clear();
    WeaponRosterLoader loader(*engine::Assets::Current());
    loader.LoadRoster(m_weaponFiles, AllWeaponData, AllSkinData);
}

int32_t WeaponsSettings::DefaultSelectedWeaponId() const {
    // -1 lies outside the 0..255 id range, so it cannot be mistaken for a listed weapon.
    return _defaultSelectedWeapon ? _defaultSelectedWeapon->ID() : -1;
}

void WeaponsSettings::SetDefaultSelectedWeaponId(int32_t weaponId) {
    // Assigned before the check, so an unknown id also drops the previous default.
    _defaultSelectedWeapon = GetWeapon(weaponId);
    if (!_defaultSelectedWeapon) {
        engine::LogError("WeaponsSettings: _defaultSelectedWeapon " + std::to_string(weaponId) +
                         " is not a listed weapon");
    }
}

WeaponViewCamera* WeaponsSettings::ViewCamera() {
    InitViewCamera();
    return _viewCamera.Get();
}

// On failure _viewCamera stays unset, so the next request tries again and logs again.
void WeaponsSettings::InitViewCamera() {
    if (_viewCamera) return;
    engine::World& world = engine::World::Get();
    engine::GameObject* made = world.GetPrefabs().Has(_viewCameraTemplate) ? world.Instantiate(_viewCameraTemplate) : nullptr;
    WeaponViewCamera* camera = made ? made->GetComponentInChildren<WeaponViewCamera>(true) : nullptr;
    if (!camera) {
        engine::LogError("The weapon preview camera template \"" + _viewCameraTemplate + "\" makes no preview camera");
        // The template did build an object, only without the camera; destroying it keeps repeated
        // attempts from piling up objects.
        if (made) engine::Destroy(made);
        return;
    }
    _viewCamera = camera;
}

std::shared_ptr<media::RenderTexture> WeaponsSettings::GetRenderTextureOfWeapon(uint8_t weaponId) {
    // Asking for an image also creates the camera if there is none yet.
    WeaponViewCamera* camera = ViewCamera();
    return camera ? camera->GetRenderTextureOfWeapon(weaponId) : nullptr;
}
