#pragma once
#include <cstdint>
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The match screen layout changed.
class EventHUDChange : public CustomEvent {
public:
    static std::unique_ptr<EventHUDChange> Create(int32_t changeMode) {
        auto message = EventPool<EventHUDChange>::Create();
        message->m_changeMode = changeMode;
        return message;
    }

    int32_t ChangeMode() const { return m_changeMode; }

private:
    int32_t m_changeMode = 0;
};
