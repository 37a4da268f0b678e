#pragma once
#include "core/PayloadEvent.h"

// The connection attempts reached their limit.
class EventConnectionAttemptReach : public PayloadEvent<EventConnectionAttemptReach> {};
