#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The room was left.
class EventMainMenuOnLeftRoom : public CustomEvent {
public:
    static std::unique_ptr<EventMainMenuOnLeftRoom> Create() {
        return EventPool<EventMainMenuOnLeftRoom>::Create();
    }
};
