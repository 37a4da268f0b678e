#pragma once
// The room client over the in-process transport: frames encoded with FrameCodec go to the shared
// RoomServer on the calling thread, and the server's frames wait on this client's RoomLink until
// Dispatch takes them. The contract is IRoomClient's.
#include "platform/realtime/Frame.h"
#include "platform/realtime/IRoomClient.h"
#include "platform/realtime/RepeatedErrorFilter.h"
#include "platform/realtime/RoomLink.h"
#include "platform/realtime/RoomServer.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace realtime {

class InProcessRoomClient final : public IRoomClient {
public:
    // Frames taken but not yet dispatched (held while paused); over this the client disconnects.
    static constexpr size_t kMaxHeldFrames = 8192;

    // clock: the local monotonic clock in seconds (the steady clock when empty).
    explicit InProcessRoomClient(std::shared_ptr<RoomServer> server, std::function<double()> clock = {});
    ~InProcessRoomClient() override;
    InProcessRoomClient(const InProcessRoomClient&) = delete;
    InProcessRoomClient& operator=(const InProcessRoomClient&) = delete;

    // The server's connection id (for its test controls); 0 while disconnected.
    int32_t ConnectionId() const { return m_link ? m_link->Id() : 0; }

    void SetAuthValues(AuthValues values) override { m_authValues = std::move(values); }
    std::string LocalMemberName() const override {
        if (!m_localName.empty()) return m_localName;
        const auto it = m_authValues.Parameters.find(AuthValues::kUserName);
        return it == m_authValues.Parameters.end() ? std::string() : it->second;
    }
    void SetLocalMemberName(const std::string& name) override { m_localName = name; }
    void Connect(const std::string& appVersion) override;
    void Disconnect() override;
    bool IsConnected() const override { return m_connected; }
    bool InLobby() const override { return m_connected && m_inLobby && !m_inRoom; }
    bool InRoom() const override { return m_inRoom; }
    void SetOfflineMode(bool offline) override;
    bool OfflineMode() const override { return m_offline; }

    void CreateRoom(const std::string& name, const RoomOptions& options, const PropertyBatch& properties) override;
    void JoinOrCreateRoom(const std::string& name, const RoomOptions& options, const PropertyBatch& properties) override;
    void JoinRoom(const std::string& name) override;
    void JoinRandomRoom(const std::string& filter) override;
    void LeaveRoom() override;

    const std::string& RoomName() const override { return m_roomName; }
    const RoomOptions& Options() const override { return m_options; }
    void SetRoomOpenAndVisible(bool open, bool visible) override;
    const Properties& RoomProperties() const override { return m_roomProps; }
    void SetRoomProperties(const PropertyBatch& batch) override;
    const Properties& LocalMemberProperties() const override { return m_localProps; }
    void SetLocalMemberProperties(const PropertyBatch& batch) override;

    const std::vector<RoomMember>& Members() const override { return m_members; }
    const RoomMember* FindMember(int32_t memberId) const override;
    int32_t LocalMemberId() const override { return m_inRoom ? m_localId : 0; }
    int32_t MasterId() const override { return m_masterId; }
    bool IsMaster() const override { return m_inRoom && m_masterId == m_localId; }
    void SetMasterClient(int32_t memberId) override;

    void SendCall(int32_t viewId, const std::string& name, RpcTarget target, std::vector<Value> args,
                  int32_t memberId = 0) override;
    void RemoveKeptCalls() override;
    int32_t AllocateViewId() override;
    void RegisterView(int32_t viewId, IRemoteCallReceiver* receiver) override;
    void UnregisterView(int32_t viewId) override;
    void WriteStream(int32_t viewId, std::vector<Value> values) override;
    void SetStreamRate(int32_t perSecond) override { m_streamRate = perSecond; }

    double Time() const override;
    int32_t RoundTripTime() const override { return m_roundTrip; }
    bool IsMessageQueueRunning() const override { return m_running; }
    void SetMessageQueueRunning(bool running) override { m_running = running; }

    void RegisterCustomType(uint8_t code) override { m_customCodes.insert(code); }

    void AddCallbacks(IRoomCallbacks* callbacks) override;
    void RemoveCallbacks(IRoomCallbacks* callbacks) override;

