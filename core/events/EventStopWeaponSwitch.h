#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The local weapon switch has ended. Carries nothing.
class EventStopWeaponSwitch : public CustomEvent {
public:
    static std::unique_ptr<EventStopWeaponSwitch> Create() {
        auto message = EventPool<EventStopWeaponSwitch>::Create();
        return message;
    }
};
