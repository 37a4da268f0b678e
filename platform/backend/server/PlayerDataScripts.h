#pragma once
// The cloud scripts that read other players: what every player may see of them (display name,
// creation time, statistics, weapons with their level and skin, and public user data), never
// their currencies, chests, skins or private data.
//
// One player's form: {"PlayFabId": id, "InfoResultPayload": {"AccountInfo": {"Created"},
// "PlayerProfile": {"PlayerId", "DisplayName"}, "PlayerStatistics": [{"StatisticName", "Value"}],
// "UserInventory": [weapon items], "UserData": {key: {"Value", "LastUpdated"}}}}.
#include "platform/backend/BackendResult.h"
#include "platform/backend/server/CloudScriptContext.h"

#include <nlohmann/json.hpp>

#include <cstddef>

namespace platform::backend {

class PlayerDataScripts {
public:
    PlayerDataScripts() = delete;

    // The most players one "RequestAllPlayfabData" reads.
    static constexpr size_t kMaxPlayers = 32;

    // {"PlayFabId"}: that player's form; AccountNotFound for an unknown player.
    static BackendResult<nlohmann::json> RequestPlayfabData(CloudScriptContext& context);
    // {"PlayFabIdList", "Length"}: an array of the forms of the known players, in list order
    // (unknown ids are left out). "Length" must be the list's length.
    static BackendResult<nlohmann::json> RequestAllPlayfabData(CloudScriptContext& context);
};

}  // namespace platform::backend
