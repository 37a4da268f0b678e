#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The planted bomb exploded. Carries nothing.
class EventBombExploded : public CustomEvent {
public:
    static std::unique_ptr<EventBombExploded> Create() {
        auto message = EventPool<EventBombExploded>::Create();
        return message;
    }
};
