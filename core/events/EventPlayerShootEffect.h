#pragma once
#include <memory>
#include <vector>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/ShootEffectData.h"

// The tracer and impact effects of one resolved shot. The list is the sender's object, read
// during the send, not a copy.
class EventPlayerShootEffect : public CustomEvent {
public:
    static std::unique_ptr<EventPlayerShootEffect> Create(const std::vector<ShootEffectData>* shootEffectDataList) {
        auto message = EventPool<EventPlayerShootEffect>::Create();
        message->Init(shootEffectDataList);
        return message;
    }

    // Sets the payload on an existing message.
    void Init(const std::vector<ShootEffectData>* shootEffectDataList) { m_shootEffectDataList = shootEffectDataList; }

    const std::vector<ShootEffectData>* ShootEffectDataList() const { return m_shootEffectDataList; }

private:
    const std::vector<ShootEffectData>* m_shootEffectDataList = nullptr;
};
