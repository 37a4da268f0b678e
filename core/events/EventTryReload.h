#pragma once
#include "core/PayloadEvent.h"

// The local first-person view started a reload. Carries nothing.
class EventTryReload : public PayloadEvent<EventTryReload> {};
