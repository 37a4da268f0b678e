#pragma once
#include "core/PayloadEvent.h"

// The launch sequence has the local player's data and the server time.
class EventGameReadyToStart : public PayloadEvent<EventGameReadyToStart> {};
