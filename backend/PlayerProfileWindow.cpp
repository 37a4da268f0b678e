/*
 * Fills the profile window from data handed over by PlayerProfileSettings and sends an edited name
 * to the backend. Opening the window runs ReloadWindow, which either requests fresh data and stops
 * or copies the kept data; UpdateWindowValues is the other way into the same UpdateWindow.
 * UpdateWindow looks for the character before InitWindow writes the figures, because the weapon
 * list filled there also arms that character. Awake has to run first, since it decides whether the
 * scene counts as the main menu. The name callbacks hold an engine::Ref and test it before
 * touching the window.
 */
#include "backend/PlayerProfileWindow.h"

#include <cmath>
#include <cstdio>

#include "backend/BackendDataManager.h"
#include "backend/BackendLocalLayer.h"
#include "backend/CatalogWeaponData.h"
#include "backend/PlayerProfileSettings.h"
#include "backend/ProfileWeaponItem.h"
#include "combat/SoldierAnimator.h"
#include "combat/TPWeaponViewManager.h"
#include "combat/WeaponData.h"
#include "combat/WeaponsSettings.h"
#include "core/ScriptLocalization.h"
#include "core/Utility.h"
#include "menu/InfoBoxPopup.h"
#include "menu/InputFieldContentSizeFitter.h"
#include "menu/MainMenuCanvasView.h"
#include "menu/RadialSlider.h"
#include "menu/UIObjectRotater.h"
#include "menu/WindowController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldLocal.h"
#include "platform/ui/Culture.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace {

// Awake compares the active scene index with this; the result decides where the character comes
// from and whether Start clears the last id.
constexpr int32_t kMainMenuSceneIndex = 2;
// The name the main menu's top bar shows, under its top bar.
constexpr const char* kTopBarName = "LocalName";

struct ProfileWindowState {
    engine::Ref<PlayerProfileWindow> Instance;
};

// A label that is not set is skipped, so one missing label does not keep the other figures from
// being written.
void SetText(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (ui::Text* t = text.Get()) t->SetText(value);
}

}  // namespace

PlayerProfileWindow* PlayerProfileWindow::Instance() { return engine::WorldLocal<ProfileWindowState>::Get().Instance.Get(); }

std::string PlayerProfileWindow::Percent(double value) {
    // NaN and infinity become 0 and print as "00.0%". The width of 4 in the format below includes
    // the point and the decimal: 7.5 is padded to "07.5%", while 100 simply widens to "100.0%".
    if (!std::isfinite(value)) value = 0.0;
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%04.1f%%", value);
    return buffer;
}

void PlayerProfileWindow::Awake() {
    WindowBase::Awake();
    engine::WorldLocal<ProfileWindowState>::Get().Instance = this;
    // Settled here because Start and InitGignAnimator both branch on it. The window then begins
    // read-only and marked as loading until an update fills it.
    _inMainMenu = GetGameObject()->GetWorld().Scenes().ActiveSceneIndex() == kMainMenuSceneIndex;
    if (ui::InputField* field = _nameInputField.Get()) {
        if (auto* fitter = field->GetGameObject()->GetComponent<InputFieldContentSizeFitter>()) fitter->Init();
    }
    SetNameInputEditing(false);
    SetLoading(true);
}

void PlayerProfileWindow::Start() {
    // In a match the first opening loads whoever is picked.
    if (!_inMainMenu) Settings<PlayerProfileSettings>::Instance().RemoveLastId();
}

void PlayerProfileWindow::OnWindowStateChanged(WindowStates targetWindowState) {
    // The Ref is tested after the base call, so a window destroyed during that call is not
    // reloaded.
    const engine::Ref<PlayerProfileWindow> alive(this);
    WindowBase::OnWindowStateChanged(targetWindowState);
    if (alive && targetWindowState == WindowStates::Opened) ReloadWindow();
}

SoldierAnimator* PlayerProfileWindow::Character() const { return _gignAnimator.Get(); }

void PlayerProfileWindow::SetName(const std::string& name) {
    m_name = name;
    if (ui::InputField* field = _nameInputField.Get()) field->SetText(name);
}

void PlayerProfileWindow::SetLoading(bool loading) {
    // The flag is kept even when there is no panel, so IsLoading does not depend on the template
    // having one.
    m_loading = loading;
    if (engine::GameObject* panel = _loadingPanel.Get()) panel->SetActive(loading);
}

