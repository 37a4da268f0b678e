#pragma once
#include "core/PayloadEvent.h"

// The training level started.
class EventTutorialBegin : public PayloadEvent<EventTutorialBegin> {};
