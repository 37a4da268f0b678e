#pragma once
#include "core/PayloadEvent.h"

// The ping went above its limit. Carries nothing.
class EventPingStartWarn : public PayloadEvent<EventPingStartWarn> {};