void PlayerProfileWindow::ReloadWindow() {
    SetLoading(true);
    // The old name is blanked and editing switched off before any request, so the previous
    // player's name is neither shown nor editable while data is pending.
    SetName("");
    SetNameInputEditing(false);
    PlayerProfileSettings& settings = Settings<PlayerProfileSettings>::Instance();
    // This branch leaves the loading state on; it ends when UpdateWindowValues is called with the
    // result.
    if (settings.IsDataDirty) {
        settings.RequestProfile();
        return;
    }
    std::string name;
    bool editable = false;
    // The members are filled in place as output arguments. The name goes through a local because
    // SetName must also write it into the input field.
    settings.GetProfileDatas(name, _profileData, _weapons, _renders, editable);
    m_hasProfile = true;
    SetName(name);
    UpdateWindow(editable);
}

void PlayerProfileWindow::UpdateWindowValues(const std::string& name, const ProfileData& profile,
                                             const std::vector<WeaponStat>& weapons, const Renders& renders,
                                             bool editable) {
    SetLoading(true);
    SetName(name);
    _profileData = profile;
    _weapons = weapons;
    _renders = renders;
    // Must be set before UpdateWindow, because InitWindow returns at once without a profile.
    m_hasProfile = true;
    UpdateWindow(editable);
}

void PlayerProfileWindow::UpdateWindow(bool editable) {
    // The character comes first: InitWindow ends up in SetWeaponList, which can hand over the
    // weapon only if the animator and its view manager are already known.
    InitGignAnimator();
    InitWindow();
    SetNameInputEditing(editable);
    SetLoading(false);
}

void PlayerProfileWindow::ShowLoading() {
    if (engine::GameObject* panel = _playerProfilePanel.Get()) panel->SetActive(true);
    SetLoading(true);
}

void PlayerProfileWindow::Hide() {
    if (engine::GameObject* panel = _playerProfilePanel.Get()) panel->SetActive(false);
}

void PlayerProfileWindow::InitGignAnimator() {
    // A character found earlier is kept, so later updates neither search nor instantiate again. If
    // none was found, the next update tries once more.
    if (_gignAnimator) return;
    engine::World& world = GetGameObject()->GetWorld();
    if (_inMainMenu) {
        _gignAnimator = world.FindObjectOfType<SoldierAnimator>();
    } else if (!_gignTemplate.empty()) {
        if (engine::GameObject* made = world.Instantiate(_gignTemplate)) _gignAnimator = made->GetComponentInChildren<SoldierAnimator>(true);
    }
    SoldierAnimator* animator = _gignAnimator.Get();
    if (!animator) return;
    // The view manager is looked for below the animator's own object. Without one the weapon rows
    // are still filled, but the character's weapon stays as it is.
    _gignManager = animator->GetGameObject()->GetComponentInChildren<TPWeaponViewManager>(true);
    if (UIObjectRotater* rotater = _uiObjectRotater.Get()) rotater->TargetTransform = animator->GetTransform();
}

void PlayerProfileWindow::InitWindow() {
    if (!m_hasProfile) return;
    const ProfileData& p = _profileData;
    // Another player's counts: 64-bit sums cannot overflow.
    const int64_t k = p.StatisticsKill;
    const int64_t d = p.StatisticsDeath;
    const int64_t w = p.Win;
    const int64_t l = p.Lose;
    // The share is taken of p.Kill, not of the StatisticsKill count shown in the kill label. 12
    // headshots in 48 kills give 25.0%, and no kills give 0 instead of a division by zero.
    const double headshotShare = p.Kill > 0 ? static_cast<double>(p.Headshot) / p.Kill * 100.0 : 0.0;
    const double winRatio = w + l > 0 ? static_cast<double>(w) / static_cast<double>(w + l) : 0.0;

    SetText(_killText, std::to_string(k));
    SetText(_winText, std::to_string(w));
    SetText(_playTimeText, Utility::GetHHMMSSTimeFormatFromHour(p.TimePlayed));
    SetText(_matchesText, std::to_string(p.Match));
    SetText(_accuracyText, Percent(static_cast<double>(p.ShotAccuracy) * 100.0));
    SetText(_headshotPerText, Percent(headshotShare));

    if (RadialSlider* gauge = _killDeathRadial.Get()) {
        // The gauge shows kills as a part of kills plus deaths, which stays between 0 and 1 for
        // non-negative counts, while its text shows kills per death. 30 kills and 10 deaths set
        // the gauge to 0.75 and the text to a ratio of 3. Without deaths the ratio is the kill
        // count itself.
        gauge->SetValue(k + d > 0 ? static_cast<float>(static_cast<double>(k) / static_cast<double>(k + d)) : 0.0f);
        const double ratio = d == 0 ? static_cast<double>(k) : static_cast<double>(k) / static_cast<double>(d);
        SetText(gauge->TargetText, ui::Culture::FormatNumber(ratio, 2));
    }
    if (RadialSlider* gauge = _winLoseRadial.Get()) {
        gauge->SetValue(static_cast<float>(winRatio));
        // The cast cuts the fraction off: 2 wins and 1 loss make 0.666..., shown as "66%". With no
        // wins or losses the text is "0%".
        SetText(gauge->TargetText, std::to_string(static_cast<int64_t>(winRatio * 100.0)) + "%");
    }
    SetWeaponList();
    SetLoading(false);
}

