#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/BombDefuseData.h"

// The bomb mode applied the defused state.
class EventBombDefused : public CustomEvent {
public:
    static std::unique_ptr<EventBombDefused> Create(const ::BombDefuseData& bombDefuseData) {
        auto message = EventPool<EventBombDefused>::Create();
        message->Init(bombDefuseData);
        return message;
    }

    // Sets the payload on an existing message.
    void Init(const ::BombDefuseData& bombDefuseData) {
        m_bombDefuseData = bombDefuseData;
    }

    ::BombDefuseData BombDefuseData() const { return m_bombDefuseData; }

private:
    ::BombDefuseData m_bombDefuseData;
};
