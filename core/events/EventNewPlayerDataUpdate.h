#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The local join data was sent. Carries nothing.
class EventNewPlayerDataUpdate : public CustomEvent {
public:
    static std::unique_ptr<EventNewPlayerDataUpdate> Create() {
        auto message = EventPool<EventNewPlayerDataUpdate>::Create();
        return message;
    }
};
