#pragma once
#include "core/PayloadEvent.h"

// A tutorial was finished.
class EventTutorialComplete : public PayloadEvent<EventTutorialComplete> {};
