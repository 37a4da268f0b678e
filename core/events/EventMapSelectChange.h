#pragma once
#include <memory>
#include <string>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// Another map was chosen. Nothing sends it.
class EventMapSelectChange : public CustomEvent {
public:
    static std::unique_ptr<EventMapSelectChange> Create(const std::string& map) {
        auto message = EventPool<EventMapSelectChange>::Create();
        message->m_map = map;
        return message;
    }

    const std::string& Map() const { return m_map; }

private:
    std::string m_map;
};
