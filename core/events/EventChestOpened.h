#pragma once
#include "core/PayloadEvent.h"

class UnlockChestResult;

// A chest unlock succeeded. The result is the sender's object, not a copy.
class EventChestOpened : public PayloadEvent<EventChestOpened, ::UnlockChestResult*> {
public:
    ::UnlockChestResult* UnlockChestResult() const { return Field<0>(); }
};
