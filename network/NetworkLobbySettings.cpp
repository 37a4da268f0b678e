/*
 * Swaps in a parsed tuning record whole, which also empties the member list, since a parsed record
 * starts with none.
 */
#include "network/NetworkLobbySettings.h"

#include "platform/engine/Log.h"

#include <optional>
#include <utility>

bool NetworkLobbySettings::ApplyTitleData(std::string_view text) {
    std::optional<NetworkLobbySettingsForJson> record = NetworkLobbySettingsForJson::FromTitleData(text);
    if (!record) {
        engine::LogError("Json converted data is null. Ignoring");
        return false;
    }
    Data = std::move(*record);
    return true;
}
