#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/PlayerJoinTeamData.h"

// A player (or bot) joined a team.
class EventPlayerJoinTeam : public CustomEvent {
public:
    static std::unique_ptr<EventPlayerJoinTeam> Create(const ::PlayerJoinTeamData& playerJoinTeamData) {
        auto message = EventPool<EventPlayerJoinTeam>::Create();
        message->Init(playerJoinTeamData);
        return message;
    }

    // Sets the payload on an existing message.
    void Init(const ::PlayerJoinTeamData& playerJoinTeamData) {
        m_playerJoinTeamData = playerJoinTeamData;
    }

    ::PlayerJoinTeamData PlayerJoinTeamData() const { return m_playerJoinTeamData; }

private:
    ::PlayerJoinTeamData m_playerJoinTeamData;
};
