#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The local player joined a match room; the screen name is the map's scene name.
class EventScreenChange : public CustomEvent {
public:
    static std::unique_ptr<EventScreenChange> Create(std::string_view screenName) {
        auto message = EventPool<EventScreenChange>::Create();
        message->m_screenName.assign(screenName);
        return message;
    }

    const std::string& ScreenName() const { return m_screenName; }

private:
    std::string m_screenName;
};
