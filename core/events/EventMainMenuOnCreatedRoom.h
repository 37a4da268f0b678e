#pragma once
#include "core/PayloadEvent.h"

// A room was created.
class EventMainMenuOnCreatedRoom : public PayloadEvent<EventMainMenuOnCreatedRoom> {};
