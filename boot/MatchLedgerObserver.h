#pragma once
// The game's reading of a room for the room server's match ledger: the master's "State" room value
// starts and ends a match, and the avatars' damage, kill and respawn calls give its kills and
// deaths, credited as every client credits them (a kill goes to the named killer only when he
// damaged the victim in this life), each with the weapon of the death report and whether it hit
// the head. The lobby's room values give the mode ("C0") and whether the room is private ("C2").
#include "platform/realtime/RoomObserver.h"
#include "platform/realtime/RoomServer.h"

#include <memory>

class MatchLedgerObserver final : public realtime::RoomObserver {
public:
    // The options with this observer installed: how the game's room servers are made.
    static realtime::RoomServerOptions Install(realtime::RoomServerOptions options);

    void OnCall(realtime::MatchLedger& ledger, const realtime::RelayedCall& call) override;
    void OnRoomValues(realtime::MatchLedger& ledger, int64_t room, const realtime::PropertyBatch& batch) override;
};
