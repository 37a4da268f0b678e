#pragma once
// One game mode of the mode window: its name, description and lock reason, and its lock level
// (the animator's "LockedType"); a click selects the mode through the catalogue, unless the mode
// is locked. The animator's "IsSelected" shows the selection.
#include <memory>

#include "match/GameModeSettings.h"
#include "menu/PopulatedObjectBase.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

class GameModeBase;

namespace UIWindowHandler::Torvex2::MainMenu::Extra {

class ModeButton : public PopulatedObjectBase<std::shared_ptr<GameModeBase>> {
public:
    engine::Ref<ui::Text> _name;
    engine::Ref<ui::Text> _lockReason;
    engine::Ref<ui::Text> _description;

    GameModeLockLevels LockLevel = GameModeLockLevels::Locked;

    void Init(std::shared_ptr<GameModeBase> details) override;
    // The catalogue's lock level of the mode; a mode coming soon is locked whatever is saved. A
    // first showing of a newly unlocked mode saves Unlocked, so it shows as new only once.
    void InitializeLockLevel();
    void ChangeIsSelected(bool isSelected);
    void OnClick() override;

private:
    void SetLockedType();
};

}  // namespace UIWindowHandler::Torvex2::MainMenu::Extra
