#pragma once
#include "core/PayloadEvent.h"

// The ping is back within its limit. Carries nothing.
class EventPingStopWarn : public PayloadEvent<EventPingStopWarn> {};
