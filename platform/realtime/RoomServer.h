#pragma once
// The room server: lobby, rooms with options, custom properties, members, master, kept calls and
// network time. One per process, shared by every client, thread-safe (one mutex; every call comes
// from some client's thread).
//
// It is the only party that knows who sent what: every relayed call, stream update and property
// change carries the sender's member id, and a call also whether the sender was the master when
// the server relayed it. A connection may prove its backend account with a token the backend
// issued (SetAuthenticator); the backend's directory then names only proven accounts. Every frame a
// client sends goes through FrameCodec::Decode first; a client that sends kBadFrameLimit bad frames
// is dropped, and a dropped connection stays dropped: nothing it sends is read again.
//
// Floods: every connection has a sending budget (frames and bytes a second, an eighth of a link);
// what it sends past it is dropped and logged once, and a connection that keeps on is dropped. A
// link holds a bounded number of frames and bytes, stream updates only a share of it, so a link
// fills with reliable frames only when its client stops reading (it is then dropped). Room and
// member properties and kept calls are bounded in count and bytes, members per room too, so a room
// holds at most kMaxRoomBytes. Only the master writes room properties and flags; another member's
// write is refused, logged once per member and kind. Member ids are never reused and stay within
// kMaxMemberId; past it, and when the joiner could not be sent the room, a join fails.
//
// The server measures each member's round trip itself with probes; a client has no way to report
// its own. Every member of a room is told each member's measured round trip (RoomMember::RoundTrip)
// as it is measured, and a joiner those measured before it came. Its log lines go to the logger of the client thread whose call produced them, written
// after the mutex is released.
//
// The server keeps a MatchLedger of its rooms' matches for the backend (MatchesWith), fed by the
// RoomObserver the game supplies (RoomServerOptions::Observer); without one, no match is recorded.
//
// Test controls (per connection): latency of what the server sends it, in frames of that client
// or in seconds of the server clock; loss of stream updates only (seeded); a round-trip override;
// a delay before the next time sync (a connected client's time reads 0 until it comes).
#include "platform/realtime/Frame.h"
#include "platform/realtime/MatchLedger.h"
#include "platform/realtime/RoomDirectory.h"
#include "platform/realtime/RoomLink.h"
#include "platform/realtime/RoomObserver.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace realtime {

struct RoomServerOptions {
    size_t MaxRoomProperties = kMaxPropertiesPerRoom;
    size_t MaxMemberProperties = kMaxPropertiesPerMember;
    size_t MaxKeptCallsPerMember = kMaxKeptCallsPerMember;
    size_t MaxRoomPropertyBytes = kMaxRoomPropertyBytes;
    size_t MaxMemberPropertyBytes = kMaxMemberPropertyBytes;
    size_t MaxKeptCallBytesPerMember = kMaxKeptCallBytesPerMember;
    size_t MaxQueuedFramesPerLink = kMaxQueuedFramesPerLink;
    size_t MaxQueuedBytesPerLink = kMaxQueuedBytesPerLink;
    // A member's budget: what it may send in one second, and as a burst.
    size_t SenderFramesPerSecond = kSenderFramesPerSecond;
    size_t SenderBytesPerSecond = kSenderBytesPerSecond;
    int32_t BadFrameLimit = 5;
    double ProbeIntervalSeconds = 2.0;
    double TimeSyncIntervalSeconds = 5.0;
    uint32_t Seed = 1;
    // The member property (a string) in which a member names its backend account, for the
    // directory the backend reads; only read while no authenticator is set.
    std::string IdentityProperty = "PlayfabId";
    // The region this server names to its clients, as the service writes it ("eu", "asia", ...).
    std::string Region = "eu";
    // A client in the lobby gets the room list and counts when it arrives, at its next frame after
    // the rooms changed, and at least this often,
    // with at most MaxListedRooms visible rooms (the fullest first).
    double RoomListIntervalSeconds = 1.0;
    size_t MaxListedRooms = 200;
    // Seconds, monotonic; the steady clock when empty.
    std::function<double()> Clock;
    // Reads relayed calls and room values for the match ledger; none records no match.
    std::shared_ptr<RoomObserver> Observer;
};

class RoomServer final : public RoomDirectory {
public:
    explicit RoomServer(RoomServerOptions options = {});
    ~RoomServer() override;
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // A new connection; its frames arrive on the link.
    std::shared_ptr<RoomLink> Open();
    // One frame from a connection; a closed or unknown connection's frames are ignored.
    void Receive(int32_t connection, std::span<const uint8_t> frame);
    // Once per frame of the connection's client: counts its frame, sends the probes and time syncs due.
    void Tick(int32_t connection);
    // The connection ends: it leaves its room (the others see it leave) and its link closes.
    void Close(int32_t connection);

    double Now() const;

