#pragma once
// The game's view of the realtime room service.
//
// Contract:
// - Every callback (IRoomCallbacks, IRemoteCallReceiver) runs on the owning world's main thread
//   during Dispatch, which the world runs once per frame before Update; none runs inside the call
//   that caused it, except the sender's own copy of an All call (below). Callbacks go to every
//   registered receiver in registration order; a receiver removed during a dispatch is not called
//   again.
// - Connect ends in the lobby (OnJoinedLobby). CreateRoom ends in OnCreatedRoom then OnJoinedRoom,
//   JoinRoom and JoinRandomRoom in OnJoinedRoom, or in the matching failure callback with the
//   service's code (RoomErrorCode): no such room 32758, no match 32760, closed 32764, full 32765;
//   a lobby filter that does not parse fails the random join with 32759 and the parser's reason.
//   Only open, visible, non-full rooms match a random join, the fullest first.
// - Only the master writes room properties and the room's open and visible flags; another member's
//   write is logged and not made (the server refuses it too). OnRoomPropertiesUpdate names the writer.
//   Properties are bounded in count and bytes (RoomTypes.h).
// - Property values keep their exact type (Value.h). The local writer's own room and member
//   properties update at once (read-your-writes); the others see the batch in one update. A value
//   of nothing removes its key. Member properties set before a join travel with the join, so every
//   member sees them from the member's first appearance.
// - One ordered channel carries properties, calls and stream updates: a batch written before a call
//   is seen before it by every receiver.
// - Member ids count up from 1 in join order and are never reused in a room; every client lists the
//   members in that order; a room gives out no id past kMaxMemberId (a join then fails with 32765).
//   The creator is the master; the master can hand it over; when the master
//   leaves, the lowest id becomes master, and the leave is dispatched as: master updated (MasterId
//   already reads the new one), OnPlayerLeftRoom, OnMasterClientSwitched.
// - Remote calls go by name to a view id. All runs the sender's copy at once, inside SendCall (also
//   when sent from inside a receiver), and the others' through the server; AllViaServer goes to
//   everyone through the server; MasterClient to the master (itself included); Member to one member.
//   Kept forms are also delivered to later joiners, after their OnJoinedRoom, in order; a leaver's
//   kept calls go with it (unless the room keeps them). The server stamps the sender's member id,
//   whether it was the master then, and the network send time. A call for a view no receiver holds
//   is logged and dropped.
// - View ids below 1000 are fixed scene ids; AllocateViewId gives owner id * 1000 + n.
// - Stream updates of an observed view go out at the stream rate, unreliably, and only when
//   something was written since the last send.
// - Time(): shared network time in seconds, the same on every client within latency; 0 until the
//   first time sync. RoundTripTime(): the round trip the server measured, ms. Each member's
//   RoundTrip is the server's measurement of that member, told to every member of the room as it
//   is measured (0 before the first), never a figure the member reported itself.
// - SetMessageQueueRunning(false) holds everything incoming (calls, stream, properties, member and
//   room events) from that moment on, even in the middle of what arrived in one frame, and true
//   releases it in order.
// - Offline mode (set while disconnected) simulates a local room at once: Create, Join and
//   JoinRandom make it (InRoom, the local member 1 is master, time valid), then OnCreatedRoom and
//   OnJoinedRoom are dispatched; properties are local; All, AllViaServer, MasterClient and calls to
//   oneself run locally, Others reach nobody.
// - Disconnect while in a room dispatches OnLeftRoom before OnDisconnected.
// - Frames from the service are outside input: a bad one is logged and dropped.
// - CloudRegion names the region the server said it serves, from the lobby join on; the client
//   saves it under kBestRegionPref (the cached best region), which an app may delete at start to
//   measure afresh. In the lobby the client keeps the server's latest room list and player counts
//   (refreshed about once a second); they are empty and 0 before the first list.
// - The background time-out: when the application stays paused longer than it, the client
//   disconnects (cause "ClientTimeout") at the next dispatch.
#include "platform/realtime/RoomTypes.h"
#include "platform/realtime/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace realtime {

