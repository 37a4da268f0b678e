#pragma once
#include "core/PayloadEvent.h"

// The local weapon switch has ended. Carries nothing.
class EventStopWeaponSwitch : public PayloadEvent<EventStopWeaponSwitch> {};
