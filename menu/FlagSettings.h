#pragma once
#include "core/JsonHelper.h"
#include "core/Settings.h"

class FlagSettings : public Settings<FlagSettings> {
public:
    static constexpr const char* kTypeName = "FlagSettings";
    static auto JsonFields() { return JsonHelper::Fields(); }
};
