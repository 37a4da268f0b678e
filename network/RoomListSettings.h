#pragma once
#include "core/JsonHelper.h"
#include "core/Settings.h"

class RoomListSettings : public Settings<RoomListSettings> {
public:
    static constexpr const char* kTypeName = "RoomListSettings";
    static auto JsonFields() { return JsonHelper::Fields(); }
};
