#pragma once
#include "core/JsonHelper.h"
#include "core/Settings.h"

class EloSettings : public Settings<EloSettings> {
public:
    static constexpr const char* kTypeName = "EloSettings";
    static auto JsonFields() { return JsonHelper::Fields(); }
};
