#pragma once
#include "core/PayloadEvent.h"
#include "core/events/MessageInfo.h"
#include "core/events/MessageTypes.h"

// A chat line arrived.
class EventChatMessageSend : public PayloadEvent<EventChatMessageSend, const ::MessageInfo&, ::MessageTypes> {
public:
    ::MessageInfo MessageInfo() const { return Field<0>(); }
    ::MessageTypes MessageType() const { return Field<1>(); }
};
