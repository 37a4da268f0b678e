#pragma once
// The settings asset that lists every weapon definition and skin and answers the lookups the
// game makes, and holds the main menu's weapon, skin and upgrade selections.
//
// Authored as assets/settings/WeaponsSettings.json: "AllWeaponData" lists the weapon files under
// assets/weapons/ in listing order (each file a definition with its skins, read by
// WeaponRosterLoader); "_defaultSelectedWeapon" is a weapon id of that list.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "combat/WeaponData.h"
#include "combat/WeaponSkinData.h"
#include "core/GameEnums.h"
#include "core/JsonHelper.h"
#include "core/Settings.h"
#include "platform/engine/Object.h"

class WeaponViewCamera;
namespace media {
class RenderTexture;
}

namespace UIWindowHandler::Torvex2::MainMenu::Extra {
class SkinMenuItem;
class WeaponItem;
}  // namespace UIWindowHandler::Torvex2::MainMenu::Extra
namespace PlayerService::Store::UI {
class WeaponItemUpgrade;
}

class WeaponsSettings : public Settings<WeaponsSettings> {
public:
    static constexpr const char* kTypeName = "WeaponsSettings";

    // Where a third-person weapon model is shown.
    enum class TPWeaponViewTypes : int32_t {
        WeaponMenu = 0,
        SkinPanel = 1,
        Killcam = 2,
        ProfilePanel = 3,
    };

    // How a third-person weapon model is placed for one kind of view.
    struct TPWeaponViewData {
        TPWeaponViewTypes Type = TPWeaponViewTypes::WeaponMenu;
        glm::vec3 LocalPosition{0.0f};
        glm::quat LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 LocalScale{1.0f};
    };

    WeaponsSettings() = default;

    // Every definition; its order is the order of every listing.
    std::vector<std::shared_ptr<WeaponData>> AllWeaponData;
    // Every skin of every weapon.
    std::vector<std::shared_ptr<WeaponSkinData>> AllSkinData;

    glm::vec4 UpgradePanelPlusColor{0.0f, 1.0f, 0.0f, 1.0f};
    glm::vec4 UpgradePanelMinusColor{1.0f, 0.0f, 0.0f, 1.0f};
    // Prefab names of the menu list items.
    std::string WeaponItemTemplate;
    std::string SpecialScrollEmptyObject;
    std::string WeaponItemUpgradeTemplate;
    std::string SkinCategoryItemTemplate;
    std::string SkinMenuItemTemplate;

    // The menu selections; the screens set and read them for the whole run.
    std::shared_ptr<WeaponData> SelectedWeaponData;
    engine::Ref<UIWindowHandler::Torvex2::MainMenu::Extra::WeaponItem> SelectedWeaponItem;
    bool IsAllWeaponRendersReady = false;
    bool IsCurrentWeaponRenderReady = false;
    TPWeaponViewTypes CurrentWeaponViewType = TPWeaponViewTypes::WeaponMenu;
    engine::Ref<UIWindowHandler::Torvex2::MainMenu::Extra::SkinMenuItem> PreviewingSkin;
    engine::Ref<PlayerService::Store::UI::WeaponItemUpgrade> SelectedWeaponItemUpgrade;

    const std::shared_ptr<WeaponData>& DefaultSelectedWeapon() const { return _defaultSelectedWeapon; }

    // The first definition with that id; none for an unknown id (anything outside 0..255 included).
    std::shared_ptr<WeaponData> GetWeapon(int32_t weaponId) const;
    // Every definition of the family, in list order.
    std::vector<std::shared_ptr<WeaponData>> GetAllWeapons(WeaponTypes weaponType) const;
    // The single-family listing of each family in turn; a family named twice is listed twice.
    std::vector<std::shared_ptr<WeaponData>> GetAllWeapons(const std::vector<WeaponTypes>& weaponTypes) const;

