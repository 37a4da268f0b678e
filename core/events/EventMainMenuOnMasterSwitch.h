#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

class NetworkPlayer;

// The room's master changed. The member record is the sender's object, not a copy.
class EventMainMenuOnMasterSwitch : public CustomEvent {
public:
    static std::unique_ptr<EventMainMenuOnMasterSwitch> Create(::NetworkPlayer* newMasterPlayer) {
        auto message = EventPool<EventMainMenuOnMasterSwitch>::Create();
        message->m_newMasterPlayer = newMasterPlayer;
        return message;
    }

    ::NetworkPlayer* NewMasterPlayer() const { return m_newMasterPlayer; }

private:
    ::NetworkPlayer* m_newMasterPlayer = nullptr;
};
