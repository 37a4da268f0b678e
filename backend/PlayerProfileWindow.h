#pragma once
// The profile window, as far as the profile settings drive it: it asks them for the shown
// player's data and keeps what they hand back (name, profile, weapons most used first, their
// preview images, whether the name may be edited). Its panels, figures and weapon rows come with
// the window itself.
#include <memory>
#include <string>
#include <vector>

#include "backend/ProfileData.h"
#include "platform/engine/Script.h"

namespace media {
class RenderTexture;
}

class PlayerProfileWindow : public engine::Script {
public:
    using Renders = std::vector<std::shared_ptr<media::RenderTexture>>;

    // The window made last; none once it is gone.
    static PlayerProfileWindow* Instance();

    // Shows the loading panel; dirty data is fetched and rendered (the settings call
    // UpdateWindowValues when done), else the kept data is shown at once.
    void ReloadWindow();
    void UpdateWindowValues(const std::string& name, const ProfileData& profile, const std::vector<WeaponStat>& weapons,
                            const Renders& renders, bool editable);

    bool IsLoading() const { return m_loading; }
    const std::string& Name() const { return m_name; }
    const ProfileData& Profile() const { return _profileData; }
    const std::vector<WeaponStat>& Weapons() const { return _weapons; }
    const Renders& WeaponRenders() const { return _renders; }
    bool IsNameEditable() const { return m_editable; }

protected:
    void Awake() override;

private:
    ProfileData _profileData;
    std::vector<WeaponStat> _weapons;
    Renders _renders;
    std::string m_name;
    bool m_editable = false;
    bool m_loading = true;
};
