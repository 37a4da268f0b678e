#pragma once
// The game's reading of what the room server relays, for its match ledger: the server knows no
// call names or room values, so the side that defines them tells the ledger what they mean.
// Called under the server's lock, after the frame was relayed: it must not call the server.
#include "platform/realtime/MatchLedger.h"
#include "platform/realtime/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace realtime {

struct RelayedCall {
    int64_t Room = 0;  // the room's sequence
    int32_t Sender = 0;
    bool SenderWasMaster = false;
    int32_t ViewId = 0;
    const std::string& Name;
    const std::vector<Value>& Values;
};

class RoomObserver {
public:
    virtual ~RoomObserver() = default;
    virtual void OnCall(MatchLedger& ledger, const RelayedCall& call) = 0;
    // Room values the master wrote (only the master writes them), the creator's at the room's creation included.
    virtual void OnRoomValues(MatchLedger& ledger, int64_t room, const PropertyBatch& batch) = 0;
    // Member properties the member wrote of himself, as relayed: those he joined with, then each change.
    virtual void OnMemberProperties(MatchLedger& ledger, int64_t room, int32_t member, const PropertyBatch& batch) = 0;
};

}  // namespace realtime
