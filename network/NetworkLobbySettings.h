#pragma once
#include "core/JsonHelper.h"
#include "core/Settings.h"

class NetworkLobbySettings : public Settings<NetworkLobbySettings> {
public:
    static constexpr const char* kTypeName = "NetworkLobbySettings";
    static auto JsonFields() { return JsonHelper::Fields(); }
};
