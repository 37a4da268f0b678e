#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/TutorialRecorderUpdateTypes.h"

// The tutorial progress store changed.
class EventTutorialRecorderUpdate : public CustomEvent {
public:
    static std::unique_ptr<EventTutorialRecorderUpdate> Create(TorvexTutorial::TutorialRecorderUpdateTypes type) {
        auto message = EventPool<EventTutorialRecorderUpdate>::Create();
        message->TutorialRecorderUpdateType = type;
        return message;
    }

    TorvexTutorial::TutorialRecorderUpdateTypes TutorialRecorderUpdateType = {};
};
