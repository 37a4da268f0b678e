#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// A platform-account flow ended; whether the account is linked now.
class EventGoogleLogin : public CustomEvent {
public:
    static std::unique_ptr<EventGoogleLogin> Create(bool loggedIn) {
        auto message = EventPool<EventGoogleLogin>::Create();
        message->m_isLoggedIn = loggedIn;
        return message;
    }

    bool isLoggedIn() const { return m_isLoggedIn; }

private:
    bool m_isLoggedIn = false;
};
