/*
 * Builds the buy menu from templates and keeps its colours in step with the local money. Init
 * makes a tab and a panel per category and fills the panel with rows, each tied to the local
 * player's instance of its weapon. Selecting a tab goes through ActivatePanel, which ends in
 * UpdateWeaponButtons, and that recolours the selected tab's rows only. A row click goes to
 * OnWeaponButtonClicked, which buys, recolours and closes the menu.
 */
#include "match/BuyMenu.h"

#include <glm/vec3.hpp>

#include "backend/BackendDataManager.h"
#include "backend/CatalogSkinData.h"
#include "backend/CatalogWeaponData.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "combat/WeaponData.h"
#include "combat/WeaponsSettings.h"
#include "match/InGameDollarManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/SoundManager.h"

using PlayerService::Data::BackendDataManager;
using PlayerService::Data::PlayerWeaponData;

namespace {

const glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
// glm::quat takes w first, so this is no rotation.
const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// The local player's own instance of the weapon; none when the record lacks it.
std::shared_ptr<PlayerWeaponData> LocalInstance(uint8_t weaponId) {
    BackendDataManager* backend = BackendDataManager::Instance();
    // Without a backend or a loaded record the lookup yields null, the same as for a weapon the
    // record does not list.
    const auto record = backend ? backend->LocalPlayerData() : nullptr;
    if (!record) return nullptr;
    const auto& weapons = record->Weapons();
    const auto found = weapons.find(weaponId);
    return found == weapons.end() ? nullptr : found->second;
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

// ---- a row

bool WeaponBuyButton::Init(uint8_t weaponId, bool isCostTextActive) {
    m_instance = LocalInstance(weaponId);
    const auto& catalog = m_instance ? m_instance->CatalogWeapon() : nullptr;
    if (!catalog || !catalog->WeaponData) {
        // Dropping the instance keeps the failed row inert: a click passes null, which
        // OnWeaponButtonClicked ignores, and a row that never got weapon data is skipped by
        // UpdateWeaponButtons.
        engine::LogError("BuyMenu: the local record has no catalogued instance of weapon " + std::to_string(weaponId) +
                         "; its row stays empty");
        m_instance = nullptr;
        return false;
    }
    _weaponData = catalog->WeaponData;
    if (_nameText) _nameText->SetText(catalog->DisplayName);
    // The price and the free label exclude each other: one flag shows the first and hides the
    // second.
    if (_costText) _costText->GetGameObject()->SetActive(isCostTextActive);
    SetActive(_freeText, !isCostTextActive);
    if (_skinText) {
        // A skin id of 0, or a skin the catalog lookup does not yield, leaves the text empty,
        // which also clears what an earlier Init wrote.
        const auto& skin = m_instance->CatalogSkin();
        // No rarity colours are authored yet: the text keeps its own colour.
        _skinText->SetText(m_instance->SkinId() != 0 && skin ? skin->DisplayName : std::string());
        _skinText->SetEnabled(true);
    }
    if (_levelText) _levelText->SetText(m_instance->LevelView());
    if (_costText) {
        _costText->SetText("$" + std::to_string(catalog->Price));
        _costText->SetEnabled(isCostTextActive);
    }
    if (_image) _image->SetSpriteName(_weaponData->LoggerSprite());
    if (Button) Button->SetInteractable(true);
    return true;
}

// The price text uses the fixed green or red, while the button's image takes the caller's colour.
// The button stays clickable either way; an unaffordable purchase is turned down by AttemptToBuy.
void WeaponBuyButton::SetBuyability(bool affordable, const glm::vec4& color) {
    m_affordable = affordable;
    if (_costText) _costText->SetColor(affordable ? kGreen : kRed);
    if (Button) {
        if (auto* image = Button->GetGameObject()->GetComponent<ui::Image>()) image->SetColor(color);
    }
}

// ---- a tab

void WeaponTypeButton::Init(const std::string& sprite, InGameWeaponPanel* panel, WeaponTypes type) {
    if (Image) Image->SetSpriteName(sprite);
    WeaponPanel = panel;
    MyType = type;
}

void WeaponTypeButton::SetSelected(bool selected, const glm::vec4& color) {
    // Sets an absolute scale, so selecting a tab twice leaves it at 1.2 and does not enlarge it
    // further.
    if (Image) Image->GetTransform()->SetLocalScale(glm::vec3(selected ? kSelectedScale : 1.0f));
    if (Button) {
        if (auto* image = Button->GetGameObject()->GetComponent<ui::Image>()) image->SetColor(color);
    }
}

void WeaponTypeButton::ActivatePanel() {
    if (WeaponPanel) WeaponPanel->GetGameObject()->SetActive(true);
}

void WeaponTypeButton::DisablePanel() {
    if (WeaponPanel) WeaponPanel->GetGameObject()->SetActive(false);
}

// ---- the menu

void BuyMenu::Init(const std::vector<int32_t>& weapons) {
    // A repeated Init starts from nothing: the earlier objects are destroyed, and the tab map and
    // the selection are cleared so that neither refers to them.
    for (const auto& made : m_made) {
        if (made) engine::Destroy(made.Get());
    }
    m_made.clear();
    _weaponTypeButtons.clear();
    _currentlySelectedTypeButton = nullptr;
    engine::World& world = GetGameObject()->GetWorld();
    const bool charges = InGameDollarManager::ModeCharges();
    // The click listeners can outlive the menu, so they capture this reference and test it before
    // use instead of capturing a bare this.
    const engine::Ref<BuyMenu> self(this);
    for (const WeaponTypeCategory& category : WeaponTypeList) {
        // A type listed twice gets one tab, from its first entry; a second would replace the first
        // in the map and leave its panel unreachable.
        if (_weaponTypeButtons.contains(category.WeaponType)) continue;
        engine::GameObject* tabObject =
            world.Instantiate(WeaponTypeButtonTemplate, glm::vec3(0.0f), kIdentity, TypesPanel ? TypesPanel->GetTransform() : nullptr);
        engine::GameObject* panelObject =
            world.Instantiate(WeaponListPanelTemplate, glm::vec3(0.0f), kIdentity, WeaponsPanel ? WeaponsPanel->GetTransform() : nullptr);
        auto* tab = tabObject ? tabObject->GetComponent<WeaponTypeButton>() : nullptr;
        auto* panel = panelObject ? panelObject->GetComponent<InGameWeaponPanel>() : nullptr;
        // These two objects are not in m_made yet, so they are destroyed on the spot; the next
        // Init would not find them.
        if (!tab || !panel || !panel->Content) {
            engine::LogError("BuyMenu: the tab or panel template is missing its parts; no menu is built");
            if (tabObject) engine::Destroy(tabObject);
            if (panelObject) engine::Destroy(panelObject);
            return;
        }
        m_made.emplace_back(tabObject);
        m_made.emplace_back(panelObject);
        tab->Init(category.CategoryImage, panel, category.WeaponType);
        // Panels start hidden, and ActivatePanel shows one at a time.
        panelObject->SetActive(false);
        const WeaponTypes type = category.WeaponType;
        if (tab->Button) tab->Button->AddClickListener([self, type] {
            if (self) self->ActivatePanel(type);
        });
        tab->SetSelected(false, DefaultWeaponTypeColor);
        for (int32_t id : weapons) {
            // Weapon ids are 8 bits wide. Without this test an id of 260 would be cast to 4 and
            // offer another weapon.
            if (id < 0 || id > 255) continue;
            const auto definition = Settings<WeaponsSettings>::IsLoaded()
                                        ? Settings<WeaponsSettings>::Instance().GetWeapon(static_cast<uint8_t>(id))
                                        : nullptr;
            // Each category walks the whole list and picks its own type, so the rows keep the
            // order of the given ids. Ids without a definition, or all of them while the settings
            // are not loaded, produce no row.
            if (!definition || definition->WeaponType() != type) continue;
            engine::GameObject* rowObject = world.Instantiate(WeaponButtonTemplate, glm::vec3(0.0f), kIdentity,
                                                              panel->Content.Get());
            auto* row = rowObject ? rowObject->GetComponent<WeaponBuyButton>() : nullptr;
            if (!row) {
                engine::LogError("BuyMenu: the row template \"" + WeaponButtonTemplate + "\" holds no row");
                if (rowObject) engine::Destroy(rowObject);
                continue;
            }
            // The result is not needed: a row that could not be filled still joins the tab, and
            // the later steps pass over it.
            row->Init(static_cast<uint8_t>(id), charges);
            tab->WeaponBuyButtons.emplace_back(row);
            const engine::Ref<WeaponBuyButton> rowRef(row);
            // The instance is the one the row was built from.
            if (row->Button) row->Button->AddClickListener([self, rowRef] {
                if (self && rowRef) self->OnWeaponButtonClicked(rowRef->Instance());
            });
        }
        _weaponTypeButtons[type] = tab;
    }
    // The first listed category is open from the start, which also gives its rows their first
    // colours.
    if (!WeaponTypeList.empty()) ActivatePanel(WeaponTypeList.front().WeaponType);
}

WeaponTypeButton* BuyMenu::TypeButton(WeaponTypes type) const {
    const auto found = _weaponTypeButtons.find(type);
    return found == _weaponTypeButtons.end() ? nullptr : found->second.Get();
}

// Colours are refreshed at every opening, since the money may have changed while the menu was
// closed.
void BuyMenu::Click_OpenBuyMenu() {
    SetActive(buyMenuPanel, true);
    UpdateWeaponButtons();
}

void BuyMenu::Close_BuyMenuButton() { SetActive(buyMenuPanel, false); }

void BuyMenu::ActivatePanel(WeaponTypes type) {
    // The old tab is switched off before the new one is switched on. When the same tab is chosen
    // again it ends up visible; the other order would hide it. A type without a tab leaves nothing
    // selected.
    if (WeaponTypeButton* selected = _currentlySelectedTypeButton.Get()) {
        selected->DisablePanel();
        selected->SetSelected(false, DefaultWeaponTypeColor);
    }
    WeaponTypeButton* tab = TypeButton(type);
    _currentlySelectedTypeButton = tab;
    if (tab) {
        tab->ActivatePanel();
        tab->SetSelected(true, SelectedWeaponTypeColor);
    }
    UpdateWeaponButtons();
}

void BuyMenu::UpdateWeaponButtons() {
    WeaponTypeButton* tab = _currentlySelectedTypeButton.Get();
    // With no tab selected there is nothing to colour. The rows of the other tabs keep old colours
    // until ActivatePanel selects them.
    if (!tab) return;
    InGameDollarManager* money = InGameDollarManager::Instance();
    for (const auto& row : tab->WeaponBuyButtons) {
        if (!row || !row->WeaponData()) continue;
        const bool affordable = money->CanBuy(*row->WeaponData());
        row->SetBuyability(affordable, affordable ? SelectedWeaponColor : DefaultWeaponColor);
    }
}

void BuyMenu::OnWeaponButtonClicked(const std::shared_ptr<PlayerWeaponData>& playerWeaponData) {
    if (!playerWeaponData) return;
    // The purchase is decided here and not by the row's colour. A refusal leaves the menu open and
    // silent; only a success recolours the rows, plays the sound and closes the panel.
    if (!InGameDollarManager::Instance()->AttemptToBuy(*playerWeaponData)) return;
    UpdateWeaponButtons();
    if (SoundManager* sound = SoundManager::TryInstance()) sound->PlayCashRegisterSound();
    Close_BuyMenuButton();
}
