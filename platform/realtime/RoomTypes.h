#pragma once
// The plain records the room client, the server and the wire share.
#include "platform/realtime/Value.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace realtime {

// Limits of the service; the server's defaults and what a client checks before it writes.
constexpr size_t kMaxPropertiesPerRoom = 64;
constexpr size_t kMaxPropertiesPerMember = 64;
constexpr size_t kMaxKeptCallsPerMember = 32;
// Property and kept-call sizes are counted as their encoded bytes.
constexpr size_t kMaxRoomPropertyBytes = 16 * 1024;
constexpr size_t kMaxMemberPropertyBytes = 4 * 1024;
constexpr size_t kMaxKeptCallBytesPerMember = 8 * 1024;
// A room with MaxPlayers 0 still holds no more than this.
constexpr size_t kMaxMembersPerRoom = 64;
// Member ids travel as 16-bit player ids in the game's calls: a room gives out no id above this.
constexpr int32_t kMaxMemberId = 32767;
// What one member's link holds of frames not yet taken by its client.
constexpr size_t kMaxQueuedFramesPerLink = 4096;
constexpr size_t kMaxQueuedBytesPerLink = 1024 * 1024;
// Stream updates are unreliable: they may fill only this part of a link, the rest is kept for
// reliable frames.
constexpr size_t kStreamShareOfLink = 2;  // a half
// Each member's budget for one second of sending is an eighth of a link, so a member alone never
// fills another's link, and the excess of a member over its budget is dropped at the server.
constexpr size_t kSenderShareOfLink = 8;
constexpr size_t kSenderFramesPerSecond = kMaxQueuedFramesPerLink / kSenderShareOfLink;
constexpr size_t kSenderBytesPerSecond = kMaxQueuedBytesPerLink / kSenderShareOfLink;
// The most a room holds at the server: every member's link, kept calls and properties, and the
// room's properties (about 65 MiB).
constexpr size_t kMaxRoomBytes =
    kMaxMembersPerRoom * (kMaxQueuedBytesPerLink + kMaxKeptCallBytesPerMember + kMaxMemberPropertyBytes) +
    kMaxRoomPropertyBytes;

// Applies a batch in order; a value of nothing removes its key.
inline void ApplyBatch(Properties& props, const PropertyBatch& batch) {
    for (const auto& [key, value] : batch) {
        if (std::holds_alternative<std::monostate>(value)) props.erase(key);
        else props[key] = value;
    }
}

// How many keys the properties would hold after the batch.
inline size_t CountAfterBatch(const Properties& props, const PropertyBatch& batch) {
    size_t count = props.size();
    // A batch of a few keys, as the game writes them, is walked in place: each key counts once,
    // at its last entry. A longer one keeps its own map, so the walk stays linear.
    constexpr size_t kWalkedInPlace = 16;
    if (batch.size() <= kWalkedInPlace) {
        for (size_t i = 0; i < batch.size(); ++i) {
            const std::string& key = batch[i].first;
            bool last = true;
            for (size_t j = i + 1; j < batch.size() && last; ++j) last = batch[j].first != key;
            if (!last) continue;
            const bool had = props.count(key) > 0;
            const bool has = !std::holds_alternative<std::monostate>(batch[i].second);
            if (had && !has) --count;
            if (!had && has) ++count;
        }
        return count;
    }
    Properties added;
    for (const auto& [key, value] : batch) {
        const bool had = added.count(key) ? !std::holds_alternative<std::monostate>(added[key]) : props.count(key) > 0;
        const bool has = !std::holds_alternative<std::monostate>(value);
        if (had && !has) --count;
        if (!had && has) ++count;
        added[key] = value;
    }
    return count;
}

// The service's failure codes of create and join operations.
struct RoomErrorCode {
    static constexpr int32_t NoSuchRoom = 32758;
    static constexpr int32_t FilterDoesNotParse = 32759;
    static constexpr int32_t NoMatchFound = 32760;
    static constexpr int32_t NameTaken = 32766;
    static constexpr int32_t RoomClosed = 32764;
    static constexpr int32_t RoomFull = 32765;
    // Refused before it reached a room: not connected, already in a room, over a limit.
    static constexpr int32_t InvalidOperation = -2;
};

struct RoomOptions {
    uint8_t MaxPlayers = 0;  // 0: kMaxMembersPerRoom
    bool IsOpen = true;
    bool IsVisible = true;
    // A leaver's kept calls are removed with it.
    bool CleanupCacheOnLeave = true;
    // Keys of the custom properties the lobby filter may test.
    std::vector<std::string> LobbyKeys;
    bool operator==(const RoomOptions&) const = default;
};

// Who a remote call is for. All runs the sender's copy inside the send; the others go through the
// server, which stamps the sender. Kept forms are also handed to members who join later.
enum class RpcTarget : uint8_t {
    All = 0,
    Others = 1,
    MasterClient = 2,
    AllViaServer = 3,
    Member = 4,  // one member, by id
    AllBuffered = 5,
    OthersBuffered = 6,
    AllBufferedViaServer = 7,
};
constexpr uint8_t kRpcTargetCount = 8;

inline bool IsKept(RpcTarget target) {
    return target == RpcTarget::AllBuffered || target == RpcTarget::OthersBuffered ||
           target == RpcTarget::AllBufferedViaServer;
}

// A remote call as its receivers see it.
struct RemoteCall {
    int32_t ViewId = 0;
    std::string Name;
    std::vector<Value> Args;
    int32_t SenderId = 0;
    // The sender was the master when the server relayed the call (the sender's own view for All).
    bool SenderWasMaster = false;
    double SentTime = 0.0;  // network time, seconds
};

// An observed object's stream update.
struct StreamUpdate {
    int32_t ViewId = 0;
    int32_t SenderId = 0;
    double SentTime = 0.0;
    std::vector<Value> Values;
};

// A room member as every client sees it.
struct RoomMember {
    int32_t Id = 0;
    Properties Props;
    bool IsLocal = false;
    bool IsMaster = false;
    // The member's round trip as the server last measured it, ms; 0 before the first measurement.
    // The server's own figure, so no member can report a better one for itself.
    int32_t RoundTrip = 0;
};

// A room as the lobby lists it: its flags, how full it is and only its lobby-visible properties.
struct RoomInfo {
    std::string Name;
    int32_t PlayerCount = 0;
    uint8_t MaxPlayers = 0;
    bool IsOpen = true;
    bool IsVisible = true;
    Properties CustomProperties;
    bool operator==(const RoomInfo&) const = default;
};

// What a client is configured with: the application it connects as (its normal identifier and an
// alternative one, a 36-character GUID, for players moved to another application).
struct ClientSettings {
    std::string AppIdRealtime;
    std::string AppIdAlternative;
};

// How a connection proves whose it is. Custom: the parameters "username" (the backend account)
// and "token" (issued by the backend for the room service), checked by the server. None connects
// without an account.
struct AuthValues {
    enum class Type : uint8_t { None = 0, Custom = 1 };
    static constexpr const char* kUserName = "username";
    static constexpr const char* kToken = "token";

    Type AuthType = Type::None;
    std::map<std::string, std::string> Parameters;
};

}  // namespace realtime
