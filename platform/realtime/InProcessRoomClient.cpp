/*
 * Runs one client's side of the room protocol against a server object in the same process. Online
 * requests are checked, encoded and passed to the server; Dispatch takes what came back, decodes
 * it and hands it to Apply, which updates the room state and calls the game. Frames that cannot be
 * dispatched yet wait in m_held, which also carries those the client makes itself for offline
 * rooms and disconnects. A frame marked kAppliedLocally has its state change behind it, so Apply
 * only runs its callbacks. Calls nested inside receivers take their own scratch objects through
 * DepthLease.
 */
#include "platform/realtime/InProcessRoomClient.h"

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"
#include "platform/realtime/FrameCodec.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace realtime {
namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Frame Make(FrameKind kind) {
    Frame f;
    f.Kind = kind;
    return f;
}


}  // namespace

InProcessRoomClient::InProcessRoomClient(std::shared_ptr<RoomServer> server, std::function<double()> clock)
    : m_server(std::move(server)), m_clock(clock ? std::move(clock) : std::function<double()>(SteadySeconds)) {}

// The world is checked first because IRoomClient::Current throws on a thread without one. Emptying
// the slot keeps the world from dispatching to a destroyed client.
InProcessRoomClient::~InProcessRoomClient() {
    if (m_link) m_server->Close(m_link->Id());
    if (engine::World::Current() && IRoomClient::Current() == this) IRoomClient::SetCurrent(nullptr);
}

// The sender's member id goes to the filter along with the text; ClearRoom resets the filter,
// because ids start over in another room.
void InProcessRoomClient::LogOnce(const std::string& text, int32_t sender) {
    if (const auto line = m_logged.Filter(sender, text)) engine::LogError("Room client: " + *line);
}

// Without a link, as in offline mode or after a disconnect, the frame is dropped silently.
// m_encoded is reused by every send, so its content holds only until the next one.
void InProcessRoomClient::Send(const Frame& frame) {
    if (!m_link) return;
    if (!FrameCodec::Encode(frame, m_encoded)) {
        LogOnce("a frame is over the frame limits and was not sent");
        return;
    }
    m_server->Receive(m_link->Id(), m_encoded);
}

// Bounds what a paused queue can pile up. At the limit the frame is lost and a connected session
// ends, since skipping single frames would leave gaps in the room state. Callers must expect
// m_link to be gone on return.
void InProcessRoomClient::Hold(Frame frame) {
    if (m_held.size() >= kMaxHeldFrames) {
        LogOnce("more than " + std::to_string(kMaxHeldFrames) + " frames held; disconnecting");
        Disconnect();
        return;
    }
    m_held.push_back(std::move(frame));
}

bool InProcessRoomClient::CheckCustomTypes(const std::vector<Value>& values, const std::string& what) {
    for (const Value& v : values) {
        if (const auto* custom = std::get_if<CustomValue>(&v); custom && !m_customCodes.count(custom->code)) {
            LogOnce(what + " carries custom type " + std::to_string(custom->code) + ", which is not registered; not sent");
            return false;
        }
    }
    return true;
}

// Passes the first unregistered value alone to the overload above, which logs it and returns
// false; one such value refuses the whole batch.
bool InProcessRoomClient::CheckCustomTypes(const PropertyBatch& batch, const std::string& what) {
    for (const auto& [key, value] : batch) {
        if (const auto* custom = std::get_if<CustomValue>(&value); custom && !m_customCodes.count(custom->code)) {
            return CheckCustomTypes(std::vector<Value>{value}, what);
        }
    }
    return true;
}

namespace {

// The reused item of the current nesting level, taken for the life of the lease.
template <class T>
class DepthLease {
public:
    // Takes items[depth] and raises the depth: an outer call gets item 0, a call made from inside
    // it item 1. Items stay after release so their buffers are reused. Leases must end in reverse
    // order, as scoped locals do.
    DepthLease(std::deque<T>& items, size_t& depth) : m_depth(depth) {
        if (depth == items.size()) items.emplace_back();
        m_item = &items[depth++];  // a deque's items stay where they are as it grows
    }
    ~DepthLease() { --m_depth; }
    DepthLease(const DepthLease&) = delete;
    DepthLease& operator=(const DepthLease&) = delete;
    T& operator*() const { return *m_item; }

private:
    size_t& m_depth;
    T* m_item;
};

}  // namespace

