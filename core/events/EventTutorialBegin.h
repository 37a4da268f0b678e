#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The training level started.
class EventTutorialBegin : public CustomEvent {
public:
    static std::unique_ptr<EventTutorialBegin> Create() {
        return EventPool<EventTutorialBegin>::Create();
    }
};
