#pragma once
// The game's reading of a room for the room server's match ledger: the master's "State" room value
// starts and ends a match, and the avatars' damage, kill and respawn calls give its kills and
// deaths, credited as every client credits them (a kill goes to the named killer only when he
// damaged the victim in this life), each with the weapon of the death report and whether it hit
// the head. A respawn counts only after the master placed the player ("RPC_SetPlayerPosition"), as
// on the clients. The lobby's room values give the mode ("C0") and whether the room is private
// ("C2"); the mode gives the rule of the winner: the team with more kills (team deathmatch and the
// modes it runs for), the top killer (free-for-all) or the team with more rounds won, each round's
// winner the master's "WhoWin" at its end (bomb defuse). Each member's "PlayerTeam" gives his team.
#include "platform/realtime/RoomObserver.h"
#include "platform/realtime/RoomServer.h"

#include <memory>

class MatchLedgerObserver final : public realtime::RoomObserver {
public:
    // The options with this observer installed: how the game's room servers are made.
    static realtime::RoomServerOptions Install(realtime::RoomServerOptions options);

    void OnCall(realtime::MatchLedger& ledger, const realtime::RelayedCall& call) override;
    void OnRoomValues(realtime::MatchLedger& ledger, int64_t room, const realtime::PropertyBatch& batch) override;
    void OnMemberProperties(realtime::MatchLedger& ledger, int64_t room, int32_t member,
                            const realtime::PropertyBatch& batch) override;
};