// A receiver is looked up in the live list just before its call. With A, B and C registered, if A
// removes B, then B's pointer is compared but not called, and C still runs.
template <class Fn>
void InProcessRoomClient::ForEachCallback(Fn&& fn) {
    // A snapshot: callbacks added or removed by a callback take effect from the next dispatch.
    const DepthLease lease(m_callbackSnapshots, m_callbackDepth);
    std::vector<IRoomCallbacks*>& snapshot = *lease;
    snapshot.assign(m_callbacks.begin(), m_callbacks.end());
    for (IRoomCallbacks* cb : snapshot) {
        if (std::find(m_callbacks.begin(), m_callbacks.end(), cb) != m_callbacks.end()) fn(*cb);
    }
}

void InProcessRoomClient::AddCallbacks(IRoomCallbacks* callbacks) {
    if (callbacks && std::find(m_callbacks.begin(), m_callbacks.end(), callbacks) == m_callbacks.end()) {
        m_callbacks.push_back(callbacks);
    }
}

void InProcessRoomClient::RemoveCallbacks(IRoomCallbacks* callbacks) { std::erase(m_callbacks, callbacks); }

// m_connected turns true as soon as the attempt starts, which blocks a second Connect and a change
// of offline mode; the lobby comes only when a LobbyJoined frame is applied. Offline, that frame
// is made here and no link is opened.
void InProcessRoomClient::Connect(const std::string& appVersion) {
    if (m_connected) return LogOnce("Connect while connected ignored");
    m_connected = true;
    if (m_offline) {
        Hold(Make(FrameKind::LobbyJoined));
        return;
    }
    m_link = m_server->Open();
    Frame f = Make(FrameKind::Connect);
    f.Text = appVersion;
    if (m_authValues.AuthType == AuthValues::Type::Custom) {
        const auto param = [&](const char* key) {
            const auto it = m_authValues.Parameters.find(key);
            return it != m_authValues.Parameters.end() ? it->second : std::string();
        };
        f.Flags = static_cast<uint8_t>(AuthValues::Type::Custom);
        f.Values = {param(AuthValues::kUserName), param(AuthValues::kToken)};
    }
    Send(f);
}

void InProcessRoomClient::Disconnect() { DisconnectWith("Disconnected by the client"); }

// Tears the session down at once but reports it through m_held, so OnLeftRoom and OnDisconnected
// do not run inside the caller. Whether a room was open is read before ClearRoom resets it. The
// notices are pushed directly, since Hold can itself call Disconnect.
void InProcessRoomClient::DisconnectWith(const std::string& cause) {
    if (!m_connected) return;
    const bool wasInRoom = m_inRoom;
    if (m_link) m_server->Close(m_link->Id());
    m_link.reset();
    m_connected = false;
    m_inLobby = false;
    m_timeSynced = false;
    m_region.clear();
    m_roomList.clear();
    ClearRoom();
    m_held.clear();  // what arrived from the session that ended is not dispatched
    if (wasInRoom) {
        Frame left = Make(FrameKind::Left);
        left.Flags = kAppliedLocally;
        m_held.push_back(left);
    }
    Frame gone = Make(FrameKind::Disconnected);
    // The mark matters when the game connects again before this frame is applied: unmarked, it
    // would close the new link.
    gone.Flags = kAppliedLocally;
    gone.Text = cause;
    m_held.push_back(gone);
}

void InProcessRoomClient::SetOfflineMode(bool offline) {
    if (m_connected) return LogOnce("offline mode can only change while disconnected");
    m_offline = offline;
    m_offlineStart = m_clock();
}

// Forgets the room but not what outlives it: m_localProps go along to the next join, and
// registered views and callbacks stay. Clearing m_members invalidates pointers that FindMember
// gave out.
void InProcessRoomClient::ClearRoom() {
    m_inRoom = false;
    m_roomName.clear();
    m_options = {};
    m_roomProps.clear();
    m_members.clear();
    m_localId = 0;
    m_masterId = 0;
    m_nextViewNumber = 0;
    m_streamWrites.clear();
    m_logged.Clear();  // the members that sent bad input were this room's
}

// Sets the whole room state before returning and leaves just the callbacks to the queued frame.
// Flag 1 makes Apply call OnCreatedRoom before OnJoinedRoom, for an offline join as well.
void InProcessRoomClient::EnterLocalRoom(const std::string& name, const RoomOptions& options,
                                         const PropertyBatch& properties) {
    m_inRoom = true;
    m_inLobby = false;
    m_roomName = name.empty() ? "offline room" : name;
    m_options = options;
    m_roomProps.clear();
    ApplyBatch(m_roomProps, properties);
    m_localId = 1;
    m_masterId = 1;
    m_members = {RoomMember{1, m_localProps, true, true}};
    Frame joined = Make(FrameKind::Joined);
    joined.Flags = 1 | kAppliedLocally;
    Hold(joined);
}

