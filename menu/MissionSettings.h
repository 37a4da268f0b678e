/*
 * Declares a settings type that has no fields of its own: its JSON field list is empty.
 */
#pragma once
#include "core/JsonHelper.h"
#include "core/Settings.h"

namespace Missions {

class MissionSettings : public Settings<MissionSettings> {
public:
    static constexpr const char* kTypeName = "Missions::MissionSettings";
    static auto JsonFields() { return JsonHelper::Fields(); }
};

}  // namespace Missions
