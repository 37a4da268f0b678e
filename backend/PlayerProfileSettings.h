#pragma once
// Whose profile the profile window shows, that player's statistics (read from the backend, or a
// bot's made-up profile from its record), the weapons by kills and the preview images of the
// first ItemCount of them. The asset lives for the whole run; the shown data is kept until
// another player is selected, so reopening the window for the same player asks nothing again.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/ProfileData.h"
#include "core/JsonHelper.h"
#include "core/Settings.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class PlayerProfileWindow;
namespace media {
class RenderTexture;
}

class PlayerProfileSettings : public Settings<PlayerProfileSettings> {
public:
    static constexpr const char* kTypeName = "PlayerProfileSettings";
    using Renders = std::vector<std::shared_ptr<media::RenderTexture>>;

    // How many weapons get preview images.
    int32_t ItemCount = 3;
    // The shown data must be fetched and rendered again.
    bool IsDataDirty = true;
    // The player shown is a bot; its profile comes from its record.
    bool IsFakeProfile = false;

    // Selects the player shown; an empty id does nothing, the same id again only renames.
    void SetIdAndName(const std::string& id, const std::string& name, bool fake);
    // Binds the window (or none) and has the bound, else the open, window reload.
    void ReloadWindow(PlayerProfileWindow* window);
    // A bot's profile is rendered at once; another player's is read from the backend first (an
    // error is logged and nothing is shown).
    void RequestProfile();
    void OnResultPlayerProfile(const std::string& result);
    // Orders the weapons, renders the first ItemCount of them and hands everything to the window.
    engine::Routine RenderWeapons();
    // The name is editable only with no window bound and the local player shown.
    void GetProfileDatas(std::string& name, ProfileData& profile, std::vector<WeaponStat>& weapons, Renders& renders,
                         bool& editable) const;
    void ShowFakeProfile(const std::string& id, const std::string& name);
    // Forgets the shown player, so the next opening loads again.
    void RemoveLastId();

    const std::optional<std::string>& BackendId() const { return _backendId; }
    const std::string& PlayerName() const { return _playerName; }
    const ProfileData& ShownProfile() const { return _profileData; }
    const std::vector<WeaponStat>& ShownWeapons() const { return _weapons; }
    const Renders& ShownRenders() const { return _renders; }

    static auto JsonFields() { return JsonHelper::Fields(JsonHelper::Field("ItemCount", &PlayerProfileSettings::ItemCount)); }

private:
    // Starts RenderWeapons on the bound window, else on the window controller.
    void StartRenderWeapons();
    static bool IsProfileWindowOpen();

    ProfileData _profileData;
    std::vector<WeaponStat> _weapons;
    Renders _renders;
    std::optional<std::string> _backendId;
    std::string _playerName;
    engine::Ref<PlayerProfileWindow> _playerProfileWindow;
};
