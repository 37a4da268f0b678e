#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// An account was created or a social account linked; the method is a SignUpMethod number.
class EventPlayerSignUp : public CustomEvent {
public:
    static std::unique_ptr<EventPlayerSignUp> Create(int32_t signUpMethod, std::string_view backendId) {
        auto message = EventPool<EventPlayerSignUp>::Create();
        message->m_signUpMethod = signUpMethod;
        message->m_backendID.assign(backendId);
        return message;
    }

    int32_t SignUpMethod() const { return m_signUpMethod; }
    const std::string& BackendID() const { return m_backendID; }

private:
    int32_t m_signUpMethod = 0;
    std::string m_backendID;
};