void InProcessRoomClient::CreateRoom(const std::string& name, const RoomOptions& options, const PropertyBatch& properties) {
    Create(name, options, properties, false);
}

void InProcessRoomClient::JoinOrCreateRoom(const std::string& name, const RoomOptions& options,
                                           const PropertyBatch& properties) {
    Create(name, options, properties, true);
}

// A call at the wrong time is answered with OnCreateRoomFailed from a later dispatch, even without
// a connection, since Dispatch works through m_held without a link too. The join methods only log
// in that case.
void InProcessRoomClient::Create(const std::string& name, const RoomOptions& options, const PropertyBatch& properties,
                                 bool orJoin) {
    if (!m_connected || m_inRoom) {
        LogOnce("CreateRoom needs a connection outside a room");
        Frame failed = Make(FrameKind::OperationFailed);
        failed.Flags = static_cast<uint8_t>(FailedOperation::Create);
        failed.Other = RoomErrorCode::InvalidOperation;
        failed.Text = "Not connected, or already in a room";
        Hold(failed);
        return;
    }
    if (m_offline) return EnterLocalRoom(name, options, properties);
    Frame f = Make(FrameKind::CreateRoom);
    f.Flags = orJoin ? 1 : 0;
    f.Text = name;
    f.Options = options;
    f.Batch = properties;
    // Id 0 is no real member, as the server counts from 1; the record is there to carry the local
    // properties into the room.
    f.Members = {MemberRecord{0, m_localProps}};
    Send(f);
}

void InProcessRoomClient::JoinRoom(const std::string& name) {
    if (!m_connected || m_inRoom) return LogOnce("JoinRoom needs a connection outside a room");
    if (m_offline) return EnterLocalRoom(name, {}, {});
    Frame f = Make(FrameKind::JoinRoom);
    f.Text = name;
    f.Members = {MemberRecord{0, m_localProps}};
    Send(f);
}

void InProcessRoomClient::JoinRandomRoom(const std::string& filter) {
    if (!m_connected || m_inRoom) return LogOnce("JoinRandomRoom needs a connection outside a room");
    if (m_offline) return EnterLocalRoom({}, {}, {});
    Frame f = Make(FrameKind::JoinRandomRoom);
    f.Text = filter;
    f.Members = {MemberRecord{0, m_localProps}};
    Send(f);
}

void InProcessRoomClient::LeaveRoom() {
    if (!m_inRoom) return LogOnce("LeaveRoom outside a room ignored");
    if (m_offline) {
        // Unlike the notices of DisconnectWith, this frame is unmarked, so the room stays in place
        // until Apply clears it.
        Hold(Make(FrameKind::Left));
        return;
    }
    Send(Make(FrameKind::LeaveRoom));
}

void InProcessRoomClient::SetRoomOpenAndVisible(bool open, bool visible) {
    if (!m_inRoom) return LogOnce("room flags outside a room ignored");
    if (!IsMaster()) return LogOnce("room flags refused: only the master sets them");
    m_options.IsOpen = open;
    m_options.IsVisible = visible;
    if (m_offline) return;
    Frame f = Make(FrameKind::SetRoomFlags);
    // Bit 1 is open and bit 2 visible: both give 3, an open but hidden room 1. RoomFlagsChanged is
    // read back the same way.
    f.Flags = static_cast<uint8_t>((open ? 1 : 0) | (visible ? 2 : 0));
    Send(f);
}

