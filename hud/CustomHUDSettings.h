#pragma once
#include "core/JsonHelper.h"
#include "core/Settings.h"

class CustomHUDSettings : public Settings<CustomHUDSettings> {
public:
    static constexpr const char* kTypeName = "CustomHUDSettings";
    static auto JsonFields() { return JsonHelper::Fields(); }
};
