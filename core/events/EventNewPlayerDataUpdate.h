#pragma once
#include "core/PayloadEvent.h"

// The local join data was sent. Carries nothing.
class EventNewPlayerDataUpdate : public PayloadEvent<EventNewPlayerDataUpdate> {};
