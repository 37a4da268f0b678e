#pragma once
#include "core/PayloadEvent.h"

// The planted bomb exploded. Carries nothing.
class EventBombExploded : public PayloadEvent<EventBombExploded> {};
