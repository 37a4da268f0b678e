#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/ReachabilityStatus.h"

// The internet reachability changed, between any two statuses.
class EventNetworkStatusChange : public CustomEvent {
public:
    static std::unique_ptr<EventNetworkStatusChange> Create(ReachabilityStatus status) {
        auto message = EventPool<EventNetworkStatusChange>::Create();
        message->m_status = status;
        return message;
    }

    ReachabilityStatus Status() const { return m_status; }

private:
    ReachabilityStatus m_status = {};
};