    ClientSettings& Settings() override { return m_settings; }
    const std::string& CloudRegion() const override { return m_region; }
    const std::vector<RoomInfo>& RoomList() const override { return m_roomList; }
    int32_t CountOfPlayers() const override { return m_playersInRooms + m_playersOnMaster; }
    int32_t CountOfPlayersInRooms() const override { return m_playersInRooms; }
    int32_t CountOfPlayersOnMaster() const override { return m_playersOnMaster; }
    void SendOutgoingCommands() override;
    void SetBackgroundTimeout(float seconds) override { m_backgroundTimeout = seconds; }
    float BackgroundTimeout() const override { return m_backgroundTimeout; }
    void SetApplicationPaused(bool paused) override;

    void Dispatch() override;

private:
    // A Joined, Left or property frame made by this client itself carries this flag bit: its state
    // change was already applied, only its callbacks are due.
    static constexpr uint8_t kAppliedLocally = 0x80;

    void Send(const Frame& frame);
    void Create(const std::string& name, const RoomOptions& options, const PropertyBatch& properties, bool orJoin);
    void Hold(Frame frame);
    void Apply(const Frame& frame);
    void EnterLocalRoom(const std::string& name, const RoomOptions& options, const PropertyBatch& properties);
    void ClearRoom();
    void DisconnectWith(const std::string& cause);
    void ReadRoomList(const Frame& frame);
    void Deliver(const Frame& frame);
    void DeliverCall(int32_t viewId, const std::string& name, const std::vector<Value>& args, int32_t senderId,
                     bool senderWasMaster, double sentTime);
    // Each (sender, text) once, also when errors alternate; sender 0 is this client itself.
    void LogOnce(const std::string& text, int32_t sender = RepeatedErrorFilter::kLocal);
    bool CheckCustomTypes(const std::vector<Value>& values, const std::string& what);
    bool CheckCustomTypes(const PropertyBatch& batch, const std::string& what);
    template <class Fn>
    void ForEachCallback(Fn&& fn);
    void SendStreams();

    std::shared_ptr<RoomServer> m_server;
    std::function<double()> m_clock;
    std::shared_ptr<RoomLink> m_link;
    // Kept between frames, with their buffers, so a steady frame allocates nothing: the frames
    // taken from the link, the frames decoded from them, and what calls and stream updates are
    // handed to their receivers in.
    std::vector<Bytes> m_taken;
    std::vector<Frame> m_decoded;
    std::string m_decodeError;
    Bytes m_encoded;
    std::deque<Frame> m_held;
    // One per nesting level: a receiver may cause another delivery while it handles one.
    std::deque<RemoteCall> m_calls;
    std::deque<Frame> m_sendFrames;
    size_t m_sendDepth = 0;
    std::deque<StreamUpdate> m_updates;
    std::deque<std::vector<IRoomCallbacks*>> m_callbackSnapshots;
    size_t m_callDepth = 0;
    size_t m_updateDepth = 0;
    size_t m_callbackDepth = 0;

    bool m_connected = false;
    AuthValues m_authValues;
    std::string m_localName;
    bool m_inLobby = false;
    bool m_inRoom = false;
    bool m_offline = false;
    bool m_running = true;

    std::string m_roomName;
    RoomOptions m_options;
    Properties m_roomProps;
    Properties m_localProps;
    std::vector<RoomMember> m_members;
    int32_t m_localId = 0;
    int32_t m_masterId = 0;
    int32_t m_nextViewNumber = 0;

    std::vector<IRoomCallbacks*> m_callbacks;
    std::map<int32_t, IRemoteCallReceiver*> m_views;
    std::set<uint8_t> m_customCodes;
    // The last values written per view since the last send; entries stay, with their room.
    struct StreamWrite {
        std::vector<Value> values;
        bool written = false;
    };
    std::map<int32_t, StreamWrite> m_streamWrites;
    Frame m_streamFrame;
    int32_t m_streamRate = 10;
    double m_lastStreamAt = -1e300;

    int32_t m_roundTrip = 0;
    bool m_timeSynced = false;
    double m_timeBase = 0.0;
    double m_localBase = 0.0;
    double m_offlineStart = 0.0;
    RepeatedErrorFilter m_logged;

    ClientSettings m_settings;
    std::string m_region;
    std::vector<RoomInfo> m_roomList;
    int32_t m_playersInRooms = 0;
    int32_t m_playersOnMaster = 0;
    float m_backgroundTimeout = 60.0f;
    std::optional<double> m_pausedAt;  // client clock
};

}  // namespace realtime
