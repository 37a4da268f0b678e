#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The realtime service's lobby was joined.
class EventMainMenuOnJoinedLobby : public CustomEvent {
public:
    static std::unique_ptr<EventMainMenuOnJoinedLobby> Create() {
        return EventPool<EventMainMenuOnJoinedLobby>::Create();
    }
};
