#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

class UnlockChestResult;

// A chest unlock succeeded. The result is the sender's object, not a copy.
class EventChestOpened : public CustomEvent {
public:
    static std::unique_ptr<EventChestOpened> Create(::UnlockChestResult* unlockChestResult) {
        auto message = EventPool<EventChestOpened>::Create();
        message->m_unlockChestResult = unlockChestResult;
        return message;
    }

    ::UnlockChestResult* UnlockChestResult() const { return m_unlockChestResult; }

private:
    ::UnlockChestResult* m_unlockChestResult = nullptr;
};
