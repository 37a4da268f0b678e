#pragma once
// One message between a room client and the server. Every kind uses a fixed set of the fields
// below (FrameCodec encodes only those), so a frame stays small and one codec serves every link.
#include "platform/realtime/RoomTypes.h"
#include "platform/realtime/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace realtime {

enum class FrameKind : uint8_t {
    // Client to server.
    Connect = 1,
    CreateRoom = 2,
    JoinRoom = 3,
    JoinRandomRoom = 4,
    LeaveRoom = 5,
    SetRoomProperties = 6,
    SetMemberProperties = 7,
    SetRoomFlags = 8,
    SendCall = 9,
    RemoveKeptCalls = 10,
    SendStream = 11,
    SetMaster = 12,
    ProbeReply = 13,
    Disconnect = 14,
    // Server to client.
    LobbyJoined = 64,
    Joined = 65,
    OperationFailed = 66,
    Left = 67,
    MemberJoined = 68,
    MemberLeft = 69,
    MasterChanged = 70,
    RoomPropertiesChanged = 71,
    MemberPropertiesChanged = 72,
    RoomFlagsChanged = 73,
    Call = 74,
    Stream = 75,
    Probe = 76,
    RoundTrip = 77,
    TimeSync = 78,
    Error = 79,
    Disconnected = 80,
    // The lobby's rooms and counts: Values holds five per room (name, players as int32, maximum
    // as a byte, open, visible), Members one record per room with its lobby-visible properties,
    // MemberId the players in rooms and Other the players outside rooms.
    RoomList = 81,
    // A room member's round trip as the server measured it: MemberId the member, Other the ms.
    MemberRoundTrip = 82,
};

// A member in a Joined frame.
struct MemberRecord {
    int32_t Id = 0;
    Properties Props;
    bool operator==(const MemberRecord&) const = default;
};

struct Frame {
    FrameKind Kind = FrameKind::Connect;
    int32_t MemberId = 0;  // sender, subject or target member; new master of MemberLeft
    int32_t Other = 0;     // own id (Joined), new master (MemberLeft), error code, probe sequence, ms, view id
    uint8_t Flags = 0;     // target (calls), created (Joined), open|visible (flags), operation (failures),
                           // join if it exists (CreateRoom)
    bool SenderWasMaster = false;
    double Time = 0.0;
    std::string Text;      // room name, filter, call name, message, region (LobbyJoined)
    RoomOptions Options;
    PropertyBatch Batch;
    std::vector<Value> Values;
    std::vector<MemberRecord> Members;
    bool operator==(const Frame&) const = default;
};

// Which operation an OperationFailed frame answers.
enum class FailedOperation : uint8_t { Create = 0, Join = 1, JoinRandom = 2 };

}  // namespace realtime
