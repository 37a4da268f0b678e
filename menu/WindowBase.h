#pragma once
// Base of every menu window. A window never closes or destroys itself: Open and Close drive its
// animator's "Activation", and the animator reports each state it reaches back through
// OnWindowStateChanged, whose listeners (the window controller's among them) act on it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/events/WindowStates.h"
#include "menu/CloseActionTypes.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/media/Animator.h"

class WindowBase : public engine::Script {
public:
    using StateListener = std::function<void(WindowBase*, WindowStates)>;

    WindowBase();
    ~WindowBase() override;

    // Designer fields, set on the template.
    bool AlwaysTop = false;
    bool AddToHistory = true;
    bool BackFunction = true;
    bool DontCloseForCloseWindowsCommand = false;
    CloseActionTypes CloseActionType = CloseActionTypes::Destroy;
    bool DontTouch = false;
    bool PlayerInfoActive = false;
    bool FreeChestActive = false;
    bool CurrencyActive = true;
    bool TopBarBackgroundImageActive = false;
    bool HeaderActive = true;
    std::string MenuHeader;  // a localization term; empty for none
    // The window's animator; taken from its own object when the template leaves it empty.
    engine::Ref<media::Animator> _animator;

    // Activates the window's object and starts its opening.
    void Open(bool mirror);
    // Starts the closing, only while the animator is active and enabled: a hidden window does
    // not close and reports nothing.
    void Close(bool mirror);
    // Calls every listener with the new state, then stores it (listeners read the previous one).
    virtual void OnWindowStateChanged(WindowStates targetWindowState);

    // Returns the id that removes the listener again.
    int RegisterWindowStateChange(StateListener listener);
    void UnRegisterWindowStateChange(int id);
    WindowStates WindowState() const { return m_windowState; }

protected:
    void Awake() override;

private:
    struct Listener {
        int id;
        StateListener callback;
    };
    std::vector<Listener> _onWindowStateChange;
    int m_nextListenerId = 1;
    WindowStates m_windowState = WindowStates::Openning;
    int32_t m_activationHash;
    int32_t m_mirrorHash;
};
