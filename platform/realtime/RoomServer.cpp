/*
 * Runs the rooms in memory: it decodes client frames, applies them to the sender's connection and
 * room, and queues the replies and relays on each member's RoomLink. Receive checks the frame and
 * the sender's budget and passes it to Handle, while Tick, called per connection, advances the
 * link's frame count and sends probes, time syncs and room lists. Such entry points lock one
 * mutex, and the handlers beneath them expect it held, sharing m_scratch for encoding and m_relay
 * for relayed frames. Send only marks an overfull link, and DropOverflowed drops it once the rooms
 * are no longer being iterated. Joins, leaves and master changes also go to the match ledger.
 */
#include "platform/realtime/RoomServer.h"

#include "platform/engine/Log.h"
#include "platform/realtime/FrameCodec.h"
#include "platform/realtime/LobbyFilter.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

namespace realtime {

// One client's state, kept in m_connections until Close erases it. A dropped or disconnected
// client keeps its entry with the link marked closed, so looking up its id still works and its
// later frames are ignored.
struct RoomServer::Connection {
    int32_t id = 0;
    std::shared_ptr<RoomLink> link;
    bool connected = false;
    std::string room;  // empty: in the lobby
    // Zero outside a room; ids within a room start at 1. Leave resets it together with the room
    // name.
    int32_t memberId = 0;
    int32_t badFrames = 0;
    // Compared with the next decode error, so a run of identical bad frames is logged once while
    // each one still counts in badFrames.
    std::string lastBadFrame;
    // Controls.
    int32_t latencyFrames = 0;
    // Used by Send when it queues a frame: frames already on the link keep the due time they were
    // given.
    double latencySeconds = 0.0;
    double streamLoss = 0.0;
    std::optional<int32_t> roundTripOverride;
    // Two meanings: before Connect it holds a plain delay in seconds, and Connect adds the current
    // time to turn it into a moment on the server's clock.
    double timeSyncNotBefore = 0.0;
    // Probes and time.
    int32_t probeSequence = 0;
    // Set while a probe awaits its reply, which also holds back the next probe.
    std::optional<double> probeSentAt;
    // Far enough in the past that the first interval check passes whatever the clock reads, so the
    // first probe, sync and list don't wait out an interval.
    double lastProbeAt = -1e300;
    // Empty until the first probe is answered. It belongs to the connection and not the room, so a
    // value measured in the lobby is still there when the client joins.
    std::optional<int32_t> roundTrip;
    double lastTimeSyncAt = -1e300;
    double lastRoomListAt = -1e300;
    // The m_lobbyVersion of the last list sent; a difference makes Tick send a new list without
    // waiting for the interval.
    uint64_t listedVersion = 0;
    // The backend account the connection's authentication proved; empty without one.
    std::string account;
    bool overflowed = false;  // dropped once the frame being handled is done
    // The sending budget: what the connection may still send now, refilled at the budget's rate up
    // to one second of it, and the excess dropped past it, forgiven at a quarter of that rate.
    double budgetFrames = 0.0;
    double budgetBytes = 0.0;
    double budgetAt = 0.0;
    double excessFrames = 0.0;
    double excessBytes = 0.0;
    bool overBudgetLogged = false;
    // The refusals already logged for this connection; a handful of fixed reasons.
    std::set<std::string> refusalsLogged;
};

// A room lives as long as it has members: CreateRoom puts the creator in at once, and Leave erases
// the room with its last member. Pointers to it must not be used after a Leave that may have
// emptied it.
struct RoomServer::Room {
    std::string name;
    RoomOptions options;
    Properties props;
    struct Member {
        int32_t id;
        // The connection's id and not a pointer, so a lookup through Find gives null when the
        // connection is gone.
        int32_t connection;
        Properties props;
    };
    // Enter appends with rising ids and nothing reorders the list, which lets Leave take the front
    // as the lowest id.
    std::vector<Member> members;  // join order, so ids ascend
    int32_t nextMemberId = 1;
    // Zero only until the first member enters; Enter reads that as \"the joiner becomes master\".
    int32_t masterId = 0;
    // Identifies the room in the ledger and the directory, where a name could return with a later
    // room. A lower number also means an older room, which JoinRandom uses to break ties.
    int64_t sequence = 0;
    // Replayed to each joiner by Enter. Calls leave the list when their sender asks, or when he
    // leaves a room that has CleanupCacheOnLeave set.
    std::vector<KeptCall> kept;  // in send order
    bool idsSpentLogged = false;

