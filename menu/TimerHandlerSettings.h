#pragma once
#include "core/JsonHelper.h"
#include "core/Settings.h"

class TimerHandlerSettings : public Settings<TimerHandlerSettings> {
public:
    static constexpr const char* kTypeName = "TimerHandlerSettings";
    static auto JsonFields() { return JsonHelper::Fields(); }

    // Whether the timed offer was shown this session; a new match clears it.
    bool IsShown = false;
};
