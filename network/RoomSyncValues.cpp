/*
 * Collects key and value pairs into a batch, sends them to the room in one call, and reads single
 * keys back from the room's properties. Reads look only at what the room holds, so a pending pair
 * is not visible through GetSyncValue until the room has it.
 */
#include "network/RoomSyncValues.h"

#include "core/GameEnums.h"
#include "core/Ruvelle_Library.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

void RoomSyncValues::SetSyncValue(const std::string& key, realtime::Value value) {
    // The batch is a plain ordered list that would accept a repeated key, so it is searched before
    // anything is added.
    const bool present = std::any_of(_roomProperties.begin(), _roomProperties.end(),
                                     [&](const auto& pair) { return pair.first == key; });
    if (present) throw std::invalid_argument("The sync key \"" + key + "\" is already in this batch");
    _roomProperties.emplace_back(key, std::move(value));
}

void RoomSyncValues::StartSync(realtime::IRoomClient& client) const { client.SetRoomProperties(_roomProperties); }

realtime::Value RoomSyncValues::GetSyncValue(const realtime::IRoomClient& client, const std::string& key) {
    const realtime::Properties& props = client.RoomProperties();
    auto it = props.find(key);
    return it != props.end() ? it->second : DefaultOf(key);
}

realtime::Value RoomSyncValues::DefaultOf(const std::string& key) {
    using Keys = Ruvelle::Ruvelle_Library::Sync::GameStateKeys;
    using Room = Ruvelle::Ruvelle_Library::RoomProperties;
    // The literal's type matters as much as its number: 0.0 is a double, the final 0.0f a float,
    // and the scores are int16, so a reader gets the same type whether or not the key is set.
    if (key == Keys::State) return static_cast<int32_t>(GameStates::NewRoom);
    if (key == Keys::ReferenceTime) return 0.0;
    if (key == Keys::WhoWin) return static_cast<int32_t>(PlayerTeam::BlueTeam);
    if (key == Keys::BombOwner) return int32_t{-1};
    if (key == Keys::BombPlantPoint) return glm::vec3(0.0f);
    if (key == Keys::GameEndRewardsGranted) return false;
    if (key == Room::BlueTeamKillScore || key == Room::RedTeamKillScore || key == Room::BlueTeamScore ||
        key == Room::RedTeamScore) {
        return int16_t{0};
    }
    return 0.0f;
}
