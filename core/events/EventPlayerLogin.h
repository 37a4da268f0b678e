#pragma once
#include <cstdint>
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// An existing account logged in; the method is a SignUpMethod number.
class EventPlayerLogin : public CustomEvent {
public:
    static std::unique_ptr<EventPlayerLogin> Create(int32_t signUpMethod) {
        auto message = EventPool<EventPlayerLogin>::Create();
        message->m_signUpMethod = signUpMethod;
        return message;
    }

    int32_t SignUpMethod() const { return m_signUpMethod; }

private:
    int32_t m_signUpMethod = 0;
};
