#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// A room was created.
class EventMainMenuOnCreatedRoom : public CustomEvent {
public:
    static std::unique_ptr<EventMainMenuOnCreatedRoom> Create() {
        return EventPool<EventMainMenuOnCreatedRoom>::Create();
    }
};
