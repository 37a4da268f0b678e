#pragma once
#include "core/PayloadEvent.h"

// The realtime service's lobby was joined.
class EventMainMenuOnJoinedLobby : public PayloadEvent<EventMainMenuOnJoinedLobby> {};