    // Null when the id isn't in the room. The pointer goes into the members vector, so a join or a
    // leave invalidates it.
    Member* FindMember(int32_t id) {
        for (Member& m : members) {
            if (m.id == id) return &m;
        }
        return nullptr;
    }
    // A MaxPlayers of 0 means no limit of the room's own, so the server's ceiling applies; a
    // larger limit than the ceiling is cut down to it.
    size_t Capacity() const {
        return options.MaxPlayers == 0 ? kMaxMembersPerRoom : std::min<size_t>(options.MaxPlayers, kMaxMembersPerRoom);
    }
    bool IsFull() const { return members.size() >= Capacity(); }
    // Added up from the list on each call, so there is no running total to keep in step when kept
    // calls are removed.
    size_t KeptBytesOf(int32_t memberId) const {
        size_t bytes = 0;
        for (const KeptCall& k : kept) {
            if (k.senderId == memberId) bytes += k.bytes;
        }
        return bytes;
    }
};

namespace {

// The default clock is monotonic: a change of the system's wall time doesn't disturb budgets,
// intervals or round trips.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}


}  // namespace

// Server lines are logged once the server's mutex is released, so a log callback that calls into
// the room service cannot deadlock it: a call declares LogsAfterUnlock before its lock and
// LogSink after it, so the sink closes under the lock and the lines are written after it.
class RoomServer::LogsAfterUnlock {
public:
    // Runs after the lock_guard declared below it has been destroyed, since locals are destroyed
    // in reverse order. Moving the declaration after the lock would write the lines with the mutex
    // held.
    ~LogsAfterUnlock() {
        for (const std::string& line : lines) engine::LogError(line);
    }
    std::vector<std::string> lines;
};

// Points m_logSink at the caller's line list for the length of one locked call. The pointer is
// cleared before the mutex is released, so another thread never finds it aimed at a finished
// call's stack.
class RoomServer::LogSink {
public:
    LogSink(RoomServer& server, LogsAfterUnlock& logs) : m_server(server) { m_server.m_logSink = &logs.lines; }
    ~LogSink() { m_server.m_logSink = nullptr; }

private:
    RoomServer& m_server;
};

// Takes a line to log from code running under the lock. Without an open sink the line is written
// at once, so an entry point that can reach Note while holding the mutex needs both
// LogsAfterUnlock and LogSink.
void RoomServer::Note(std::string line) {
    if (m_logSink) m_logSink->push_back(std::move(line));
    else engine::LogError(line);
}

// The seed fixes the sequence of random numbers behind simulated stream loss. A clock can be
// passed in the options, and all the server's timing then follows it.
RoomServer::RoomServer(RoomServerOptions options) : m_options(std::move(options)), m_random(m_options.Seed) {
    if (!m_options.Clock) m_options.Clock = SteadySeconds;
}

// Links are shared with whoever called Open and can outlive the server, so they are marked closed
// here for their holders to see.
RoomServer::~RoomServer() {
    std::lock_guard lock(m_mutex);
    for (auto& [id, c] : m_connections) c->link->Closed = true;
}

double RoomServer::Now() const { return m_options.Clock(); }

// Registers a connection that isn't connected yet: Handle answers it with an error for anything
// but a Connect frame. The caller shares ownership of the link.
std::shared_ptr<RoomLink> RoomServer::Open() {
    std::lock_guard lock(m_mutex);
    auto c = std::make_unique<Connection>();
    c->id = m_nextConnection++;
    c->link = std::make_shared<RoomLink>(c->id);
    // The budget starts full, so a new client can send a whole second's worth at once, as it does
    // when joining.
    c->budgetFrames = static_cast<double>(m_options.SenderFramesPerSecond);
    c->budgetBytes = static_cast<double>(m_options.SenderBytesPerSecond);
    c->budgetAt = Now();
    auto link = c->link;
    m_connections.emplace(c->id, std::move(c));
    return link;
}

// Null for an id that was never opened or has been closed. The caller must hold the mutex for as
// long as it uses the pointer.
RoomServer::Connection* RoomServer::Find(int32_t connection) {
    auto it = m_connections.find(connection);
    return it == m_connections.end() ? nullptr : it->second.get();
}

const RoomServer::Connection* RoomServer::Find(int32_t connection) const {
    auto it = m_connections.find(connection);
    return it == m_connections.end() ? nullptr : it->second.get();
}

// Null in the lobby. Rooms are looked up by name each time, so a connection holds no pointer that
// could outlast its room.
RoomServer::Room* RoomServer::RoomOf(const Connection& c) {
    if (c.room.empty()) return nullptr;
    auto it = m_rooms.find(c.room);
    return it == m_rooms.end() ? nullptr : it->second.get();
}

// Null when either the member or his connection is gone.
RoomServer::Connection* RoomServer::MemberConnection(Room& room, int32_t memberId) {
    Room::Member* m = room.FindMember(memberId);
    return m ? Find(m->connection) : nullptr;
}

// Send never drops a connection itself, so the members list can't change under this loop.
void RoomServer::SendToMembers(Room& room, const Frame& f) {
    for (auto& m : room.members) {
        if (Connection* to = Find(m.connection)) Send(*to, f);
    }
}

// Encodes a frame and queues it on the connection's link with its simulated delay. Nothing is
// reported to the caller: a frame over the limits is logged and skipped, a lost or surplus stream
// frame vanishes, and a full link marks the connection.
void RoomServer::Send(Connection& c, const Frame& f) {
    if (!FrameCodec::Encode(f, m_scratch)) {
        Note("Room server: a frame for connection " + std::to_string(c.id) + " is over the frame limits; not sent");
        return;
    }
    const bool stream = f.Kind == FrameKind::Stream;
    // The distribution gives values from 0 up to but not including 1, so a loss of 1.0 drops each
    // stream frame and 0.25 about one in four. At 0 no random number is drawn.
    if (stream && c.streamLoss > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < c.streamLoss) return;
    // Tick advances the link's frame count, so with the count at 10 and a latency of 3 the frame
    // is due at 13. The delay in seconds is separate, and 0.0 is passed when there is none.
    const int64_t atFrame = c.link->Frame.load() + c.latencyFrames;
    const double atSeconds = c.latencySeconds > 0.0 ? Now() + c.latencySeconds : 0.0;
    // Stream updates are unreliable: past their share of the link they are dropped, so the rest is
    // always there for reliable frames.
    const size_t share = stream ? kStreamShareOfLink : 1;
    if (c.link->Push(m_scratch, atFrame, atSeconds, m_options.MaxQueuedFramesPerLink / share,
                     m_options.MaxQueuedBytesPerLink / share)) {
        return;
    }
    // A closed link refusing a frame is not an overflow, so it must not be marked for a second
    // drop.
    if (stream || c.link->Closed) return;
    // A client that lets its link fill with reliable frames has stopped reading: it is dropped
    // once the frame being handled is done (the room may be mid-iteration here).
    c.overflowed = true;
}

// For requests that have no operation code to answer with; the connection and its room stay as
// they are.
void RoomServer::SendError(Connection& c, const std::string& text) {
    Frame f;
    f.Kind = FrameKind::Error;
    f.Text = text;
    Send(c, f);
}

// Tells the client which create or join failed and why: the operation travels in Flags and the
// error code in Other. The connection stays in the lobby, or in its present room, and may try
// again.
void RoomServer::Fail(Connection& c, FailedOperation op, int32_t code, const std::string& text) {
    Frame f;
    f.Kind = FrameKind::OperationFailed;
    f.Flags = static_cast<uint8_t>(op);
    f.Other = code;
    f.Text = text;
    Send(c, f);
}

// Receive copies the authenticator under the lock, so a check already running finishes with the
// old one and later connects use the new.
void RoomServer::SetAuthenticator(Authenticator authenticator) {
    std::lock_guard lock(m_mutex);
    m_authenticator = std::move(authenticator);
}

// Entry point for a client's bytes, called from the sending thread. Decoding and the
// authentication check run before the lock, so neither holds up other clients; the budget, the
// state checks and the handling follow under it.
void RoomServer::Receive(int32_t connection, std::span<const uint8_t> bytes) {
    // Each sending thread decodes into a frame it keeps, so a steady stream of frames allocates
    // nothing; a nested receive on the same thread takes a fresh one.
    thread_local Frame t_frame;
    thread_local bool t_frameInUse = false;
    Frame nested;
    const bool outer = !t_frameInUse;
    Frame& decoded = outer ? t_frame : nested;
    t_frameInUse = true;
    // Frees the thread's frame on each return path. A nested receive leaves the flag alone,
    // because the outer call is still using the frame.
    struct Release {
        bool outer;
        ~Release() {
            if (outer) t_frameInUse = false;
        }
    } release{outer};
    std::string error;
    Frame* f = FrameCodec::DecodeInto(bytes, decoded, &error) ? &decoded : nullptr;
    // A custom authentication is checked before the lock is taken: the check may ask the backend,
    // which asks this server for its directory under its own lock.
    std::optional<std::string> proven;
    bool authenticationFailed = false;
    if (f && f->Kind == FrameKind::Connect && f->Flags == static_cast<uint8_t>(AuthValues::Type::Custom)) {
        // A copy, so that the check can run with the mutex released even if SetAuthenticator
        // replaces the original meanwhile.
        Authenticator check;
        {
            std::lock_guard lock(m_mutex);
            check = m_authenticator;
        }
        // Both pointers lead into the decoded frame, which must stay untouched while the check
        // runs; that is why a receive nested inside the check decodes into a frame of its own.
        const std::string* account = f->Values.size() == 2 ? std::get_if<std::string>(&f->Values[0]) : nullptr;
        const std::string* token = f->Values.size() == 2 ? std::get_if<std::string>(&f->Values[1]) : nullptr;
        // With an authenticator set, a custom connect passes only with exactly two strings, a
        // non-empty account and a positive check. Without one it goes on with no proven account.
        // The outcome is carried to Handle, since the connection may only be touched under the
        // lock.
        if (check) {
            if (account && token && !account->empty() && check(*account, *token)) proven = *account;
            else authenticationFailed = true;
        }
    }
    LogsAfterUnlock logs;
    std::lock_guard lock(m_mutex);
    LogSink sink(*this, logs);
    Connection* c = Find(connection);
    // A connection the server dropped (or that disconnected) stays so: its frames are ignored.
    if (!c || c->link->Closed) return;
    // Charged before the decode result is looked at, so bad frames use up the budget too.
    if (!Charge(*c, bytes.size())) {
        DropOverflowed();
        return;
    }
    // Relies on the order of FrameKind: client kinds are numbered below LobbyJoined and server
    // kinds from it on. A new kind placed on the wrong side would be rejected here or let through
    // to Handle.
    if (f && static_cast<uint8_t>(f->Kind) >= static_cast<uint8_t>(FrameKind::LobbyJoined)) {
        f = nullptr;
        error = "a server frame came from a client";
    }
    if (!f) {
        ++c->badFrames;
        if (error != c->lastBadFrame) {
            Note("Room server: dropped a bad frame from connection " + std::to_string(c->id) + ": " + error);
            c->lastBadFrame = error;
        }
        // The count covers the connection's whole life, as good frames in between don't reset it.
        if (c->badFrames >= m_options.BadFrameLimit) Drop(*c, "it kept sending bad frames");
        return;
    }
    Handle(*c, *f, proven, authenticationFailed);
    DropOverflowed();
}

// Returns whether the frame may be handled. Refill and forgiveness are worked out from the time
// since the last frame, so no timer is needed. It may drop the connection, so the caller must stop
// on false.
bool RoomServer::Charge(Connection& c, size_t bytes) {
    const double now = Now();
    // A clock that stepped back counts as no time passed, instead of taking budget away.
    const double elapsed = std::max(0.0, now - c.budgetAt);
    c.budgetAt = now;
    const auto frameRate = static_cast<double>(m_options.SenderFramesPerSecond);
    const auto byteRate = static_cast<double>(m_options.SenderBytesPerSecond);
    // At 100 frames a second, a budget of 20 left half a second ago is now 70; after two idle
    // seconds it is 100 and not 220, because of the cap.
    c.budgetFrames = std::min(frameRate, c.budgetFrames + elapsed * frameRate);
    c.budgetBytes = std::min(byteRate, c.budgetBytes + elapsed * byteRate);
    // At a rate of 100 the excess shrinks by 25 a second, so a steady 120 frames a second loses
    // its surplus 20 but never builds up, while 225 adds 125 and sheds 25, passing the limit after
    // about a second.
    c.excessFrames = std::max(0.0, c.excessFrames - elapsed * frameRate / 4.0);
    c.excessBytes = std::max(0.0, c.excessBytes - elapsed * byteRate / 4.0);
    const auto size = static_cast<double>(bytes);
    // Both budgets must cover the frame, and neither is touched if one falls short. As budgetBytes
    // is capped at one second's rate, a frame larger than that rate can't pass however long the
    // client waits.
    if (c.budgetFrames >= 1.0 && c.budgetBytes >= size) {
        c.budgetFrames -= 1.0;
        c.budgetBytes -= size;
        return true;
    }
    c.excessFrames += 1.0;
    c.excessBytes += size;
    if (!c.overBudgetLogged) {
        c.overBudgetLogged = true;
        Note("Room server: connection " + std::to_string(c.id) + (c.memberId ? " (member " + std::to_string(c.memberId) + ")" : "") +
             " is over its budget of " + std::to_string(m_options.SenderFramesPerSecond) + " frames and " +
             std::to_string(m_options.SenderBytesPerSecond) + " bytes a second; its excess is dropped");
    }
    // A whole second's worth of excess, in frames or in bytes, is what turns dropped frames into a
    // dropped connection.
    if (c.excessFrames > frameRate || c.excessBytes > byteRate) Drop(c, "it kept sending past its budget");
    return false;
}

// Logs the first refusal of each kind for a connection but answers each one. The set is keyed by
// the fixed text in what, so that must not carry client data or it would grow without bound.
void RoomServer::Refuse(Connection& c, const std::string& what, const std::string& reason) {
    if (c.refusalsLogged.insert(what).second) {
        Note("Room server: refused " + what + " from member " + std::to_string(c.memberId) + " (connection " +
             std::to_string(c.id) + "): " + reason);
    }
    SendError(c, reason);
}

// Called when no room is being iterated, since Drop makes the client leave its room. Drop closes
// the link but leaves the map entry in place, so this loop's iterator stays valid.
void RoomServer::DropOverflowed() {
    for (auto& [id, c] : m_connections) {
        if (c->overflowed && !c->link->Closed) Drop(*c, "its link is full");
    }
}

// Dispatches one decoded frame, under the lock. The handlers may swap or move the frame's contents
// out, so nothing after a handler should read them.
void RoomServer::Handle(Connection& c, Frame& f, const std::optional<std::string>& proven, bool failed) {
    if (!c.connected && f.Kind != FrameKind::Connect) {
        SendError(c, "Not connected");
        return;
    }
    switch (f.Kind) {
        case FrameKind::Connect: {
            if (c.connected) return SendError(c, "Already connected");
            // The token is never logged.
            if (failed) return Drop(c, "custom authentication failed");
            c.connected = true;
            c.account = proven.value_or(std::string());
            // Turns a delay set before connecting into a moment: 2.0 stored earlier and a clock at
            // 100 give 102. Without a delay it is simply now, and the next tick may sync.
            c.timeSyncNotBefore += Now();
            Frame reply;
            reply.Kind = FrameKind::LobbyJoined;
            reply.Text = m_options.Region;
            Send(c, reply);
            SendRoomList(c);
            return;
        }
        case FrameKind::CreateRoom: return CreateRoom(c, f);
        case FrameKind::JoinRoom: return JoinRoom(c, f);
        case FrameKind::JoinRandomRoom: return JoinRandom(c, f);
        case FrameKind::LeaveRoom: {
            if (c.room.empty()) return SendError(c, "Not in a room");
            return Leave(c, true);
        }
        case FrameKind::SetRoomProperties: return SetRoomProperties(c, f);
        case FrameKind::SetMemberProperties: return SetMemberProperties(c, f);
        case FrameKind::SetRoomFlags: {
            Room* room = RoomOf(c);
            if (!room) return SendError(c, "Not in a room");
            if (room->masterId != c.memberId) return Refuse(c, "room flags", "Only the master opens, closes, shows or hides the room");
            // Bit 1 is open and bit 2 is visible, and both are always written: a Flags of 2 shows
            // the room but closes it. A caller changing one must send the other's present value
            // too.
            room->options.IsOpen = f.Flags & 1;
            room->options.IsVisible = f.Flags & 2;
            // Has lobby clients sent a fresh list at their next tick.
            ++m_lobbyVersion;
            Frame out;
            out.Kind = FrameKind::RoomFlagsChanged;
            out.Flags = f.Flags & 3;
            SendToMembers(*room, out);
            return;
        }
        case FrameKind::SendCall: return SendCall(c, f);
        case FrameKind::RemoveKeptCalls: {
            Room* room = RoomOf(c);
            if (!room) return SendError(c, "Not in a room");
            // Only the sender's own calls go, and the rest keep their order for the next joiner.
            std::erase_if(room->kept, [&](const KeptCall& k) { return k.senderId == c.memberId; });
            return;
        }
        case FrameKind::SendStream: return SendStream(c, f);
        case FrameKind::SetMaster: {
            Room* room = RoomOf(c);
            if (!room) return SendError(c, "Not in a room");
            if (room->masterId != c.memberId) return SendError(c, "Only the master can hand the master over");
            if (!room->FindMember(f.MemberId)) return SendError(c, "No member " + std::to_string(f.MemberId));
            // Handing the master to its present holder does nothing and tells nobody.
            if (room->masterId == f.MemberId) return;
            room->masterId = f.MemberId;
            m_ledger.SetMaster(room->sequence, f.MemberId);
            Frame out;
            out.Kind = FrameKind::MasterChanged;
            out.MemberId = f.MemberId;
            SendToMembers(*room, out);
            return;
        }
        case FrameKind::ProbeReply: {
            // The sequence must match the latest probe and one must be outstanding, so a second
            // reply to the same probe can't change the measurement.
            if (!c.probeSentAt || f.Other != c.probeSequence) return;  // stale or made up
            const double ms = (Now() - *c.probeSentAt) * 1000.0;
            c.probeSentAt.reset();
            // The measured time includes any latency simulated on the way out. An override
            // replaces it, though a reply is still what triggers the report.
            c.roundTrip = c.roundTripOverride ? *c.roundTripOverride : static_cast<int32_t>(ms);
            Frame out;
            out.Kind = FrameKind::RoundTrip;
            out.Other = *c.roundTrip;
            Send(c, out);
            // Everyone in the room hears of it, the measured client included.
            if (Room* room = RoomOf(c)) SendToMembers(*room, MemberRoundTrip(c.memberId, *c.roundTrip));
            return;
        }
        case FrameKind::Disconnect: {
            // Leave must come first, as it needs the room name and member id; the others are told
            // as for an ordinary leave, and the client itself gets no Left frame.
            if (!c.room.empty()) Leave(c, false);
            c.link->Closed = true;
            c.connected = false;
            return;
        }
        default: return;
    }
}

// Makes the room, then puts the creator in through Enter, as for any join. All checks come before
// the room exists; only Enter can fail afterwards, and then the room is taken back.
void RoomServer::CreateRoom(Connection& c, Frame& f) {
    if (!c.room.empty()) return Fail(c, FailedOperation::Create, RoomErrorCode::InvalidOperation, "Already in a room");
    std::string name = f.Text;
    if (name.empty()) {
        // The counter also numbers rooms, so names and sequences share it: with the counter at 5
        // the name is \"room-5\" and the room's sequence becomes 6. The loop skips names that
        // clients have already taken.
        do name = "room-" + std::to_string(m_nextRoomSequence++);
        while (m_rooms.count(name));
    }
    if (m_rooms.count(name)) {
        // Join-or-create: the named room exists, so this is a join, answered as one.
        if (f.Flags & 1) return JoinRoom(c, f);
        return Fail(c, FailedOperation::Create, RoomErrorCode::NameTaken, "A room named \"" + name + "\" exists");
    }
    // Measured as if the batch were applied to an empty room, which is what happens next.
    if (CountAfterBatch({}, f.Batch) > m_options.MaxRoomProperties) {
        return Fail(c, FailedOperation::Create, RoomErrorCode::InvalidOperation, "Too many room properties");
    }
    if (FrameCodec::PropertyBytesAfter({}, f.Batch) > m_options.MaxRoomPropertyBytes) {
        return Fail(c, FailedOperation::Create, RoomErrorCode::InvalidOperation,
                    "Room properties over " + std::to_string(m_options.MaxRoomPropertyBytes) + " bytes");
    }
    auto room = std::make_unique<Room>();
    room->name = name;
    room->options = f.Options;
    ApplyBatch(room->props, f.Batch);
    room->sequence = m_nextRoomSequence++;
    // The reference stays valid after the move because the map takes over the pointer and the room
    // itself doesn't move.
    Room& ref = *room;
    m_rooms.emplace(name, std::move(room));
    m_ledger.SetNow(Now());
    // The ledger must know the room before Enter records the join and the master under its
    // sequence.
    m_ledger.OpenRoom(ref.sequence);
    // The creator's values are the room's first, as if its master had written them.
    if (m_options.Observer) m_options.Observer->OnRoomValues(m_ledger, ref.sequence, f.Batch);
    if (!Enter(c, ref, FailedOperation::Create, f)) {
        // Undoes the opening above, so no room without members is left in the map or the ledger.
        m_ledger.CloseRoom(ref.sequence);
        m_rooms.erase(name);
    }
}

// Each refusal carries its own code so the client can tell them apart. A room both closed and full
// reports closed, as that is tested first.
void RoomServer::JoinRoom(Connection& c, Frame& f) {
    const std::string& name = f.Text;
    if (!c.room.empty()) return Fail(c, FailedOperation::Join, RoomErrorCode::InvalidOperation, "Already in a room");
    auto it = m_rooms.find(name);
    if (it == m_rooms.end()) return Fail(c, FailedOperation::Join, RoomErrorCode::NoSuchRoom, "No room named \"" + name + "\"");
    Room& room = *it->second;
    if (!room.options.IsOpen) return Fail(c, FailedOperation::Join, RoomErrorCode::RoomClosed, "The room is closed");
    if (room.IsFull()) return Fail(c, FailedOperation::Join, RoomErrorCode::RoomFull, "The room is full");
    Enter(c, room, FailedOperation::Join, f);
}

// Looks through all rooms that are open, visible and not full, and joins the best match. The
// filter sees a room's values along with its LobbyKeys.
void RoomServer::JoinRandom(Connection& c, Frame& f) {
    const std::string& filterText = f.Text;
    if (!c.room.empty()) return Fail(c, FailedOperation::JoinRandom, RoomErrorCode::InvalidOperation, "Already in a room");
    std::string error;
    const auto filter = LobbyFilter::Parse(filterText, &error);
    if (!filter) {
        return Fail(c, FailedOperation::JoinRandom, RoomErrorCode::FilterDoesNotParse, "The lobby filter does not parse: " + error);
    }
    Room* best = nullptr;
    for (auto& [name, room] : m_rooms) {
        if (!room->options.IsOpen || !room->options.IsVisible || room->IsFull()) continue;
        if (!filter->Matches(room->props, room->options.LobbyKeys)) continue;
        // The fullest match first, the older one of two as full.
        if (!best || room->members.size() > best->members.size() ||
            (room->members.size() == best->members.size() && room->sequence < best->sequence)) {
            best = room.get();
        }
    }
    if (!best) return Fail(c, FailedOperation::JoinRandom, RoomErrorCode::NoMatchFound, "No open room matches");
    Enter(c, *best, FailedOperation::JoinRandom, f);
}

// The last step of create, join and random join; callers have checked that the room has a place.
// On false the client has been told through Fail and neither the members nor the next id have
// changed, which CreateRoom relies on to remove its new room.
bool RoomServer::Enter(Connection& c, Room& room, FailedOperation op, Frame& request) {
    ++m_lobbyVersion;
    // Ids are never reused and go out as 16-bit player ids: past the last one, nobody joins.
    if (room.nextMemberId > kMaxMemberId) {
        if (!room.idsSpentLogged) {
            room.idsSpentLogged = true;
            Note("Room server: room \"" + room.name + "\" has given out every member id up to " + std::to_string(kMaxMemberId) +
                 "; joins are refused");
        }
        Fail(c, op, RoomErrorCode::RoomFull, "The room has given out every member id; join another room");
        return false;
    }
    const int32_t id = room.nextMemberId;
    Properties own;
    // The client's own properties come in the first member record; a request without one joins
    // with none.
    if (!request.Members.empty()) own = std::move(request.Members.front().Props);
    // Oversized properties don't block the join: the member enters with none at all rather than
    // with part of them.
    if (own.size() > m_options.MaxMemberProperties || FrameCodec::PropertyBytes(own) > m_options.MaxMemberPropertyBytes) {
        Note("Room server: connection " + std::to_string(c.id) + " joined with too many member properties; they were left out");
        own.clear();
    }
    // Worked out before the room is changed, because the joined frame must already name the
    // master: the first member names himself.
    const int32_t master = room.masterId == 0 ? id : room.masterId;

    Frame joined;
    joined.Kind = FrameKind::Joined;
    joined.MemberId = master;
    joined.Other = id;
    joined.Flags = op == FailedOperation::Create ? 1 : 0;
    joined.Text = room.name;
    joined.Options = room.options;
    // The joined frame is a full snapshot: the room's options and values, the earlier members and
    // the joiner last. Later frames only carry changes to it.
    joined.Batch.assign(room.props.begin(), room.props.end());
    for (const auto& m : room.members) joined.Members.push_back({m.id, m.props});
    joined.Members.push_back({id, own});
    // The joiner must be able to read the room before anyone sees it enter.
    if (!FrameCodec::Encode(joined, m_scratch)) {
        Fail(c, op, RoomErrorCode::InvalidOperation, "The room and its members are too large to join");
        return false;
    }

    ++room.nextMemberId;
    room.members.push_back({id, c.id, std::move(own)});
    // True only for a room's first member, as later joiners find a master set.
    const bool newMaster = room.masterId != master;
    room.masterId = master;
    c.room = room.name;
    c.memberId = id;
    m_ledger.SetNow(Now());
    // Comes after the member was added, because AccountOf searches the room's members for the id.
    m_ledger.Join(room.sequence, id, AccountOf(room, id));
    if (newMaster) m_ledger.SetMaster(room.sequence, master);
    if (m_options.Observer && !room.members.back().props.empty()) {
        const Properties& props = room.members.back().props;
        m_options.Observer->OnMemberProperties(m_ledger, room.sequence, id, PropertyBatch(props.begin(), props.end()));
    }
    // The snapshot goes out before any other frame about this room, so the client knows the
    // members that later frames refer to.
    Send(c, joined);

    Frame entered;
    entered.Kind = FrameKind::MemberJoined;
    entered.MemberId = id;
    entered.Batch.assign(room.members.back().props.begin(), room.members.back().props.end());
    for (const auto& m : room.members) {
        // The joiner already found himself in the snapshot.
        if (m.id == id) continue;
        if (Connection* to = Find(m.connection)) Send(*to, entered);
    }
    // The round trips measured so far: the joiner's to everyone, the others' to the joiner.
    if (c.roundTrip) SendToMembers(room, MemberRoundTrip(id, *c.roundTrip));
    for (const auto& m : room.members) {
        const Connection* other = m.id == id ? nullptr : Find(m.connection);
        if (other && other->roundTrip) Send(c, MemberRoundTrip(m.id, *other->roundTrip));
    }
    // Kept calls come after the joined frame, in the order they were sent.
    for (const KeptCall& k : room.kept) Send(c, k.call);
    return true;
}

Frame RoomServer::MemberRoundTrip(int32_t memberId, int32_t milliseconds) {
    Frame f;
    f.Kind = FrameKind::MemberRoundTrip;
    f.MemberId = memberId;
    f.Other = milliseconds;
    return f;
}

// Takes the client out of his room, and removes the room itself if he was the last. With
// tellLeaver false he gets no Left frame, as when his connection is closing or Drop sends its own.
void RoomServer::Leave(Connection& c, bool tellLeaver) {
    ++m_lobbyVersion;
    Room* room = RoomOf(c);
    const int32_t id = c.memberId;
    // The connection is back in the lobby before anyone is told; the room pointer and member id
    // were taken first because both lookups depend on these fields.
    c.room.clear();
    c.memberId = 0;
    if (tellLeaver) {
        Frame left;
        left.Kind = FrameKind::Left;
        Send(c, left);
    }
    if (!room) return;
    std::erase_if(room->members, [&](const Room::Member& m) { return m.id == id; });
    // Without this option his calls go on being replayed to joiners. As ids aren't reused, no
    // later member can remove them as his own.
    if (room->options.CleanupCacheOnLeave) {
        std::erase_if(room->kept, [&](const KeptCall& k) { return k.senderId == id; });
    }
    m_ledger.SetNow(Now());
    m_ledger.Leave(room->sequence, id);
    if (room->members.empty()) {
        m_ledger.CloseRoom(room->sequence);
        m_rooms.erase(room->name);
        return;
    }
    if (room->masterId == id) {
        // With members 2, 5 and 7 and master 2 leaving, 5 takes over.
        room->masterId = room->members.front().id;  // the lowest id
        m_ledger.SetMaster(room->sequence, room->masterId);
    }
    Frame out;
    out.Kind = FrameKind::MemberLeft;
    out.MemberId = id;
    // Carries the master after the leave, changed or not, so no separate MasterChanged frame is
    // sent.
    out.Other = room->masterId;
    SendToMembers(*room, out);
}

// Both limits are tested against the result of the batch, not the batch alone, and before anything
// is applied: a refused batch changes none of the room's values.
void RoomServer::SetRoomProperties(Connection& c, Frame& f) {
    ++m_lobbyVersion;
    Room* room = RoomOf(c);
    if (!room) return SendError(c, "Not in a room");
    if (room->masterId != c.memberId) return Refuse(c, "room properties", "Only the master writes room properties");
    if (CountAfterBatch(room->props, f.Batch) > m_options.MaxRoomProperties) {
        return SendError(c, "Room properties refused: a room holds at most " + std::to_string(m_options.MaxRoomProperties));
    }
    if (FrameCodec::PropertyBytesAfter(room->props, f.Batch) > m_options.MaxRoomPropertyBytes) {
        return SendError(c, "Room properties refused: a room holds at most " + std::to_string(m_options.MaxRoomPropertyBytes) + " bytes");
    }
    ApplyBatch(room->props, f.Batch);
    if (m_options.Observer) {
        m_ledger.SetNow(Now());
        // Must stay ahead of the move below, which empties f.Batch.
        m_options.Observer->OnRoomValues(m_ledger, room->sequence, f.Batch);
    }
    Frame out;
    out.Kind = FrameKind::RoomPropertiesChanged;
    out.MemberId = c.memberId;
    out.Batch = std::move(f.Batch);
    // The writer gets the change back as well, so all members see it arrive from the server.
    SendToMembers(*room, out);
}

// The client can only write his own properties: the member is found by the connection's id, not by
// one in the frame. As with room properties, a batch over a limit is refused whole.
void RoomServer::SetMemberProperties(Connection& c, Frame& f) {
    Room* room = RoomOf(c);
    if (!room) return SendError(c, "Not in a room");
    Room::Member* self = room->FindMember(c.memberId);
    if (!self) return;
    if (CountAfterBatch(self->props, f.Batch) > m_options.MaxMemberProperties) {
        return SendError(c, "Member properties refused: a member holds at most " + std::to_string(m_options.MaxMemberProperties));
    }
    if (FrameCodec::PropertyBytesAfter(self->props, f.Batch) > m_options.MaxMemberPropertyBytes) {
        return SendError(c, "Member properties refused: a member holds at most " + std::to_string(m_options.MaxMemberPropertyBytes) +
                                " bytes");
    }
    ApplyBatch(self->props, f.Batch);
    // Without an authenticator the account comes from one of these properties, so any change may
    // have altered it.
    m_ledger.SetAccount(room->sequence, c.memberId, AccountOf(*room, c.memberId));
    if (m_options.Observer) {
        m_ledger.SetNow(Now());
        m_options.Observer->OnMemberProperties(m_ledger, room->sequence, c.memberId, f.Batch);
    }
    Frame out;
    out.Kind = FrameKind::MemberPropertiesChanged;
    out.MemberId = c.memberId;
    out.Batch = std::move(f.Batch);
    SendToMembers(*room, out);
}

// Fills the shared relay frame and returns it. The result is valid until the next relay, and the
// received frame now holds an earlier relay's text and values, so callers must read those from the
// result. Its other fields, such as Flags and MemberId, are still intact.
Frame& RoomServer::RelayFrame(FrameKind kind, int32_t senderId, Frame& received) {
    // One frame, under the lock, its text and values swapped with the received frame's rather
    // than moved, so both keep their room and relaying a steady stream allocates nothing.
    Frame& out = m_relay;
    out.Kind = kind;
    out.MemberId = senderId;
    out.Other = received.Other;  // view id
    out.Flags = 0;
    out.SenderWasMaster = false;
    // The server's time, so receivers don't depend on the sender's clock.
    out.Time = Now();
    out.Text.swap(received.Text);
    out.Values.swap(received.Values);
    // Cleared rather than replaced, so the vector keeps its storage.
    out.Batch.clear();
    out.Members.clear();
    return out;
}

// Relays a call to the members its target names, reports it to the observer and, for kept targets,
// stores it for later joiners. A call refused for its target or the kept limits reaches nobody.
void RoomServer::SendCall(Connection& c, Frame& f) {
    Room* room = RoomOf(c);
    if (!room) return SendError(c, "Not in a room: call \"" + f.Text + "\" dropped");
    // Tested before the cast, so the switch below only sees known targets.
    if (f.Flags >= kRpcTargetCount) return SendError(c, "Unknown call target " + std::to_string(f.Flags));
    const auto target = static_cast<RpcTarget>(f.Flags);
    if (IsKept(target)) {
        const auto mine = std::count_if(room->kept.begin(), room->kept.end(),
                                        [&](const KeptCall& k) { return k.senderId == c.memberId; });
        if (static_cast<size_t>(mine) >= m_options.MaxKeptCallsPerMember) {
            return SendError(c, "Kept call \"" + f.Text + "\" refused: a member keeps at most " +
                                    std::to_string(m_options.MaxKeptCallsPerMember));
        }
    }
    size_t keptBytes = 0;
    if (IsKept(target)) {
        for (const Value& v : f.Values) keptBytes += FrameCodec::ValueBytes(v);
        keptBytes += f.Text.size();
        // Exactly at the limit is allowed: with 1000 bytes permitted and 900 kept, a call of 100
        // is stored and one of 150 is refused. The size is taken here because RelayFrame swaps the
        // values away.
        if (room->KeptBytesOf(c.memberId) + keptBytes > m_options.MaxKeptCallBytesPerMember) {
            return SendError(c, "Kept call \"" + f.Text + "\" refused: a member keeps at most " +
                                    std::to_string(m_options.MaxKeptCallBytesPerMember) + " bytes of calls");
        }
    }
    Frame& out = RelayFrame(FrameKind::Call, c.memberId, f);
    out.SenderWasMaster = room->masterId == c.memberId;

    auto sendTo = [&](const Room::Member& m) {
        if (Connection* to = Find(m.connection)) Send(*to, out);
    };
    switch (target) {
        case RpcTarget::All:  // the sender ran its own copy
        case RpcTarget::Others:
        case RpcTarget::AllBuffered:
        case RpcTarget::OthersBuffered:
            for (const auto& m : room->members) {
                if (m.id != c.memberId) sendTo(m);
            }
            break;
        case RpcTarget::AllViaServer:
        case RpcTarget::AllBufferedViaServer:
            // The sender is included and runs the call when it comes back, so he sees it in the
            // server's order like the others.
            for (const auto& m : room->members) sendTo(m);
            break;
        case RpcTarget::MasterClient:
            // A master calling himself gets the call back over his own link.
            if (Room::Member* master = room->FindMember(room->masterId)) sendTo(*master);
            break;
        case RpcTarget::Member:
            // A member who has left meanwhile is no error: the call is quietly dropped. The id can
            // still be read from f, as the swap only exchanged text and values.
            if (Room::Member* one = room->FindMember(f.MemberId)) sendTo(*one);
            break;
    }
    if (m_options.Observer) {
        m_ledger.SetNow(Now());
        // The text and values are passed by reference into the shared relay frame, so an observer
        // must copy whatever it wants to keep.
        m_options.Observer->OnCall(m_ledger, {room->sequence, c.memberId, out.SenderWasMaster, out.Other, out.Text, out.Values});
    }
    // Copies the frame, since the next relay overwrites it.
    if (IsKept(target)) room->kept.push_back({c.memberId, keptBytes, out});
}

// Relays a stream update to the other members. It is neither kept nor shown to the observer, and
// outside a room it is dropped without an error, unlike a call.
void RoomServer::SendStream(Connection& c, Frame& f) {
    Room* room = RoomOf(c);
    if (!room) return;
    const Frame& out = RelayFrame(FrameKind::Stream, c.memberId, f);
    for (const auto& m : room->members) {
        if (m.id == c.memberId) continue;
        if (Connection* to = Find(m.connection)) Send(*to, out);
    }
}

// Ends a connection from the server's side: the client leaves his room, gets his last frames and
// is closed. The entry stays in m_connections until Close.
void RoomServer::Drop(Connection& c, const std::string& reason) {
    Note("Room server: dropped connection " + std::to_string(c.id) + ": " + reason);
    const bool inRoom = !c.room.empty();
    if (inRoom) Leave(c, false);
    // In a room the client gets Left and then Disconnected. Otherwise there is one frame, front
    // and back are the same, and the second assignment makes it Disconnected.
    std::vector<Frame> last(inRoom ? 2 : 1);
    last.front().Kind = FrameKind::Left;
    last.back().Kind = FrameKind::Disconnected;
    last.back().Text = "Dropped by the server: " + reason;
    for (const Frame& f : last) {
        if (FrameCodec::Encode(f, m_scratch)) {
            // Pushed directly rather than through Send, with room for two more frames of full
            // size, because the link may be full and that may be the very reason for the drop. The
            // delay in seconds is skipped.
            c.link->Push(m_scratch, c.link->Frame.load() + c.latencyFrames, 0.0, m_options.MaxQueuedFramesPerLink + 2,
                         m_options.MaxQueuedBytesPerLink + 2 * FrameCodec::kMaxFrameSize);
        }
    }
    c.link->Closed = true;
    c.connected = false;
}

// The periodic work for one connection, to be called once per client frame. Intervals are measured
// on the server's clock; only the frame latency depends on how often this is called.
void RoomServer::Tick(int32_t connection) {
    LogsAfterUnlock logs;
    std::lock_guard lock(m_mutex);
    LogSink sink(*this, logs);
    Connection* c = Find(connection);
    if (!c || c->link->Closed) return;
    // Counted even before the client connects, since frames queued with a frame latency become due
    // by this number.
    ++c->link->Frame;
    if (!c->connected) return;
    const double now = Now();
    // One probe at a time: while a reply is missing no further probe goes out, and the interval
    // runs from the last one sent.
    if (!c->probeSentAt && now - c->lastProbeAt >= m_options.ProbeIntervalSeconds) {
        c->lastProbeAt = now;
        c->probeSentAt = now;
        Frame probe;
        probe.Kind = FrameKind::Probe;
        probe.Other = ++c->probeSequence;
        Send(*c, probe);
    }
    if (now >= c->timeSyncNotBefore && now - c->lastTimeSyncAt >= m_options.TimeSyncIntervalSeconds) {
        c->lastTimeSyncAt = now;
        Frame sync;
        sync.Kind = FrameKind::TimeSync;
        sync.Time = now;
        Send(*c, sync);
    }
    // Lists go only to clients in the lobby: at the first tick after a change, and otherwise at
    // the interval to refresh the player counts.
    if (c->room.empty() && (c->listedVersion != m_lobbyVersion || now - c->lastRoomListAt >= m_options.RoomListIntervalSeconds)) {
        SendRoomList(*c);
    }
    DropOverflowed();
}

// Sends the visible rooms, fullest first, with the number of players in rooms in MemberId and in
// the lobby in Other. Closed or full rooms are listed too, and hidden ones still count towards the
// players.
void RoomServer::SendRoomList(Connection& c) {
    c.lastRoomListAt = Now();
    c.listedVersion = m_lobbyVersion;
    Frame list;
    list.Kind = FrameKind::RoomList;
    int32_t inRooms = 0;
    std::vector<const Room*> visible;
    for (const auto& [name, room] : m_rooms) {
        inRooms += static_cast<int32_t>(room->members.size());
        if (room->options.IsVisible) visible.push_back(room.get());
    }
    int32_t outside = 0;
    for (const auto& [id, other] : m_connections) {
        if (other->connected && other->room.empty() && !other->link->Closed) ++outside;
    }
    list.MemberId = inRooms;
    list.Other = outside;
    // The sort puts the fullest rooms first, so the cuts below take away the emptiest.
    std::stable_sort(visible.begin(), visible.end(),
                     [](const Room* a, const Room* b) { return a->members.size() > b->members.size(); });
    // Five values per room must stay within one field's entries.
    const size_t limit = std::min(m_options.MaxListedRooms, FrameCodec::kMaxEntries / 5);
    if (visible.size() > limit) visible.resize(limit);
    for (const Room* room : visible) {
        // These five values and the record pushed below belong together by position: room i has
        // Values from 5i and Members[i]. Adding a value means changing each 5 in this method.
        list.Values.emplace_back(room->name);
        list.Values.emplace_back(static_cast<int32_t>(room->members.size()));
        list.Values.emplace_back(room->options.MaxPlayers);
        list.Values.emplace_back(room->options.IsOpen);
        list.Values.emplace_back(room->options.IsVisible);
        MemberRecord record;
        for (const std::string& key : room->options.LobbyKeys) {
            const auto it = room->props.find(key);
            // Only values named in LobbyKeys reach the lobby; a key without a value is left out.
            if (it != room->props.end()) record.Props[key] = it->second;
        }
        list.Members.push_back(std::move(record));
    }
    // Rooms' lobby values can be large: a list over the frame limit is cut by halves until it fits.
    while (!list.Members.empty() && !FrameCodec::Encode(list, m_scratch)) {
        const size_t keep = list.Members.size() / 2;
        // Both lists are cut in step: 40 rooms with 200 values become 20 with 100. If even one
        // room doesn't fit, the list goes out empty, with the player counts alone.
        list.Members.resize(keep);
        list.Values.resize(keep * 5);
    }
    Send(c, list);
}

// Forgets the connection for good. The client's room is left first, while the connection can still
// be found; the link lives on with its other holders, marked closed.
void RoomServer::Close(int32_t connection) {
    LogsAfterUnlock logs;
    std::lock_guard lock(m_mutex);
    LogSink sink(*this, logs);
    Connection* c = Find(connection);
    if (!c) return;
    if (!c->room.empty()) Leave(*c, false);
    c->link->Closed = true;
    m_connections.erase(connection);
}

void RoomServer::SetLatencyFrames(int32_t connection, int32_t frames) {
    std::lock_guard lock(m_mutex);
    if (Connection* c = Find(connection)) c->latencyFrames = std::max(0, frames);
}

void RoomServer::SetLatencySeconds(int32_t connection, double seconds) {
    std::lock_guard lock(m_mutex);
    if (Connection* c = Find(connection)) c->latencySeconds = std::max(0.0, seconds);
}

void RoomServer::SetStreamLoss(int32_t connection, double probability) {
    std::lock_guard lock(m_mutex);
    if (Connection* c = Find(connection)) c->streamLoss = std::clamp(probability, 0.0, 1.0);
}

// An empty value returns to measured times. If a probe is already out, its reply picks up the new
// setting.
void RoomServer::SetRoundTripOverride(int32_t connection, std::optional<int32_t> milliseconds) {
    std::lock_guard lock(m_mutex);
    if (Connection* c = Find(connection)) {
        c->roundTripOverride = milliseconds;
        c->lastProbeAt = -1e300;  // measure again at the next tick
    }
}

// Holds time syncs back for the given seconds, counted from now when connected and from the
// Connect otherwise. Clearing the last sync makes the next one due as soon as the delay ends.
void RoomServer::DelayTimeSync(int32_t connection, double seconds) {
    LogsAfterUnlock logs;
    std::lock_guard lock(m_mutex);
    LogSink sink(*this, logs);
    if (Connection* c = Find(connection)) {
        c->timeSyncNotBefore = c->connected ? Now() + seconds : seconds;
        c->lastTimeSyncAt = -1e300;
        if (c->connected) {
            // A connected client loses the sync it had, as if its first one were still on the way.
            Frame unsync;
            unsync.Kind = FrameKind::TimeSync;
            unsync.Time = 0.0;
            Send(*c, unsync);
        }
    }
}

// Includes hidden and closed rooms.
std::vector<std::string> RoomServer::RoomNames() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    for (const auto& [name, room] : m_rooms) names.push_back(name);
    return names;
}

