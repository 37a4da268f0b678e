#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The local player's aiming state after a change.
class EventAimChange : public CustomEvent {
public:
    static std::unique_ptr<EventAimChange> Create(bool aimOn) {
        auto message = EventPool<EventAimChange>::Create();
        message->m_aimOn = aimOn;
        return message;
    }

    bool AimOn() const { return m_aimOn; }

private:
    bool m_aimOn = false;
};
