#pragma once
#include "core/PayloadEvent.h"

// The title news arrived.
class EventNewsResult : public PayloadEvent<EventNewsResult> {};
