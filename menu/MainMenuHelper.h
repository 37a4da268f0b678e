#pragma once
// The checks the main menu runs when it starts: who the crash reports come from, the no-internet
// overlay when there is no internet (and whenever the network status drops while the menu is
// enabled), and the messages about how the last match connection ended.
#include "platform/engine/Script.h"

class EventNetworkStatusChange;

class MainMenuHelper : public engine::Script {
public:
    // A ping disconnect shows its explanation and a safe-check exit the room-entry error, once;
    // each is then forgotten. Nothing is shown while a tutorial step runs.
    void CheckIfDisconnectedUnusually();
    void OnNetworkStatusChange(EventNetworkStatusChange& message);

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};