const std::vector<engine::Ref<ProfileWeaponItem>>& PlayerProfileWindow::Items() {
    if (m_itemsMade) return _weaponItems;
    // Set before the loop, so a bad template is reported once and later calls return whatever rows
    // exist. A negative ItemCount is treated as 0.
    m_itemsMade = true;
    const int32_t count = std::max(Settings<PlayerProfileSettings>::Instance().ItemCount, 0);
    engine::World& world = GetGameObject()->GetWorld();
    engine::Transform* parent = _weaponList ? _weaponList->GetTransform() : GetTransform();
    for (int32_t i = 0; i < count && !_itemTemplate.empty(); ++i) {
        engine::GameObject* made = world.Instantiate(_itemTemplate, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent);
        ProfileWeaponItem* row = made ? made->GetComponent<ProfileWeaponItem>() : nullptr;
        // The same template would fail again for the next row, so the loop stops here and keeps
        // the rows already made.
        if (!row) {
            engine::LogError("PlayerProfileWindow: the row template \"" + _itemTemplate + "\" holds no weapon row");
            break;
        }
        HideItem(row);
        _weaponItems.emplace_back(row);
    }
    return _weaponItems;
}

// Switches the row's children, not the row object, whose own active state stays untouched.
// HideItem is the counterpart.
void PlayerProfileWindow::ShowItem(ProfileWeaponItem* row) {
    if (!row) return;
    engine::Transform* t = row->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i) t->GetChild(i)->GetGameObject()->SetActive(true);
}

void PlayerProfileWindow::HideItem(ProfileWeaponItem* row) {
    if (!row) return;
    engine::Transform* t = row->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i) t->GetChild(i)->GetGameObject()->SetActive(false);
}

// Pairs weapon i with render i and row i, then arms the character with weapon 0. Rows are reused
// between profiles, so each call also has to hide those it does not fill.
void PlayerProfileWindow::SetWeaponList() {
    const std::vector<engine::Ref<ProfileWeaponItem>>& rows = Items();
    static const std::map<uint8_t, std::shared_ptr<PlayerService::Data::CatalogWeaponData>> kNoCatalog;
    auto* gateway = PlayerService::Data::BackendDataManager::Instance();
    const auto& catalog = gateway ? gateway->WeaponCatalogItems() : kNoCatalog;
    // The shortest of the three lists sets the limit, so none is indexed past its end: 5 weapons,
    // 4 renders and 6 rows fill 4 rows and hide 2.
    const size_t shown = std::min({_renders.size(), _weapons.size(), rows.size()});
    for (size_t i = 0; i < shown; ++i) {
        const WeaponStat& weapon = _weapons[i];
        std::string name;
        // The range is checked before narrowing, because an id such as 261 would otherwise turn
        // into 5 and show another weapon's name.
        const auto it = weapon.weaponID >= 0 && weapon.weaponID <= 255 ? catalog.find(static_cast<uint8_t>(weapon.weaponID))
                                                                         : catalog.end();
        if (it != catalog.end() && it->second) {
            // The set makes each unknown id log once per window, and the cap of 64 keeps a stream
            // of odd ids from growing it without end. The row is still shown, with an empty name.
            name = it->second->DisplayName;
        } else if (m_unknownWeaponsLogged.size() < 64 && m_unknownWeaponsLogged.insert(weapon.weaponID).second) {
            engine::LogError("PlayerProfileWindow: weapon " + std::to_string(weapon.weaponID) + " is not in the catalog; its row has no name");
        }
        if (ProfileWeaponItem* row = rows[i].Get()) {
            row->Init(name, weapon.Level, weapon.Kill, weapon.Accuracy * 100.0f, _renders[i]);
            ShowItem(row);
        }
    }
    for (size_t i = shown; i < rows.size(); ++i) HideItem(rows[i].Get());

    SoldierAnimator* animator = _gignAnimator.Get();
    TPWeaponViewManager* manager = _gignManager.Get();
    if (!animator || !manager || _weapons.empty()) return;
    const WeaponStat& first = _weapons[0];
    const std::shared_ptr<WeaponData> data = Settings<WeaponsSettings>::Instance().GetWeapon(first.weaponID);
    if (!data) return;  // the view manager logs an unknown weapon itself
    // SetWeapon has to come before ChangeWeapon, whose second argument is read from the manager's
    // current weapon state.
    manager->SetWeapon(first.weaponID, first.skinID);
    animator->ChangeWeapon(data->SlotType(), manager->CurrentIKHolder());
}

