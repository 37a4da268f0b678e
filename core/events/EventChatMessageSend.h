#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/MessageInfo.h"
#include "core/events/MessageTypes.h"

// A chat line arrived.
class EventChatMessageSend : public CustomEvent {
public:
    static std::unique_ptr<EventChatMessageSend> Create(const ::MessageInfo& messageInfo, ::MessageTypes messageType) {
        auto message = EventPool<EventChatMessageSend>::Create();
        message->m_messageInfo = messageInfo;
        message->m_messageType = messageType;
        return message;
    }

    ::MessageInfo MessageInfo() const { return m_messageInfo; }
    ::MessageTypes MessageType() const { return m_messageType; }

private:
    ::MessageInfo m_messageInfo;
    ::MessageTypes m_messageType = ::MessageTypes::All;
};