// Empty both for an unknown connection and for one whose first probe hasn't been answered.
std::optional<int32_t> RoomServer::RoundTripOf(int32_t connection) const {
    std::lock_guard lock(m_mutex);
    const Connection* c = Find(connection);
    return c ? c->roundTrip : std::nullopt;
}

bool RoomServer::IsOpen(int32_t connection) const {
    std::lock_guard lock(m_mutex);
    const Connection* c = Find(connection);
    return c && !c->link->Closed;
}

// Adds up the room's properties, its kept calls, each member's properties and the bytes queued on
// the members' links. It measures content, not allocated memory, and gives 0 for an unknown name.
size_t RoomServer::RoomBytes(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_rooms.find(name);
    if (it == m_rooms.end()) return 0;
    const Room& room = *it->second;
    size_t bytes = FrameCodec::PropertyBytes(room.props);
    for (const KeptCall& k : room.kept) bytes += k.bytes;
    for (const Room::Member& m : room.members) {
        bytes += FrameCodec::PropertyBytes(m.props);
        if (const Connection* c = Find(m.connection)) bytes += c->link->QueuedBytes();
    }
    return bytes;
}

}  // namespace realtime

namespace realtime {

// With an authenticator set, only the account proven at connect counts and the identity property
// is ignored; without one, that property is the account if it is a string. Otherwise the result is
// empty. Expects the mutex held.
std::string RoomServer::AccountOf(const Room& room, int32_t memberId) const {
    for (const Room::Member& m : room.members) {
        if (m.id != memberId) continue;
        if (m_authenticator) {
            const auto c = m_connections.find(m.connection);
            return c != m_connections.end() ? c->second->account : std::string();
        }
        const auto it = m.props.find(m_options.IdentityProperty);
        if (it == m.props.end()) return {};
        const std::string* text = std::get_if<std::string>(&it->second);
        return text ? *text : std::string();
    }
    return {};
}

std::vector<LedgerMatch> RoomServer::MatchesWith(const std::string& account) const {
    std::lock_guard lock(m_mutex);
    m_ledger.SetNow(Now());
    return m_ledger.MatchesWith(account);
}

// Lists the rooms where the account is a member, each with all its members' accounts. Those follow
// join order and can hold empty strings for members without one.
std::vector<DirectoryRoom> RoomServer::RoomsWithMember(const std::string& account) const {
    std::vector<DirectoryRoom> found;
    // Members without an account yield an empty string, so an empty query would match all of them.
    if (account.empty()) return found;
    std::lock_guard lock(m_mutex);
    for (const auto& [name, room] : m_rooms) {
        DirectoryRoom entry{room->name, room->sequence, {}, {}};
        bool member = false;
        for (const Room::Member& m : room->members) {
            std::string id = AccountOf(*room, m.id);
            if (id == account) member = true;
            // Copied before the string is moved into the list on the next line.
            if (m.id == room->masterId) entry.MasterAccount = id;
            entry.Accounts.push_back(std::move(id));
        }
        if (member) found.push_back(std::move(entry));
    }
    return found;
}

}  // namespace realtime