    // Checks a connection's custom authentication (account, token), e.g. against the backend that
    // issued the token; called without the server's lock held. Once one is set, the directory
    // names only accounts proven this way: a connection whose check fails is dropped, one without
    // authentication has no account, and what members publish under IdentityProperty is ignored.
    using Authenticator = std::function<bool(const std::string& account, const std::string& token)>;
    void SetAuthenticator(Authenticator authenticator);

    // Test controls.
    void SetLatencyFrames(int32_t connection, int32_t frames);
    void SetLatencySeconds(int32_t connection, double seconds);
    void SetStreamLoss(int32_t connection, double probability);
    void SetRoundTripOverride(int32_t connection, std::optional<int32_t> milliseconds);
    void DelayTimeSync(int32_t connection, double seconds);

    // For checks.
    std::vector<std::string> RoomNames() const;
    // The round trip the server measured for a connection, ms; none before the first probe came back.
    std::optional<int32_t> RoundTripOf(int32_t connection) const;
    bool IsOpen(int32_t connection) const;
    // What the room holds at the server: its members' queued frames, kept calls and properties and
    // its own properties, in bytes; 0 for no such room. At most kMaxRoomBytes with the defaults.
    size_t RoomBytes(const std::string& room) const;

    // The directory of rooms for the backend (RoomDirectory); never reached from a client.
    std::vector<DirectoryRoom> RoomsWithMember(const std::string& account) const override;
    std::vector<LedgerMatch> MatchesWith(const std::string& account) const override;

private:
    struct Connection;
    struct Room;
    struct KeptCall {
        int32_t senderId;
        size_t bytes;  // its name and arguments on the wire
        Frame call;
    };

    Connection* Find(int32_t connection);
    const Connection* Find(int32_t connection) const;
    // proven: the account a custom authentication of a Connect frame proved; failed: it did not.
    void Handle(Connection& c, Frame& f, const std::optional<std::string>& proven = std::nullopt, bool failed = false);
    // The frame that relays a received call or stream update to the members: the sender's text
    // and values, stamped with its id and the server's time.
    Frame& RelayFrame(FrameKind kind, int32_t senderId, Frame& received);
    void Send(Connection& c, const Frame& f);
    // To every member of the room, the sender included.
    void SendToMembers(Room& room, const Frame& f);
    void SendError(Connection& c, const std::string& text);
    // The member's measured round trip, as the room's members are told it.
    static Frame MemberRoundTrip(int32_t memberId, int32_t milliseconds);
    void Fail(Connection& c, FailedOperation op, int32_t code, const std::string& text);
    void CreateRoom(Connection& c, Frame& f);
    // The join frames carry the joiner's member properties as their one member record.
    void JoinRoom(Connection& c, Frame& f);
    void JoinRandom(Connection& c, Frame& f);
    // False, with the joiner told why, when it cannot enter: the room has no ids left, or the
    // joiner could not be sent the room.
    bool Enter(Connection& c, Room& room, FailedOperation op, Frame& request);
    void Leave(Connection& c, bool tellLeaver);
    void SetRoomProperties(Connection& c, Frame& f);
    void SetMemberProperties(Connection& c, Frame& f);
    void SendCall(Connection& c, Frame& f);
    void SendStream(Connection& c, Frame& f);
    void Drop(Connection& c, const std::string& reason);
    // Takes a received frame from the connection's budget; false when it is over it (the frame is
    // dropped, and a connection that keeps on is dropped too).
    bool Charge(Connection& c, size_t bytes);
    // A write the member may not make: logged once per member and kind, answered with an error.
    void Refuse(Connection& c, const std::string& what, const std::string& reason);
    void DropOverflowed();
    void SendRoomList(Connection& c);
    Room* RoomOf(const Connection& c);
    Connection* MemberConnection(Room& room, int32_t memberId);
    // The backend account the directory names for the member; empty for none.
    std::string AccountOf(const Room& room, int32_t memberId) const;

    class LogsAfterUnlock;
    class LogSink;
    // Under the mutex: a line to log once it is released.
    void Note(std::string line);

    RoomServerOptions m_options;
    mutable std::mutex m_mutex;
    Authenticator m_authenticator;
    std::map<int32_t, std::unique_ptr<Connection>> m_connections;
    std::map<std::string, std::unique_ptr<Room>> m_rooms;
    int32_t m_nextConnection = 1;
    int64_t m_nextRoomSequence = 1;
    std::mt19937 m_random;
    uint64_t m_lobbyVersion = 0;  // counts changes of rooms, members and room values
    Bytes m_scratch;
    mutable MatchLedger m_ledger;  // guarded by m_mutex
    Frame m_relay;                 // guarded by m_mutex: the frame relayed calls and streams go out in
    std::vector<std::string>* m_logSink = nullptr;  // guarded by m_mutex: the lines of the call holding it
};

}  // namespace realtime
