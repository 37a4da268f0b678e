/*
 * Holds the selected player and turns that player's statistics into what the profile window shows.
 * SetIdAndName selects, RequestProfile obtains the statistics, and StartRenderWeapons runs
 * RenderWeapons, which sorts the weapons, renders the previews over several waits and hands the
 * result to the window. IsDataDirty is set by a new selection and cleared once rendering has
 * finished. A bound window and the menu's own window take different paths at the end of the
 * routine.
 */
#include "backend/PlayerProfileSettings.h"

#include <algorithm>

#include "backend/BackendDataManager.h"
#include "backend/BackendLocalLayer.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerProfileManager.h"
#include "backend/PlayerProfileWindow.h"
#include "combat/WeaponViewCamera.h"
#include "combat/WeaponsSettings.h"
#include "menu/WindowController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace {

// No value for an id outside 0 to 255. Such a weapon stays in the list but gets no preview image.
std::optional<uint8_t> WeaponByte(int32_t weaponId) {
    if (weaponId < 0 || weaponId > 255) return std::nullopt;
    return static_cast<uint8_t>(weaponId);
}

// Clamps instead of wrapping: -1 becomes 0 and 300 becomes 255, where a plain cast would give 44.
uint8_t SkinByte(int32_t skinId) { return static_cast<uint8_t>(std::clamp(skinId, 0, 255)); }

}  // namespace

void PlayerProfileSettings::SetIdAndName(const std::string& id, const std::string& name, bool fake) {
    if (id.empty()) return;
    IsFakeProfile = fake;
    if (_backendId == id) {
        _playerName = name;
        return;
    }
    if (fake) {
        // Emptied first, so a bot without a record doesn't appear with the previous player's
        // statistics.
        _profileData = ProfileData{};
        std::shared_ptr<ProfileData> made;
        if (auto* gateway = PlayerService::Data::BackendDataManager::Instance()) {
            const auto it = gateway->BackendDataList().find(id);
            if (it != gateway->BackendDataList().end() && it->second) made = it->second->FakeProfileData();
        }
        if (made) {
            _profileData = *made;
        } else {
            engine::LogError("PlayerProfileSettings: bot " + id + " has no made-up profile; an empty one is shown");
        }
    }
    _backendId = id;
    _playerName = name;
    IsDataDirty = true;
}

// Passing none unbinds the earlier window, which also switches RenderWeapons to the path that
// restores the menu previews.
void PlayerProfileSettings::ReloadWindow(PlayerProfileWindow* window) {
    _playerProfileWindow = window;
    if (window) {
        window->ReloadWindow();
    } else if (IsProfileWindowOpen()) {
        PlayerProfileWindow::Instance()->ReloadWindow();
    }
}

void PlayerProfileSettings::RequestProfile() {
    if (IsFakeProfile) {
        StartRenderWeapons();
        return;
    }
    if (!_backendId) {
        engine::LogError("PlayerProfileSettings: no player selected; nothing to show");
        return;
    }
    PlayerProfileManager::RequestPlayerProfile(
        *_backendId,
        [](const std::string& result) {
            // Goes through the loaded settings rather than a captured this, so an answer that
            // arrives after they are unloaded is dropped.
            if (Settings<PlayerProfileSettings>::IsLoaded()) Settings<PlayerProfileSettings>::Instance().OnResultPlayerProfile(result);
        },
        [](const std::string& error) { engine::LogError("Profile read failed: " + error); });
}

void PlayerProfileSettings::OnResultPlayerProfile(const std::string& result) {
    _profileData = PlayerProfileManager::DeserializeProfileData(result);
    StartRenderWeapons();
}

bool PlayerProfileSettings::IsProfileWindowOpen() {
    const PlayerProfileWindow* window = PlayerProfileWindow::Instance();
    return window && window->GetGameObject()->ActiveInHierarchy();
}

void PlayerProfileSettings::StartRenderWeapons() {
    // The bound window renders its own; else the persistent window controller carries the
    // routine, so closing the window midway leaves the menu's previews restored.
    engine::Script* host = _playerProfileWindow.Get();
    if (!host) host = UIWindowHandler::WindowController::Instance();
    // Returning here leaves IsDataDirty set, since nothing was rendered.
    if (!host->GetGameObject()->ActiveInHierarchy()) {
        engine::LogError("PlayerProfileSettings: nothing to render the profile weapons on");
        return;
    }
    host->StartRoutine(RenderWeapons());
}

