#pragma once
// A button: click listeners with ids and an interactable flag. A click (from a pointer, later, or
// programmatic through Click) reaches the listeners only while the button is clickable. Subclasses
// may refine Click, calling Button::Click to fire the listeners.
#include "platform/engine/Script.h"
#include "platform/services/ListenerList.h"

#include <functional>

#include "platform/ui/PointerEventData.h"

namespace ui {

class Button : public engine::Script {
public:
    using ClickListener = std::function<void()>;

    Button();
    ~Button() override;

    // Returns the id that removes the listener; an empty listener is ignored and gets 0.
    int AddClickListener(ClickListener listener) { return m_listeners.Add(std::move(listener)); }
    void RemoveClickListener(int id) { m_listeners.Remove(id); }
    void RemoveAllClickListeners() { m_listeners.Clear(); }
    size_t ClickListenerCount() const { return m_listeners.Count(); }

    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool interactable) { m_interactable = interactable; }
    // Interactable, enabled, not being destroyed, and on an object active in the hierarchy.
    bool IsClickable() const;

    // Calls the listeners in registration order when the button is clickable; returns whether it
    // did. A listener may remove listeners, deactivate or destroy the button; see ListenerList.
    virtual bool Click();
    // A pointer click on the button clicks it.
    void OnPointerClick(const PointerEventData& data) override;

private:
    platform::services::ListenerList<> m_listeners;
    bool m_interactable = true;
};

}  // namespace ui
