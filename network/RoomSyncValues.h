#pragma once
// The match state every client must read at any moment, a late joiner too, kept as custom
// properties of the room: written as one batch (ClearSync, SetSyncValue per key, StartSync) and
// read back with a typed default for a key the room does not hold yet.
//
//   "State" int32 (GameStates) NewRoom   "ReferenceTime" double 0.0   "WhoWin" int32 (PlayerTeam) BlueTeam
//   "BombOwner" int32 -1   "BombPlantPoint" vector3 zero   "gerg" bool false
//   "BTKS" "RTKS" "BTS" "RTS" int16 0   any other key (also "DefuserPlayerId"): a float 0
#include "platform/realtime/IRoomClient.h"
#include "platform/realtime/Value.h"

#include <string>

class RoomSyncValues {
public:
    // Empties the pending batch.
    void ClearSync() { _roomProperties.clear(); }
    // Adds a pair to the pending batch; a key already in it is refused with std::invalid_argument
    // and the batch stays as it was.
    void SetSyncValue(const std::string& key, realtime::Value value);
    // Writes every pending pair to the room in one update; the batch is kept (the next starts with
    // ClearSync), so two calls send the same pairs twice.
    void StartSync(realtime::IRoomClient& client) const;
    // The room's value of the key, or the key's default.
    static realtime::Value GetSyncValue(const realtime::IRoomClient& client, const std::string& key);
    static realtime::Value DefaultOf(const std::string& key);

    const realtime::PropertyBatch& Pending() const { return _roomProperties; }

private:
    realtime::PropertyBatch _roomProperties;  // in the order the keys were added
};
