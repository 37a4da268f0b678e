#pragma once
// Base of every bus message. Messages are pooled and handed to handlers by reference, so they
// cannot be copied; a handler that needs a payload later copies the payload, not the message.

class CustomEvent {
public:
    CustomEvent(const CustomEvent&) = delete;
    CustomEvent& operator=(const CustomEvent&) = delete;

protected:
    CustomEvent() = default;
    ~CustomEvent() = default;
};
