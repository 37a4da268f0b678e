#pragma once
// The profile window: one player's lifetime figures, two gauges (kill and win ratios), the most
// used weapons with their renders and a character holding the first that a drag turns. In the
// main menu it shows the local player, whose name can be edited there; in a match, a player
// picked on the results screen. What it shows comes from the profile settings.
//
// The profile may be another player's (outside input): its counts are summed in 64 bits and a
// weapon the catalog lacks gets an empty name, so any profile fills the window.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend/DisplayNameResultType.h"
#include "backend/ProfileData.h"
#include "menu/WindowBase.h"
#include "platform/engine/Object.h"

namespace engine {
class GameObject;
}
namespace media {
class RenderTexture;
}
namespace ui {
class Image;
class InputField;
class Text;
}  // namespace ui
class ProfileWeaponItem;
class RadialSlider;
class SoldierAnimator;
class TPWeaponViewManager;
class UIObjectRotater;

class PlayerProfileWindow : public WindowBase {
public:
    using Renders = std::vector<std::shared_ptr<media::RenderTexture>>;

    // The window made last; none once it is gone.
    static PlayerProfileWindow* Instance();
    // A percentage with at least two whole digits and one decimal: 5 gives "05.0%".
    static std::string Percent(double value);

    // Set by the template.
    engine::Ref<engine::GameObject> _playerProfilePanel;
    engine::Ref<engine::GameObject> _loadingPanel;
    engine::Ref<engine::GameObject> _weaponList;
    engine::Ref<RadialSlider> _killDeathRadial;
    engine::Ref<RadialSlider> _winLoseRadial;
    engine::Ref<UIObjectRotater> _uiObjectRotater;
    engine::Ref<ui::InputField> _nameInputField;
    engine::Ref<ui::Text> _killText;
    engine::Ref<ui::Text> _winText;
    engine::Ref<ui::Text> _playTimeText;
    engine::Ref<ui::Text> _matchesText;
    engine::Ref<ui::Text> _accuracyText;
    engine::Ref<ui::Text> _headshotPerText;
    engine::Ref<ui::Image> _editIcon;
    std::string _gignTemplate;  // prefab of the character made outside the main menu
    std::string _itemTemplate;  // prefab of a weapon row

    void OnWindowStateChanged(WindowStates targetWindowState) override;
    // Shows the loading panel; dirty data is fetched and rendered (the settings call
    // UpdateWindowValues when done), else the kept data is shown at once.
    void ReloadWindow();
    void UpdateWindowValues(const std::string& name, const ProfileData& profile, const std::vector<WeaponStat>& weapons,
                            const Renders& renders, bool editable);
    void UpdateWindow(bool editable);
    void ShowLoading();
    void Hide();
    // The rows, made on first use (ItemCount of them, hidden).
    const std::vector<engine::Ref<ProfileWeaponItem>>& Items();
    static void ShowItem(ProfileWeaponItem* row);
    static void HideItem(ProfileWeaponItem* row);
    void SetNameInputEditing(bool editable);
    void ChangePlayerName(const std::string& name);
    void SetNewNameResult(DisplayNameResultType result);

    bool IsLoading() const { return m_loading; }
    const std::string& Name() const { return m_name; }
    const ProfileData& Profile() const { return _profileData; }
    const std::vector<WeaponStat>& Weapons() const { return _weapons; }
    const Renders& WeaponRenders() const { return _renders; }
    bool IsNameEditable() const { return m_editable; }
    SoldierAnimator* Character() const;

protected:
    void Awake() override;
    void Start() override;

private:
    void SetName(const std::string& name);
    void SetLoading(bool loading);
    void InitGignAnimator();
    void InitWindow();
    void SetWeaponList();
    void RestoreName();

    ProfileData _profileData;
    bool m_hasProfile = false;
    std::vector<engine::Ref<ProfileWeaponItem>> _weaponItems;
    bool m_itemsMade = false;
    std::vector<WeaponStat> _weapons;
    Renders _renders;
    engine::Ref<SoldierAnimator> _gignAnimator;
    engine::Ref<TPWeaponViewManager> _gignManager;
    bool _inMainMenu = false;
    std::string m_name;
    bool m_editable = false;
    bool m_loading = true;
    std::set<int32_t> m_unknownWeaponsLogged;
};