class IRoomCallbacks {
public:
    virtual ~IRoomCallbacks() = default;
    virtual void OnJoinedLobby() {}
    virtual void OnCreatedRoom() {}
    virtual void OnJoinedRoom() {}
    virtual void OnCreateRoomFailed(int32_t /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRoomFailed(int32_t /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRandomFailed(int32_t /*code*/, const std::string& /*message*/) {}
    virtual void OnLeftRoom() {}
    virtual void OnDisconnected(const std::string& /*cause*/) {}
    virtual void OnPlayerEnteredRoom(const RoomMember& /*member*/) {}
    virtual void OnPlayerLeftRoom(const RoomMember& /*member*/) {}
    virtual void OnMasterClientSwitched(const RoomMember& /*newMaster*/) {}
    // writerId: the member that wrote the batch (only the master may).
    virtual void OnRoomPropertiesUpdate(const PropertyBatch& /*changed*/, int32_t /*writerId*/) {}
    virtual void OnPlayerPropertiesUpdate(const RoomMember& /*member*/, const PropertyBatch& /*changed*/) {}
};

// What a network view does with the calls and stream updates addressed to it.
class IRemoteCallReceiver {
public:
    virtual ~IRemoteCallReceiver() = default;
    virtual void OnRemoteCall(const RemoteCall& call) = 0;
    virtual void OnStreamUpdate(const StreamUpdate& /*update*/) {}
};

class IRoomClient {
public:
    virtual ~IRoomClient() = default;

    // What the next Connect proves to the server; the token is a secret, never logged.
    virtual void SetAuthValues(AuthValues values) = 0;
    // The local member's name, kept on this client: the one set, else the authentication's user
    // name, else empty.
    virtual std::string LocalMemberName() const = 0;
    virtual void SetLocalMemberName(const std::string& name) = 0;
    virtual void Connect(const std::string& appVersion) = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    virtual bool InLobby() const = 0;
    virtual bool InRoom() const = 0;
    // Only while disconnected; otherwise logged and ignored.
    virtual void SetOfflineMode(bool offline) = 0;
    virtual bool OfflineMode() const = 0;

    // An empty name lets the server choose one. The initial properties are the room's.
    virtual void CreateRoom(const std::string& name, const RoomOptions& options, const PropertyBatch& properties) = 0;
    // Joins the named room when it exists (answered as JoinRoom), else creates it (as CreateRoom).
    virtual void JoinOrCreateRoom(const std::string& name, const RoomOptions& options, const PropertyBatch& properties) = 0;
    virtual void JoinRoom(const std::string& name) = 0;
    virtual void JoinRandomRoom(const std::string& filter) = 0;
    virtual void LeaveRoom() = 0;

    virtual const std::string& RoomName() const = 0;
    virtual const RoomOptions& Options() const = 0;
    virtual void SetRoomOpenAndVisible(bool open, bool visible) = 0;
    virtual const Properties& RoomProperties() const = 0;
    virtual void SetRoomProperties(const PropertyBatch& batch) = 0;
    // The local member's properties; kept across joins until changed.
    virtual const Properties& LocalMemberProperties() const = 0;
    virtual void SetLocalMemberProperties(const PropertyBatch& batch) = 0;

    // In join order.
    virtual const std::vector<RoomMember>& Members() const = 0;
    virtual const RoomMember* FindMember(int32_t memberId) const = 0;
    virtual int32_t LocalMemberId() const = 0;  // 0 outside a room
    virtual int32_t MasterId() const = 0;
    virtual bool IsMaster() const = 0;
    // Master only.
    virtual void SetMasterClient(int32_t memberId) = 0;

    // memberId is read for RpcTarget::Member only.
    virtual void SendCall(int32_t viewId, const std::string& name, RpcTarget target, std::vector<Value> args,
                          int32_t memberId = 0) = 0;
    virtual void RemoveKeptCalls() = 0;
    // 0, logged, when the member has no ids left or is not in a room.
    virtual int32_t AllocateViewId() = 0;
    // One receiver per view id; the receiver must outlive its registration.
    virtual void RegisterView(int32_t viewId, IRemoteCallReceiver* receiver) = 0;
    virtual void UnregisterView(int32_t viewId) = 0;
    virtual void WriteStream(int32_t viewId, std::vector<Value> values) = 0;
    // Updates per second; 0 stops the stream.
    virtual void SetStreamRate(int32_t perSecond) = 0;

    virtual double Time() const = 0;
    virtual int32_t RoundTripTime() const = 0;
    virtual bool IsMessageQueueRunning() const = 0;
    virtual void SetMessageQueueRunning(bool running) = 0;

    // Values of this custom code may be sent.
    virtual void RegisterCustomType(uint8_t code) = 0;

    virtual void AddCallbacks(IRoomCallbacks* callbacks) = 0;
    virtual void RemoveCallbacks(IRoomCallbacks* callbacks) = 0;

    // The preference in which the client caches the best region it found.
    static constexpr const char* kBestRegionPref = "RealtimeBestRegion";
    // The application identifiers the client connects with.
    virtual ClientSettings& Settings() = 0;
    // The connected region as the server names it (lower case); empty while not in the lobby or a room.
    virtual const std::string& CloudRegion() const = 0;
    virtual const std::vector<RoomInfo>& RoomList() const = 0;
    // Players online: in rooms plus outside them, as the last room list counted.
    virtual int32_t CountOfPlayers() const = 0;
    virtual int32_t CountOfPlayersInRooms() const = 0;
    virtual int32_t CountOfPlayersOnMaster() const = 0;
    // Sends what waits for the next dispatch (stream updates) now.
    virtual void SendOutgoingCommands() = 0;
    // Seconds; 0 or below never times out.
    virtual void SetBackgroundTimeout(float seconds) = 0;
    virtual float BackgroundTimeout() const = 0;
    virtual void SetApplicationPaused(bool paused) = 0;

    // The per-frame work: take what arrived, dispatch it, send the stream. Run by the world.
    virtual void Dispatch() = 0;

    // The client installed in the calling thread's world, nullptr until one is installed. Throws
    // std::logic_error when no world runs on the thread.
    static IRoomClient* Current();
    // Installs one in the calling thread's world (nullptr removes it) and has the world run its
    // Dispatch every frame; returns the previous one. The client must outlive the world or be
    // removed first.
    static IRoomClient* SetCurrent(IRoomClient* client);
};

}  // namespace realtime
