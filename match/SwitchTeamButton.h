#pragma once
// The pause menu's switch-team button: the local player changes sides at most once every
// _teamSwithTimeLimit seconds. In free-for-all it is hidden; in the bomb mode a notice that teams
// are balanced automatically takes its place.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace engine {
class GameObject;
}
namespace ui {
class Button;
}
class EventPlayerJoinTeam;

class SwitchTeamButton : public engine::Script {
public:
    engine::Ref<ui::Button> _switchButton;
    engine::Ref<engine::GameObject> _autoTeamBalance;
    float _teamSwithTimeLimit = 30.0f;
    // Game time at the last switch.
    float _theLastSwitch = 0.0f;

    // Joins the other team: Red from Blue, Blue from anything else.
    void Switch();
    bool Registered() const { return _registered; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPlayerJoinTeam(EventPlayerJoinTeam& message);
    void ShowButton(bool shown);
    void ShowNotice(bool shown);

    bool _registered = false;
};
