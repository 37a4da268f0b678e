#pragma once
#include "core/PayloadEvent.h"

// The room list was updated.
class OnReceivedRoomListUpdate : public PayloadEvent<OnReceivedRoomListUpdate> {};
