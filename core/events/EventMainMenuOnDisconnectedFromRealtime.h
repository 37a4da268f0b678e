#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// The disconnect from the realtime service is complete; true when it was made to go offline.
class EventMainMenuOnDisconnectedFromRealtime : public CustomEvent {
public:
    static std::unique_ptr<EventMainMenuOnDisconnectedFromRealtime> Create(bool offlineMode) {
        auto message = EventPool<EventMainMenuOnDisconnectedFromRealtime>::Create();
        message->m_offlineMode = offlineMode;
        return message;
    }

    bool OfflineMode() const { return m_offlineMode; }

private:
    bool m_offlineMode = false;
};
