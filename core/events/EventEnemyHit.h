#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/EnemyHitData.h"

// A shooter hit an enemy.
class EventEnemyHit : public CustomEvent {
public:
    static std::unique_ptr<EventEnemyHit> Create(const ::EnemyHitData& enemyHitData) {
        auto message = EventPool<EventEnemyHit>::Create();
        message->Init(enemyHitData);
        return message;
    }

    // Sets the payload on an existing message.
    void Init(const ::EnemyHitData& enemyHitData) {
        m_enemyHitData = enemyHitData;
    }

    ::EnemyHitData EnemyHitData() const { return m_enemyHitData; }

private:
    ::EnemyHitData m_enemyHitData;
};
