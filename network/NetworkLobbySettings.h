#pragma once
// The settings asset of matchmaking and the pre-match lobby: the tuning record, replaced at launch
// from title data, and run-time flags of the current room.
//
// Authored as assets/settings/NetworkLobbySettings.json: {"Data": <tuning record>}.
#include "core/JsonHelper.h"
#include "core/Settings.h"
#include "network/NetworkLobbySettingsForJson.h"

#include <cstdint>
#include <string_view>

class NetworkLobbySettings : public Settings<NetworkLobbySettings> {
public:
    static constexpr const char* kTypeName = "NetworkLobbySettings";

    NetworkLobbySettingsForJson Data;
    // The local player entered the current room during its pre-match phase.
    bool IsLobbyPlayer = false;
    // The current room is a player-created private room.
    bool IsPrivateRoom = false;
    // Lobbies left in a row in which the player stayed alone.
    int32_t CurrentEmptyLobbyTriedTime = 0;

    // Replaces Data whole with the record of a "NetworkLobbySettings_v5.5" text. A text that gives
    // no record is logged as an error and leaves Data as it was; false then.
    bool ApplyTitleData(std::string_view text);

    static auto JsonFields() { return JsonHelper::Fields(JsonHelper::Field("Data", &NetworkLobbySettings::Data)); }
};
