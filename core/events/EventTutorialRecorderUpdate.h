#pragma once
#include "core/PooledEvent.h"
#include "core/events/TutorialRecorderUpdateTypes.h"

// The tutorial progress store changed. The kind is a field that handlers read directly, so this
// message writes its own Init.
class EventTutorialRecorderUpdate
    : public PooledEvent<EventTutorialRecorderUpdate, TorvexTutorial::TutorialRecorderUpdateTypes> {
public:
    void Init(TorvexTutorial::TutorialRecorderUpdateTypes type) { TutorialRecorderUpdateType = type; }

    TorvexTutorial::TutorialRecorderUpdateTypes TutorialRecorderUpdateType = {};
};
