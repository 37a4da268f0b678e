#pragma once
#include "core/JsonHelper.h"
#include "core/Settings.h"

class PlayerProfileSettings : public Settings<PlayerProfileSettings> {
public:
    static constexpr const char* kTypeName = "PlayerProfileSettings";
    static auto JsonFields() { return JsonHelper::Fields(); }
};
