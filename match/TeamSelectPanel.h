#pragma once
// The team panel of the match screen. Nobody picks a team by hand on entering: a moment after the
// panel is shown it presses a team button for the player. Free-for-all goes to Blue with the
// buttons hidden; a player who came through the pre-match lobby takes his team of the Elo split;
// anybody else takes Blue when the mode allows it, otherwise Red. The tutorial joins by itself.
//
// The panel counts as shown when the match screen's team-selection flag turns on; the scene binds
// its buttons to the match screen's pause-menu team actions (join Blue or Red, close the panel).
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

namespace engine {
class GameObject;
}
namespace ui {
class Button;
class Image;
}  // namespace ui

class TeamSelectPanel : public engine::Script {
public:
    // Seconds after the end of the frame before a press.
    static constexpr float kPressDelay = 0.1f;

    engine::Ref<ui::Button> _button_CT;
    engine::Ref<ui::Button> _button_T;
    engine::Ref<engine::GameObject> _disabledImage_CT;
    engine::Ref<engine::GameObject> _disabledImage_T;
    engine::Ref<ui::Image> _backGroundImage;

protected:
    void Update() override;

private:
    void OnShown();
    engine::Routine SelectTeam();
    engine::Routine ClickCTButton();
    engine::Routine ClickTButton();

    bool m_wasShown = false;
};