    // The skin lookups build the skin table first when it is empty. An unknown weapon or skin id
    // is a logged error and none.
    std::shared_ptr<WeaponSkinData> GetSkin(int32_t weaponId, int32_t skinId);
    // A skin id drawn uniformly from 0 to the weapon's skin count minus 1.
    std::shared_ptr<WeaponSkinData> GetRandomSkin(int32_t weaponId);
    // 0 for an unknown weapon.
    int32_t GetWeaponSkinCount(int32_t weaponId);
    // Builds the skin table (weapon id, then skin index) once: skins without arm materials get
    // the default team materials, written into the skin itself. A second skin with the index of
    // an earlier one of the same weapon is a logged data error and left out.
    void InitializeWeaponSkins();

    // The menus' preview camera, made from its template on first use; none (logged) when the
    // template builds none.
    WeaponViewCamera* ViewCamera();
    void InitViewCamera();
    void SetViewCameraTemplate(std::string prefab) { _viewCameraTemplate = std::move(prefab); }
    // The preview camera's image of the weapon; none before it was rendered.
    std::shared_ptr<media::RenderTexture> GetRenderTextureOfWeapon(uint8_t weaponId);

    // ID of the selected weapon, else of the default one; 0 (logged) when there is neither.
    uint8_t SelectedWeaponId() const;

    // Announces the bought upgrade card with EventBuyUpgradeComplete.
    void _BuySelectedUpgrade();

    static auto JsonFields() {
        return JsonHelper::Fields(
            JsonHelper::Property("AllWeaponData", &WeaponsSettings::WeaponFiles, &WeaponsSettings::LoadWeaponFiles),
            JsonHelper::Field("_defaultHandMaterialBlueTeam", &WeaponsSettings::_defaultHandMaterialBlueTeam),
            JsonHelper::Field("_defaultHandMaterialRedTeam", &WeaponsSettings::_defaultHandMaterialRedTeam),
            JsonHelper::Property("_defaultSelectedWeapon", &WeaponsSettings::DefaultSelectedWeaponId,
                                 &WeaponsSettings::SetDefaultSelectedWeaponId),
            JsonHelper::Field("UpgradePanelPlusColor", &WeaponsSettings::UpgradePanelPlusColor),
            JsonHelper::Field("UpgradePanelMinusColor", &WeaponsSettings::UpgradePanelMinusColor),
            JsonHelper::Field("_viewCameraTemplate", &WeaponsSettings::_viewCameraTemplate),
            JsonHelper::Field("WeaponItemTemplate", &WeaponsSettings::WeaponItemTemplate),
            JsonHelper::Field("SpecialScrollEmptyObject", &WeaponsSettings::SpecialScrollEmptyObject),
            JsonHelper::Field("WeaponItemUpgradeTemplate", &WeaponsSettings::WeaponItemUpgradeTemplate),
            JsonHelper::Field("SkinCategoryItemTemplate", &WeaponsSettings::SkinCategoryItemTemplate),
            JsonHelper::Field("SkinMenuItemTemplate", &WeaponsSettings::SkinMenuItemTemplate));
    }

private:
    // The weapon files the list was read from, in order.
    std::vector<std::string> WeaponFiles() const { return m_weaponFiles; }
    // Reads the files into AllWeaponData and AllSkinData (a file that does not read is logged and
    // left out).
    void LoadWeaponFiles(std::vector<std::string> files);
    int32_t DefaultSelectedWeaponId() const;
    // An id that no listed weapon has is logged and leaves no default.
    void SetDefaultSelectedWeaponId(int32_t weaponId);

    std::string _defaultHandMaterialBlueTeam;
    std::string _defaultHandMaterialRedTeam;
    std::map<int32_t, std::map<int32_t, std::shared_ptr<WeaponSkinData>>> _weaponSkins;
    std::shared_ptr<WeaponData> _defaultSelectedWeapon;
    std::string _viewCameraTemplate;  // prefab of the menus' weapon preview camera
    engine::Ref<WeaponViewCamera> _viewCamera;
    std::vector<std::string> m_weaponFiles;
};
