#pragma once
// The in-match buy menu: a tab per weapon category, a row per weapon of the running mode on
// sale, each row coloured by whether the local money is enough. The room controller's object
// carries it; the match screen's buy button opens it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "core/GameEnums.h"
#include "hud/InGameWeaponPanel.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace engine {
class GameObject;
}
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
namespace PlayerService::Data {
class PlayerWeaponData;
}
class WeaponData;

struct WeaponTypeCategory {
    WeaponTypes WeaponType = WeaponTypes::Pistol;
    std::string CategoryImage;
};

// One row: a weapon, its price, the player's level and skin of it.
class WeaponBuyButton : public engine::Script {
public:
    using PlayerWeaponData = PlayerService::Data::PlayerWeaponData;

    // From the local player's instance of the weapon; false (and logged) when there is none.
    bool Init(uint8_t weaponId, bool isCostTextActive);
    void SetBuyability(bool affordable, const glm::vec4& color);
    const std::shared_ptr<::WeaponData>& WeaponData() const { return _weaponData; }
    const std::shared_ptr<PlayerWeaponData>& Instance() const { return m_instance; }
    bool Affordable() const { return m_affordable; }

    std::shared_ptr<::WeaponData> _weaponData;
    engine::Ref<ui::Text> _nameText;
    engine::Ref<ui::Text> _skinText;
    engine::Ref<ui::Text> _costText;
    engine::Ref<engine::GameObject> _freeText;
    engine::Ref<ui::Image> _image;
    engine::Ref<ui::Text> _levelText;
    engine::Ref<ui::Button> Button;

private:
    std::shared_ptr<PlayerWeaponData> m_instance;
    bool m_affordable = false;
};

// One tab: its button, its row panel and rows.
class WeaponTypeButton : public engine::Script {
public:
    static constexpr float kSelectedScale = 1.2f;

    void Init(const std::string& sprite, InGameWeaponPanel* panel, WeaponTypes type);
    void SetSelected(bool selected, const glm::vec4& color);
    void ActivatePanel();
    void DisablePanel();

    engine::Ref<ui::Button> Button;
    engine::Ref<ui::Image> Image;
    engine::Ref<InGameWeaponPanel> WeaponPanel;
    std::vector<engine::Ref<WeaponBuyButton>> WeaponBuyButtons;
    WeaponTypes MyType = WeaponTypes::Pistol;
};

class BuyMenu : public engine::Script {
public:
    using PlayerWeaponData = PlayerService::Data::PlayerWeaponData;

    // Builds the tabs and rows from the running mode's weapons on sale (ids, in order).
    void Init(const std::vector<int32_t>& weapons);
    void Click_OpenBuyMenu();
    void Close_BuyMenuButton();
    void ActivatePanel(WeaponTypes type);
    void OnWeaponTypeButtonClicked(WeaponTypes type) { ActivatePanel(type); }
    void UpdateWeaponButtons();
    void OnWeaponButtonClicked(const std::shared_ptr<PlayerWeaponData>& playerWeaponData);

    WeaponTypeButton* TypeButton(WeaponTypes type) const;
    WeaponTypeButton* SelectedTypeButton() const { return _currentlySelectedTypeButton.Get(); }

    std::string WeaponTypeButtonTemplate;
    std::string WeaponListPanelTemplate;
    std::string WeaponButtonTemplate;
    std::vector<WeaponTypeCategory> WeaponTypeList;
    glm::vec4 DefaultWeaponTypeColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 SelectedWeaponTypeColor{1.0f, 0.8f, 0.0f, 1.0f};
    glm::vec4 DefaultWeaponColor{0.6f, 0.2f, 0.2f, 1.0f};
    glm::vec4 SelectedWeaponColor{0.2f, 0.6f, 0.2f, 1.0f};
    engine::Ref<engine::GameObject> buyMenuPanel;
    engine::Ref<engine::GameObject> WeaponsPanel;
    engine::Ref<engine::GameObject> TypesPanel;
    engine::Ref<engine::GameObject> menuExitButton;

private:
    std::map<WeaponTypes, engine::Ref<WeaponTypeButton>> _weaponTypeButtons;
    engine::Ref<WeaponTypeButton> _currentlySelectedTypeButton;
    // Tabs and rows of an earlier Init, removed by the next one.
    std::vector<engine::Ref<engine::GameObject>> m_made;
};
