#pragma once
#include "core/PayloadEvent.h"

// The room was left.
class EventMainMenuOnLeftRoom : public PayloadEvent<EventMainMenuOnLeftRoom> {};
