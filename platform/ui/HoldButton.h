#pragma once
// A press-and-hold button: tells its listener when a finger goes down on it (true) and when that
// finger lifts (false). A button hidden while held lets go, since the lift would never reach it.
#include <cstdint>
#include <functional>

#include "platform/engine/Script.h"

namespace ui {

class HoldButton : public engine::Script {
public:
    using HoldListener = std::function<void(bool pressed)>;

    void SetHoldListener(HoldListener listener) { m_listener = std::move(listener); }
    bool Held() const { return m_pointer >= 0; }

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

protected:
    void OnDisable() override;
    // Down (true) and the same finger's lift (false); tells the listener.
    virtual void OnHold(bool pressed);

private:
    void Release();

    HoldListener m_listener;
    int32_t m_pointer = -1;
};

}  // namespace ui
