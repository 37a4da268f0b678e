#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/HitData.h"

// The hits of one resolved shot, sent before the shot's effects.
class EventRaycastHit : public CustomEvent {
public:
    static std::unique_ptr<EventRaycastHit> Create(const ::HitData& hitData) {
        auto message = EventPool<EventRaycastHit>::Create();
        message->Init(hitData);
        return message;
    }

    // Sets the payload on an existing message; a pooled message keeps the room of its shot record.
    void Init(const ::HitData& hitData) { m_hitData = hitData; }

    // Valid during the send.
    const ::HitData& HitData() const { return m_hitData; }

private:
    ::HitData m_hitData;
};
