#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/GameEnums.h"
#include "core/GameSettings.h"

// The match moved to another state. Creating the message already moves the global state, so
// every handler reads GameSettings::CurrentGameState() equal to GameStateNew, and the state stays
// moved even if the message is never sent.
class EventGameStateChange : public CustomEvent {
public:
    static std::unique_ptr<EventGameStateChange> Create(GameStates newGameState) {
        auto message = EventPool<EventGameStateChange>::Create();
        message->Init(GameSettings::CurrentGameState(), newGameState);
        GameSettings::CurrentGameState() = newGameState;
        return message;
    }

    // Sets the payload on an existing message; the global state is left alone.
    void Init(GameStates gameStateOld, GameStates gameStateNew) {
        m_gameStateOld = gameStateOld;
        m_gameStateNew = gameStateNew;
    }

    GameStates GameStateOld() const { return m_gameStateOld; }
    GameStates GameStateNew() const { return m_gameStateNew; }

private:
    GameStates m_gameStateOld = GameStates::NewRoom;
    GameStates m_gameStateNew = GameStates::NewRoom;
};