// Every check comes before ApplyBatch, so a refused batch changes nothing. Both limits are
// measured on the room as it would be afterwards, not on the size of the batch.
void InProcessRoomClient::SetRoomProperties(const PropertyBatch& batch) {
    if (!m_inRoom) return LogOnce("room properties outside a room dropped");
    if (!IsMaster()) return LogOnce("room properties refused: only the master writes them");
    if (CountAfterBatch(m_roomProps, batch) > kMaxPropertiesPerRoom) {
        return LogOnce("room properties refused: a room holds at most " + std::to_string(kMaxPropertiesPerRoom));
    }
    if (FrameCodec::PropertyBytesAfter(m_roomProps, batch) > kMaxRoomPropertyBytes) {
        return LogOnce("room properties refused: a room holds at most " + std::to_string(kMaxRoomPropertyBytes) + " bytes");
    }
    if (!CheckCustomTypes(batch, "a room property")) return;
    ApplyBatch(m_roomProps, batch);
    // Offline, the change notice is queued directly with the local id as writer, so Apply leaves
    // the properties alone and only tells the callbacks.
    Frame f = Make(m_offline ? FrameKind::RoomPropertiesChanged : FrameKind::SetRoomProperties);
    f.MemberId = m_localId;
    f.Batch = batch;
    if (m_offline) Hold(std::move(f));
    else Send(f);
}

// m_localProps is the lasting copy and is updated in or out of a room. Inside one, the local entry
// in m_members is refreshed too, so both read the same before the server has answered.
void InProcessRoomClient::SetLocalMemberProperties(const PropertyBatch& batch) {
    if (CountAfterBatch(m_localProps, batch) > kMaxPropertiesPerMember) {
        return LogOnce("member properties refused: a member holds at most " + std::to_string(kMaxPropertiesPerMember));
    }
    if (FrameCodec::PropertyBytesAfter(m_localProps, batch) > kMaxMemberPropertyBytes) {
        return LogOnce("member properties refused: a member holds at most " + std::to_string(kMaxMemberPropertyBytes) + " bytes");
    }
    if (!CheckCustomTypes(batch, "a member property")) return;
    ApplyBatch(m_localProps, batch);
    if (!m_inRoom) return;  // they travel with the next join
    for (RoomMember& m : m_members) {
        if (m.IsLocal) m.Props = m_localProps;
    }
    Frame f = Make(m_offline ? FrameKind::MemberPropertiesChanged : FrameKind::SetMemberProperties);
    f.MemberId = m_localId;
    f.Batch = batch;
    if (m_offline) Hold(std::move(f));
    else Send(f);
}

const RoomMember* InProcessRoomClient::FindMember(int32_t memberId) const {
    for (const RoomMember& m : m_members) {
        if (m.Id == memberId) return &m;
    }
    return nullptr;
}

void InProcessRoomClient::SetMasterClient(int32_t memberId) {
    if (!m_inRoom) return LogOnce("SetMasterClient outside a room ignored");
    if (m_offline) return;
    Frame f = Make(FrameKind::SetMaster);
    f.MemberId = memberId;
    Send(f);
}

