#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/PayloadEvent.h"

// An account was created or a social account linked; the method is a SignUpMethod number.
class EventPlayerSignUp : public PayloadEvent<EventPlayerSignUp, int32_t, std::string_view> {
public:
    int32_t SignUpMethod() const { return Field<0>(); }
    const std::string& BackendID() const { return Field<1>(); }
};