engine::Routine PlayerProfileSettings::RenderWeapons() {
    _weapons.clear();
    for (const auto& [id, stat] : _profileData.UsedWeapons) _weapons.push_back(stat);
    // The stable sort keeps weapons with equal kills in the order of UsedWeapons, so the same
    // profile gives the same previews each time.
    std::stable_sort(_weapons.begin(), _weapons.end(),
                     [](const WeaponStat& a, const WeaponStat& b) { return a.Kill > b.Kill; });
    // A negative ItemCount counts as 0, and fewer weapons than ItemCount lower the number: 3
    // wanted with 2 used gives 2.
    const size_t n = std::min(static_cast<size_t>(std::max(ItemCount, 0)), _weapons.size());
    // Index i here belongs to _weapons[i]. Slots start as null and stay so for a skipped weapon,
    // which keeps the two lists aligned.
    _renders.assign(n, nullptr);

    WeaponsSettings& weapons = Settings<WeaponsSettings>::Instance();
    for (size_t i = 0; i < n; ++i) {
        const std::optional<uint8_t> id = WeaponByte(_weapons[i].weaponID);
        // Fetched anew in each pass, because the camera may have changed during the wait of the
        // pass before.
        WeaponViewCamera* camera = weapons.ViewCamera();
        if (!id || !camera) continue;
        co_await camera->ProcessTargetWeapon(*id, WeaponsSettings::TPWeaponViewTypes::ProfilePanel,
                                             SkinByte(_weapons[i].skinID));
        _renders[i] = weapons.GetRenderTextureOfWeapon(*id);
    }

    if (PlayerProfileWindow* window = _playerProfileWindow.Get()) {
        window->UpdateWindowValues(_playerName, _profileData, _weapons, _renders, false);
        IsDataDirty = false;
        co_return;
    }
    // The menu's previews share the images: put them back in the menu view.
    for (size_t i = 0; i < n; ++i) {
        const std::optional<uint8_t> id = WeaponByte(_weapons[i].weaponID);
        WeaponViewCamera* camera = weapons.ViewCamera();
        if (!id || !camera) continue;
        co_await camera->ProcessTargetWeapon(*id, WeaponsSettings::TPWeaponViewTypes::WeaponMenu, 0);
    }
    // Checked only now, since the window may have been closed during the waits above. The results
    // stay in the members either way and GetProfileDatas can still deliver them.
    if (IsProfileWindowOpen()) {
        const auto* local = PlayerService::Local::BackendLocalLayer::TryInstance();
        const bool editable = local && _backendId == local->Id;
        PlayerProfileWindow::Instance()->UpdateWindowValues(_playerName, _profileData, _weapons, _renders, editable);
    }
    IsDataDirty = false;
}

void PlayerProfileSettings::GetProfileDatas(std::string& name, ProfileData& profile, std::vector<WeaponStat>& weapons,
                                            Renders& renders, bool& editable) const {
    name = _playerName;
    profile = _profileData;
    weapons = _weapons;
    renders = _renders;
    const auto* local = PlayerService::Local::BackendLocalLayer::TryInstance();
    // The same rule as at the end of RenderWeapons. With no player selected the empty optional
    // equals no id, so the name is not editable.
    editable = !_playerProfileWindow && local && _backendId == local->Id;
}

// SetIdAndName marks the data dirty for a new id; the earlier state is put back so that this
// selection alone doesn't ask for a reload.
void PlayerProfileSettings::ShowFakeProfile(const std::string& id, const std::string& name) {
    const bool dirty = IsDataDirty;
    SetIdAndName(id, name, true);
    IsDataDirty = dirty;
}

// Clearing the id makes the next SetIdAndName treat even the same player as new instead of only
// renaming. The old statistics and images stay until they are replaced.
void PlayerProfileSettings::RemoveLastId() {
    _backendId.reset();
    IsDataDirty = true;
}