// The arguments are moved into the leased frame first, and the sender's own copy is delivered from
// there before anything is sent. The lease keeps nested sends from overwriting the frame before
// Send encodes it.
void InProcessRoomClient::SendCall(int32_t viewId, const std::string& name, RpcTarget target, std::vector<Value> args,
                                   int32_t memberId) {
    if (!m_inRoom) return LogOnce("call \"" + name + "\" outside a room dropped");
    if (!CheckCustomTypes(args, "call \"" + name + "\"")) return;
    // A reused frame, so a steady stream of calls allocates nothing; the sender's own copy may
    // send again from its receiver, which takes the next one.
    const DepthLease lease(m_sendFrames, m_sendDepth);
    Frame& f = *lease;
    f.Kind = FrameKind::SendCall;
    f.MemberId = memberId;
    f.Other = viewId;
    f.Flags = static_cast<uint8_t>(target);
    f.Text = name;
    f.Values.assign(std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
    if (target == RpcTarget::All || target == RpcTarget::AllBuffered) {
        DeliverCall(viewId, name, f.Values, m_localId, IsMaster(), Time());
    }
    if (m_offline) {
        // All and AllBuffered are not listed because their local copy has already run above;
        // listing them would run it twice. The listed targets wait in m_held for a dispatch.
        const bool toSelf = target == RpcTarget::AllViaServer || target == RpcTarget::AllBufferedViaServer ||
                            target == RpcTarget::MasterClient || (target == RpcTarget::Member && memberId == m_localId);
        if (!toSelf) return;
        Frame call = Make(FrameKind::Call);
        call.MemberId = m_localId;
        call.SenderWasMaster = true;
        call.Time = Time();
        call.Other = viewId;
        call.Text = f.Text;
        call.Values = std::move(f.Values);
        Hold(std::move(call));
        return;
    }
    Send(f);
}

void InProcessRoomClient::RemoveKeptCalls() {
    if (!m_inRoom || m_offline) return;
    Send(Make(FrameKind::RemoveKeptCalls));
}

int32_t InProcessRoomClient::AllocateViewId() {
    if (!m_inRoom) {
        LogOnce("a view id is allocated only in a room");
        return 0;
    }
    // Numbers run from 1 to 999: member 3 gets 3001 up to 3999. One more would give 4000, which
    // lies in member 4's block.
    if (m_nextViewNumber >= 999) {
        LogOnce("member " + std::to_string(m_localId) + " has no view ids left");
        return 0;
    }
    return m_localId * 1000 + ++m_nextViewNumber;
}

// A later receiver replaces an earlier one for the same id; null is ignored and does not
// unregister.
void InProcessRoomClient::RegisterView(int32_t viewId, IRemoteCallReceiver* receiver) {
    if (receiver) m_views[viewId] = receiver;
}

void InProcessRoomClient::UnregisterView(int32_t viewId) {
    m_views.erase(viewId);
    m_streamWrites.erase(viewId);
}

// Only the latest write per view survives until the next stream send; earlier unsent values are
// overwritten. Moving the elements one by one keeps the entry's own buffer for reuse.
void InProcessRoomClient::WriteStream(int32_t viewId, std::vector<Value> values) {
    if (!m_inRoom) return;
    StreamWrite& write = m_streamWrites[viewId];
    write.values.assign(std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    write.written = true;
}

// Offline time starts at 1, as 0 means no time yet: with the mode set at clock 500, a reading at
// 502.5 gives 3.5. Online it is the synced base plus the local time passed since.
double InProcessRoomClient::Time() const {
    if (m_offline) return m_connected ? m_clock() - m_offlineStart + 1.0 : 0.0;
    return m_timeSynced ? m_timeBase + (m_clock() - m_localBase) : 0.0;
}

// Serves both the sender's own copy and calls from the server. The arguments are copied into a
// leased RemoteCall, so a nested call does not overwrite the one a receiver is reading. The view
// iterator is not used after the call, as the receiver may unregister its view.
void InProcessRoomClient::DeliverCall(int32_t viewId, const std::string& name, const std::vector<Value>& args,
                                      int32_t senderId, bool senderWasMaster, double sentTime) {
    auto it = m_views.find(viewId);
    if (it == m_views.end()) {
        LogOnce("call \"" + name + "\" from member " + std::to_string(senderId) + " for unknown view id " +
                    std::to_string(viewId) + " dropped",
                senderId);
        return;
    }
    const DepthLease lease(m_calls, m_callDepth);
    RemoteCall& call = *lease;
    call.ViewId = viewId;
    call.Name = name;
    call.Args = args;
    call.SenderId = senderId;
    call.SenderWasMaster = senderWasMaster;
    call.SentTime = sentTime;
    it->second->OnRemoteCall(call);
}

void InProcessRoomClient::Deliver(const Frame& f) {
    if (f.Kind == FrameKind::Call) return DeliverCall(f.Other, f.Text, f.Values, f.MemberId, f.SenderWasMaster, f.Time);
    auto it = m_views.find(f.Other);
    if (it == m_views.end()) {
        LogOnce((f.Kind == FrameKind::Call ? "call \"" + f.Text + "\"" : std::string("a stream update")) +
                    " from member " + std::to_string(f.MemberId) + " for unknown view id " + std::to_string(f.Other) + " dropped",
                f.MemberId);
        return;
    }
    const DepthLease lease(m_updates, m_updateDepth);
    StreamUpdate& update = *lease;
    update.ViewId = f.Other;
    update.SenderId = f.MemberId;
    update.SentTime = f.Time;
    update.Values = f.Values;
    it->second->OnStreamUpdate(update);
}

// Room state is changed first and the callbacks run after, so a receiver that asks the client sees
// the new room. Members are handed to callbacks as copies, since a callback may change m_members.
void InProcessRoomClient::Apply(const Frame& f) {
    const bool local = (f.Flags & kAppliedLocally) != 0;
    switch (f.Kind) {
        case FrameKind::LobbyJoined:
            m_inLobby = true;
            // Only a frame that names a region touches the cached preference, and only where a
            // world runs. The offline frame made by Connect has no text and clears m_region.
            if (!f.Text.empty()) {
                m_region = f.Text;
                if (engine::World::Current()) engine::Prefs::SetString(kBestRegionPref, m_region);
            } else if (m_offline) {
                m_region.clear();
            }
            ForEachCallback([](IRoomCallbacks& cb) { cb.OnJoinedLobby(); });
            return;
        case FrameKind::Joined: {
            if (!local) {
                m_inRoom = true;
                m_inLobby = false;
                m_roomName = f.Text;
                m_options = f.Options;
                m_roomProps.clear();
                ApplyBatch(m_roomProps, f.Batch);
                // Both ids must be set before the loop below, which derives each member's IsLocal
                // and IsMaster from them.
                m_localId = f.Other;
                m_masterId = f.MemberId;
                m_nextViewNumber = 0;
                m_members.clear();
                for (const MemberRecord& r : f.Members) {
                    m_members.push_back(RoomMember{r.Id, r.Props, r.Id == m_localId, r.Id == m_masterId});
                }
            }
            if (f.Flags & 1) ForEachCallback([](IRoomCallbacks& cb) { cb.OnCreatedRoom(); });
            ForEachCallback([](IRoomCallbacks& cb) { cb.OnJoinedRoom(); });
            return;
        }
        case FrameKind::OperationFailed: {
            const auto op = static_cast<FailedOperation>(f.Flags);
            ForEachCallback([&](IRoomCallbacks& cb) {
                if (op == FailedOperation::Create) cb.OnCreateRoomFailed(f.Other, f.Text);
                else if (op == FailedOperation::Join) cb.OnJoinRoomFailed(f.Other, f.Text);
                else cb.OnJoinRandomFailed(f.Other, f.Text);
            });
            return;
        }
        case FrameKind::Left:
            if (!local) {
                // Reached by the server's answer and by an offline leave; a client that is still
                // connected is then back in the lobby.
                ClearRoom();
                m_inLobby = m_connected;
            }
            ForEachCallback([](IRoomCallbacks& cb) { cb.OnLeftRoom(); });
            return;
        case FrameKind::MemberJoined: {
            RoomMember member{f.MemberId, {}, false, f.MemberId == m_masterId};
            ApplyBatch(member.Props, f.Batch);
            m_members.push_back(member);
            ForEachCallback([&](IRoomCallbacks& cb) { cb.OnPlayerEnteredRoom(member); });
            return;
        }
        case FrameKind::MemberRoundTrip: {
            // A member that left meanwhile has nothing to take it.
            auto it = std::find_if(m_members.begin(), m_members.end(), [&](const RoomMember& m) { return m.Id == f.MemberId; });
            if (it == m_members.end()) return;
            if (f.Other < 0) return LogOnce("dropped a negative round trip of member " + std::to_string(f.MemberId));
            it->RoundTrip = f.Other;
            return;
        }
        case FrameKind::MemberLeft: {
            auto it = std::find_if(m_members.begin(), m_members.end(), [&](const RoomMember& m) { return m.Id == f.MemberId; });
            if (it == m_members.end()) return;
            const RoomMember leaver = *it;
            m_members.erase(it);
            // Other names the master after the leave. When master 1 leaves members 2 and 3, Other
            // is 2: member 2 is marked, OnPlayerLeftRoom gets 1, then OnMasterClientSwitched gets
            // 2.
            const bool switched = m_masterId != f.Other;
            m_masterId = f.Other;
            for (RoomMember& m : m_members) m.IsMaster = m.Id == m_masterId;
            ForEachCallback([&](IRoomCallbacks& cb) { cb.OnPlayerLeftRoom(leaver); });
            if (switched) {
                // Looked up only now, as the callbacks above may have changed m_members.
                if (const RoomMember* master = FindMember(m_masterId)) {
                    const RoomMember copy = *master;
                    ForEachCallback([&](IRoomCallbacks& cb) { cb.OnMasterClientSwitched(copy); });
                }
            }
            return;
        }
        case FrameKind::MasterChanged: {
            m_masterId = f.MemberId;
            for (RoomMember& m : m_members) m.IsMaster = m.Id == m_masterId;
            if (const RoomMember* master = FindMember(m_masterId)) {
                const RoomMember copy = *master;
                ForEachCallback([&](IRoomCallbacks& cb) { cb.OnMasterClientSwitched(copy); });
            }
            return;
        }
        case FrameKind::RoomPropertiesChanged:
            // The local writer's batch was applied when it was written. Applying it again here
            // would undo newer writes: after setting a key to 1 and then to 2, the notice for the
            // first would bring back 1.
            if (f.MemberId != m_localId) ApplyBatch(m_roomProps, f.Batch);
            ForEachCallback([&](IRoomCallbacks& cb) { cb.OnRoomPropertiesUpdate(f.Batch, f.MemberId); });
            return;
        case FrameKind::MemberPropertiesChanged: {
            auto it = std::find_if(m_members.begin(), m_members.end(), [&](const RoomMember& m) { return m.Id == f.MemberId; });
            if (it == m_members.end()) return;
            if (!it->IsLocal) ApplyBatch(it->Props, f.Batch);
            const RoomMember copy = *it;
            ForEachCallback([&](IRoomCallbacks& cb) { cb.OnPlayerPropertiesUpdate(copy, f.Batch); });
            return;
        }
        case FrameKind::RoomFlagsChanged:
            m_options.IsOpen = f.Flags & 1;
            m_options.IsVisible = f.Flags & 2;
            return;
        case FrameKind::Call:
        case FrameKind::Stream:
            // A call or stream update applied after the room was left is dropped without a log
            // line.
            if (m_inRoom) Deliver(f);
            return;
        case FrameKind::Error:
            LogOnce("the service refused: " + f.Text);
            return;
        case FrameKind::Disconnected:
            if (!local) {
                if (m_inRoom) {
                    ClearRoom();
                    ForEachCallback([](IRoomCallbacks& cb) { cb.OnLeftRoom(); });
                }
                if (m_link) m_server->Close(m_link->Id());  // the server forgets the connection it dropped
                m_link.reset();
                m_connected = false;
                m_inLobby = false;
                m_timeSynced = false;
                m_region.clear();
                m_roomList.clear();
            }
            ForEachCallback([&](IRoomCallbacks& cb) { cb.OnDisconnected(f.Text); });
            return;
        default:
            LogOnce("unexpected frame kind " + std::to_string(static_cast<int>(f.Kind)) + " dropped");
            return;
    }
}

// Each room has one entry in Members, for its properties, and five values in a row. Three rooms
// need 15 values, and the last one's start at index 10. A list that does not add up leaves the
// previous one standing; a single bad entry is skipped and the others are kept. MemberId and Other
// carry the player counts.
void InProcessRoomClient::ReadRoomList(const Frame& f) {
    if (f.Values.size() != f.Members.size() * 5 || f.MemberId < 0 || f.Other < 0) {
        LogOnce("dropped a room list whose rooms do not add up");
        return;
    }
    m_roomList.clear();
    for (size_t i = 0; i < f.Members.size(); ++i) {
        const Value* v = &f.Values[i * 5];
        const auto* name = std::get_if<std::string>(&v[0]);
        const auto* players = std::get_if<int32_t>(&v[1]);
        const auto* max = std::get_if<uint8_t>(&v[2]);
        const auto* open = std::get_if<bool>(&v[3]);
        const auto* visible = std::get_if<bool>(&v[4]);
        if (!name || !players || !max || !open || !visible || *players < 0) {
            LogOnce("dropped a room list entry of the wrong types");
            continue;
        }
        m_roomList.push_back(RoomInfo{*name, *players, *max, *open, *visible, f.Members[i].Props});
    }
    m_playersInRooms = f.MemberId;
    m_playersOnMaster = f.Other;
}

// Repeated pauses keep the first start time. Coming back checks the time-out itself, because
// m_pausedAt is reset here and a later Dispatch could no longer tell how long the pause was.
void InProcessRoomClient::SetApplicationPaused(bool paused) {
    if (paused) {
        if (!m_pausedAt) m_pausedAt = m_clock();
        return;
    }
    if (m_pausedAt && !m_offline && m_backgroundTimeout > 0.0f && m_clock() - *m_pausedAt > m_backgroundTimeout) {
        m_pausedAt.reset();
        DisconnectWith("ClientTimeout");
        return;
    }
    m_pausedAt.reset();
}

void InProcessRoomClient::SendOutgoingCommands() {
    // Far enough back that the interval test in SendStreams passes at any positive rate; a rate of
    // 0 still sends nothing.
    m_lastStreamAt = -1e300;
    SendStreams();
}

// Works through m_held first, then the frames decoded in place. A frame is decoded in place only
// while the queue runs and m_held is empty, so new frames do not overtake held ones. A callback
// may pause the queue, so both loops check m_running again before each frame.
void InProcessRoomClient::Dispatch() {
    // A pause past the background time-out ends the connection, as the service drops a silent client.
    if (m_pausedAt && m_connected && !m_offline && m_backgroundTimeout > 0.0f &&
        m_clock() - *m_pausedAt > m_backgroundTimeout) {
        DisconnectWith("ClientTimeout");
    }
    // Frames for the game are applied after the whole batch is taken, in order; while paused
    // (or behind frames still held) they wait in m_held.
    size_t decoded = 0;
    if (m_link) {
        const int32_t id = m_link->Id();
        m_server->Tick(id);
        const size_t taken = m_link->TakeDue(m_taken, m_link->Frame.load(), m_server->Now());
        for (size_t i = 0; i < taken; ++i) {
            if (decoded == m_decoded.size()) m_decoded.emplace_back();
            // Only ++decoded claims the slot; a bad, held or internally handled frame leaves it
            // for the next one.
            Frame& f = m_decoded[decoded];
            if (!FrameCodec::DecodeInto(m_taken[i], f, &m_decodeError)) {
                LogOnce("dropped a bad frame from the service: " + m_decodeError);
                continue;
            }
            switch (f.Kind) {
                // Probes, round trips, room lists and time syncs are handled at once and do not
                // enter m_held, so these figures stay current while the message queue is paused.
                case FrameKind::Probe: {
                    Frame reply = Make(FrameKind::ProbeReply);
                    reply.Other = f.Other;
                    Send(reply);
                    break;
                }
                case FrameKind::RoundTrip: m_roundTrip = f.Other; break;
                case FrameKind::RoomList: ReadRoomList(f); break;
                case FrameKind::TimeSync:
                    if (f.Time <= 0.0) {  // the service has no time for this client yet
                        m_timeSynced = false;
                        break;
                    }
                    // m_roundTrip is in milliseconds; dividing by 2000 gives half of it in
                    // seconds, the estimate for one way. At 80 ms and a server time of 100 the
                    // base is 100.04.
                    m_timeBase = f.Time + m_roundTrip / 2000.0;
                    m_localBase = m_clock();
                    m_timeSynced = true;
                    break;
                default:
                    // Relies on the order of FrameKind: the kinds before LobbyJoined are the ones
                    // a client sends.
                    if (static_cast<uint8_t>(f.Kind) < static_cast<uint8_t>(FrameKind::LobbyJoined)) {
                        LogOnce("a client frame came from the service; dropped");
                        break;
                    }
                    // The mark is reserved for frames this client makes; left set on an incoming
                    // one, it would make Apply skip the state change.
                    f.Flags &= static_cast<uint8_t>(~kAppliedLocally);
                    if (m_running && m_held.empty()) {
                        ++decoded;  // applied below, from where it was decoded
                    } else {
                        Hold(std::move(f));
                    }
                    break;
            }
            if (!m_link) break;  // held too much and disconnected
        }
    }
    while (m_running && !m_held.empty()) {
        // Moved out and popped before it is applied, because a callback may add to m_held or, by
        // disconnecting, clear it.
        Frame f = std::move(m_held.front());
        m_held.pop_front();
        Apply(f);
    }
    for (size_t i = 0; i < decoded; ++i) {
        if (m_running && m_held.empty()) {
            Apply(m_decoded[i]);
        } else {
            Hold(std::move(m_decoded[i]));  // paused by a frame before it
        }
    }
    SendStreams();
}

// Offline or outside a room, waiting writes are discarded. With a rate of 0 or below they stay,
// and the latest goes out once the rate is raised.
void InProcessRoomClient::SendStreams() {
    if (m_streamWrites.empty()) return;
    if (m_offline || !m_inRoom) {
        m_streamWrites.clear();
        return;
    }
    if (m_streamRate <= 0) return;
    // Game frames pace the stream where a world runs, so stepped frames stream at the set rate.
    const engine::World* world = engine::World::Current();
    const double now = world ? world->GetTime().unscaledTimeExact : m_clock();
    // At 20 per second the gap is 0.05 s; writes made sooner wait and overwrite each other until
    // it has passed.
    if (now - m_lastStreamAt < 1.0 / m_streamRate) return;
    m_lastStreamAt = now;
    for (auto& [viewId, write] : m_streamWrites) {
        // Entries stay in the map after a send to keep their buffers; the flag tells a fresh write
        // from one already sent.
        if (!write.written) continue;
        write.written = false;
        // The frame borrows the values' buffer for the send and gives it back.
        Frame& f = m_streamFrame;
        f.Kind = FrameKind::SendStream;
        f.Other = viewId;
        f.Values.swap(write.values);
        Send(f);
        f.Values.swap(write.values);
        write.values.clear();
    }
}

}  // namespace realtime
