#pragma once
#include "core/PayloadEvent.h"
#include "core/events/WindowStates.h"

class WindowBase;

// A main-menu window changes state. The window is the sender's object, not a copy.
class EventMainMenuWindowChange : public PayloadEvent<EventMainMenuWindowChange, ::WindowBase*, WindowStates> {
public:
    ::WindowBase* WindowBase() const { return Field<0>(); }
    WindowStates WindowState() const { return Field<1>(); }
};
