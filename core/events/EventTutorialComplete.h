#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// A tutorial was finished.
class EventTutorialComplete : public CustomEvent {
public:
    static std::unique_ptr<EventTutorialComplete> Create() {
        return EventPool<EventTutorialComplete>::Create();
    }
};
