#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/ShootData.h"

// A weapon fired one shot (local, replayed remote or bot).
class EventPlayerShoot : public CustomEvent {
public:
    static std::unique_ptr<EventPlayerShoot> Create(const ::ShootData& shootData) {
        auto message = EventPool<EventPlayerShoot>::Create();
        message->Init(shootData);
        return message;
    }

    // Sets the payload on an existing message.
    void Init(const ::ShootData& shootData) {
        m_shootData = shootData;
    }

    // By reference: copying the pellet directions would allocate on every shot.
    const ::ShootData& ShootData() const { return m_shootData; }

private:
    ::ShootData m_shootData;
};
