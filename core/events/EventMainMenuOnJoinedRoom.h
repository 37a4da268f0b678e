#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// A room was joined.
class EventMainMenuOnJoinedRoom : public CustomEvent {
public:
    static std::unique_ptr<EventMainMenuOnJoinedRoom> Create() {
        return EventPool<EventMainMenuOnJoinedRoom>::Create();
    }
};
