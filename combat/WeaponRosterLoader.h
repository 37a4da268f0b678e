#pragma once
// Reads the weapon roster under assets/weapons/: one file per weapon, holding the definition and
// its skins, with references (asset paths) to tuning files that several weapons may share.
//
//   { "ID": 1, "Name": "Vanguard AR", "WeaponType": "Rifle", "SlotType": "Primary", ...,
//     "WeaponFireSettings": "weapons/tuning/fire_rifle.json", ...,
//     "Skins": [ { "Index": 0, "DisplayName": "Factory", "IsDefault": true, "SkinCategory": "Common", ... } ] }
//
// Members are the documented property names; enumerations are written by name, vectors as
// arrays of numbers, curves as key arrays. "ID", "Name", "WeaponType" and "SlotType" are required,
// every other member takes the definition's default. A weapon needs a skin of index 0 (its
// default skin), and skin indices are unique within the weapon. Unknown members are errors.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "combat/CameraShakeSettings.h"
#include "combat/WeaponData.h"
#include "combat/WeaponFireSettings.h"
#include "combat/WeaponSkinData.h"
#include "combat/WeaponViewSettings.h"

namespace engine {
class Assets;
}

class WeaponRosterLoader {
public:
    struct LoadedWeapon {
        std::shared_ptr<WeaponData> Weapon;
        std::vector<std::shared_ptr<WeaponSkinData>> Skins;
    };

    explicit WeaponRosterLoader(const engine::Assets& assets);

    // Reads the files in order into the two lists. A file that does not read, or whose id an
    // earlier file already has, is logged and left out; the others still load.
    void LoadRoster(const std::vector<std::string>& weaponFiles, std::vector<std::shared_ptr<WeaponData>>& weapons,
                    std::vector<std::shared_ptr<WeaponSkinData>>& skins);

    // One weapon file. Throws engine::AssetError naming the file and member.
    LoadedWeapon LoadWeapon(const std::string& path);
    // One weapon from its JSON; file names it in errors. Tuning references are loaded (once per
    // path and loader, so weapons that name the same file share one asset).
    LoadedWeapon ReadWeapon(const nlohmann::json& json, const std::string& file);

    std::shared_ptr<WeaponFireSettings> LoadFireSettings(const std::string& path);
    std::shared_ptr<WeaponViewSettings> LoadViewSettings(const std::string& path);
    std::shared_ptr<CameraShakeSettings> LoadCameraShakeSettings(const std::string& path);

private:
    const engine::Assets& m_assets;
    std::map<std::string, std::shared_ptr<WeaponFireSettings>> m_fireSettings;
    std::map<std::string, std::shared_ptr<WeaponViewSettings>> m_viewSettings;
    std::map<std::string, std::shared_ptr<CameraShakeSettings>> m_cameraShakeSettings;
};