void PlayerProfileWindow::SetNameInputEditing(bool editable) {
    m_editable = editable;
    ui::InputField* field = _nameInputField.Get();
    if (field) {
        // Old listeners go first, because this runs on every reload and update; otherwise one edit
        // would send several rename requests.
        field->RemoveAllEndEditListeners();
        field->SetReadOnly(!editable);
        field->SetInteractable(editable);
        if (editable) {
            const engine::Ref<PlayerProfileWindow> self(this);
            field->AddEndEditListener([self](const std::string& text) {
                if (self) self->ChangePlayerName(text);
            });
        }
    }
    if (ui::Image* icon = _editIcon.Get()) icon->GetGameObject()->SetActive(editable);
}

void PlayerProfileWindow::RestoreName() {
    SetName(PlayerService::Local::BackendLocalLayer::Instance()->DisplayName());
}

// Handles the end of an edit. An empty or unchanged name is not sent; the stored display name is
// put back instead.
void PlayerProfileWindow::ChangePlayerName(const std::string& name) {
    engine::Log("Change player name: " + name);
    const std::string& current = PlayerService::Local::BackendLocalLayer::Instance()->DisplayName();
    // The field's current text is what gets compared and sent; the argument stands in for it only
    // when there is no field.
    const std::string typed = _nameInputField ? _nameInputField->GetText() : name;
    if (name.empty() || typed == current) {
        RestoreName();
        return;
    }
    // The answer may arrive after the window is gone, so the callback holds a Ref and drops the
    // result in that case.
    const engine::Ref<PlayerProfileWindow> self(this);
    PlayerService::Data::BackendDataManager::Instance()->RequestUpdateLocalPlayerDisplayName(
        typed, [self](const DisplayNameResultType& result) {
            if (self) self->SetNewNameResult(result);
        });
}

// Success stores the name and returns early. Every other result leaves the switch and reaches
// RestoreName, which undoes the text the player typed; a value without a case does so without a
// message.
void PlayerProfileWindow::SetNewNameResult(DisplayNameResultType result) {
    using Messages = ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages;
    auto show = [](const std::string& text) {
        if (InfoBoxPopup* box = InfoBoxPopup::Instance()) {
            box->Show(Messages::TitleNameChange(), text);
        } else {
            engine::LogError("PlayerProfileWindow: no message box for \"" + text + "\"");
        }
    };
    switch (result) {
        case DisplayNameResultType::Success: {
            const std::string name = _nameInputField ? _nameInputField->GetText() : m_name;
            PlayerService::Local::BackendLocalLayer::Instance()->SetDisplayName(name);
            m_name = name;
            // The name is already stored by now, so a missing controller, view, top bar or label
            // merely skips the refresh of the menu's text.
            if (const auto* controller = UIWindowHandler::WindowController::TryInstance()) {
                if (const auto* view = controller->CanvasView(); view && view->_topBar) {
                    if (engine::Transform* label = view->_topBar->GetTransform()->Find(kTopBarName)) {
                        if (auto* text = label->GetGameObject()->GetComponent<ui::Text>()) text->SetText(name);
                    }
                }
            }
            return;
        }
        case DisplayNameResultType::StillProcessing: show(Messages::StillProcessing()); break;
        case DisplayNameResultType::UndefiniedError:
        case DisplayNameResultType::InvalidPartnerResponse: show(Messages::UndefinedError()); break;
        case DisplayNameResultType::UsernameNotAvailable:
        case DisplayNameResultType::NameNotAvailable: show(Messages::NameNotAvailable()); break;
        case DisplayNameResultType::ProfaneDisplayName: show(Messages::ProfaneDisplayName()); break;
    }
    RestoreName();
}
