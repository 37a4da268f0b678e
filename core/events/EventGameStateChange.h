#pragma once
#include <memory>

#include "core/GameEnums.h"
#include "core/GameSettings.h"
#include "core/PayloadEvent.h"

// The match moved to another state. Creating the message already moves the global state, so
// every handler reads GameSettings::CurrentGameState() equal to GameStateNew, and the state stays
// moved even if the message is never sent. Init sets the payload and leaves the global state alone.
class EventGameStateChange : public PayloadEvent<EventGameStateChange, GameStates, GameStates> {
public:
    static std::unique_ptr<EventGameStateChange> Create(GameStates newGameState) {
        auto message = PayloadEvent::Create(GameSettings::CurrentGameState(), newGameState);
        GameSettings::CurrentGameState() = newGameState;
        return message;
    }

    GameStates GameStateOld() const { return Field<0>(); }
    GameStates GameStateNew() const { return Field<1>(); }
};
