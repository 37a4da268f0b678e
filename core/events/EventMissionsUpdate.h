#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

namespace Missions {
class Mission;
}

// A mission changed. The mission is the sender's object, not a copy.
class EventMissionsUpdate : public CustomEvent {
public:
    static std::unique_ptr<EventMissionsUpdate> Create(Missions::Mission* mission) {
        auto message = EventPool<EventMissionsUpdate>::Create();
        message->m_mission = mission;
        return message;
    }

    Missions::Mission* Mission() const { return m_mission; }

private:
    Missions::Mission* m_mission = nullptr;
};
