#pragma once
#include "core/PayloadEvent.h"

// A platform-account flow ended; whether the account is linked now.
class EventGoogleLogin : public PayloadEvent<EventGoogleLogin, bool> {
public:
    bool isLoggedIn() const { return Field<0>(); }
};
