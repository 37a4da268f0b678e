#pragma once
#include "core/PayloadEvent.h"

// A room was joined.
class EventMainMenuOnJoinedRoom : public PayloadEvent<EventMainMenuOnJoinedRoom> {};
