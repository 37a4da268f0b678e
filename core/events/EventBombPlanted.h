#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/BombPlantData.h"

// The bomb mode applied the planted state.
class EventBombPlanted : public CustomEvent {
public:
    static std::unique_ptr<EventBombPlanted> Create(const ::BombPlantData& bombPlantData) {
        auto message = EventPool<EventBombPlanted>::Create();
        message->Init(bombPlantData);
        return message;
    }

    // Sets the payload on an existing message.
    void Init(const ::BombPlantData& bombPlantData) {
        m_bombPlantData = bombPlantData;
    }

    ::BombPlantData BombPlantData() const { return m_bombPlantData; }

private:
    ::BombPlantData m_bombPlantData;
};
