#pragma once
// The main menu's click target on the local player's name: a click picks the local player for
// the profile window, before the name's window button opens it.
#include "platform/engine/Script.h"

class LocalProfileClickListenerMainMenu : public engine::Script {
public:
    void OnClick();

protected:
    // Listens to the button on its own object, ahead of the button's action.
    void Awake() override;
};
