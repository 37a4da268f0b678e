#pragma once
#include "core/JsonHelper.h"
#include "core/Settings.h"

class MatchEndSettings : public Settings<MatchEndSettings> {
public:
    static constexpr const char* kTypeName = "MatchEndSettings";
    static auto JsonFields() { return JsonHelper::Fields(); }
};
