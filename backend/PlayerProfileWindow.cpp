#include "backend/PlayerProfileWindow.h"

#include "backend/PlayerProfileSettings.h"
#include "platform/engine/WorldLocal.h"

namespace {

struct WindowState {
    engine::Ref<PlayerProfileWindow> Instance;
};

}  // namespace

PlayerProfileWindow* PlayerProfileWindow::Instance() { return engine::WorldLocal<WindowState>::Get().Instance.Get(); }

void PlayerProfileWindow::Awake() { engine::WorldLocal<WindowState>::Get().Instance = this; }

void PlayerProfileWindow::ReloadWindow() {
    m_loading = true;
    m_name.clear();
    m_editable = false;
    PlayerProfileSettings& settings = Settings<PlayerProfileSettings>::Instance();
    if (settings.IsDataDirty) {
        settings.RequestProfile();
        return;
    }
    bool editable = false;
    settings.GetProfileDatas(m_name, _profileData, _weapons, _renders, editable);
    m_editable = editable;
    m_loading = false;
}

void PlayerProfileWindow::UpdateWindowValues(const std::string& name, const ProfileData& profile,
                                             const std::vector<WeaponStat>& weapons, const Renders& renders,
                                             bool editable) {
    m_name = name;
    _profileData = profile;
    _weapons = weapons;
    _renders = renders;
    m_editable = editable;
    m_loading = false;
}
