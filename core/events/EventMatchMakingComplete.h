#pragma once
#include <cstdint>
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/GameEnums.h"

// Matchmaking ended and the map opens.
class EventMatchMakingComplete : public CustomEvent {
public:
    static std::unique_ptr<EventMatchMakingComplete> Create(GameModeTypes gameModeType,
                                                            float elapsedTime,
                                                            bool isPrivateRoom,
                                                            int32_t eloRange,
                                                            int32_t playerCount,
                                                            bool isLobbyGame) {
        auto message = EventPool<EventMatchMakingComplete>::Create();
        message->m_gameModeType = gameModeType;
        message->m_elapsedTime = elapsedTime;
        message->m_isPrivateRoom = isPrivateRoom;
        message->m_eloRange = eloRange;
        message->m_playerCount = playerCount;
        message->m_isLobbyGame = isLobbyGame;
        return message;
    }

    GameModeTypes GameModeType() const { return m_gameModeType; }
    float ElapsedTime() const { return m_elapsedTime; }
    bool IsPrivateRoom() const { return m_isPrivateRoom; }
    int32_t EloRange() const { return m_eloRange; }
    int32_t PlayerCount() const { return m_playerCount; }
    bool IsLobbyGame() const { return m_isLobbyGame; }

private:
    GameModeTypes m_gameModeType = {};
    float m_elapsedTime = 0.0f;
    bool m_isPrivateRoom = false;
    int32_t m_eloRange = 0;
    int32_t m_playerCount = 0;
    bool m_isLobbyGame = false;
};
