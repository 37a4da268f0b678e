#pragma once
#include "core/JsonHelper.h"
#include "core/Settings.h"

class TimerHandlerSettings : public Settings<TimerHandlerSettings> {
public:
    static constexpr const char* kTypeName = "TimerHandlerSettings";
    static auto JsonFields() { return JsonHelper::Fields(); }
};
