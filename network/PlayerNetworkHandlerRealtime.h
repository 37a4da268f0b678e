#pragma once
// The avatar's link to the room service: its remote calls on the avatar's own network view, and
// its observed stream (position, aim point, movement state), with which remote avatars are moved
// between updates by interpolation and a small extrapolation.
//
// It sits beside PlayerNetwork on the avatar object and is that avatar's handler. Calls that
// arrive go to PlayerNetwork::ReceiveCall, which decides what a call may do; the stream and the
// view update for a new member are taken only from the view's owner, and only with finite points
// inside the world and a known movement state.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "network/IPlayerNetworkHandler.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/realtime/IRoomClient.h"

class PlayerNetwork;

class PlayerNetworkHandlerRealtime final : public engine::Script,
                                           public IPlayerNetworkHandler,
                                           public realtime::IRemoteCallReceiver {
public:
    // Farther than this from its target, a remote avatar jumps instead of easing.
    static constexpr float POSITION_JUMP_DISTANCE = 4.0f;
    // A remote avatar found dead is held out of sight this long after.
    static constexpr float POSITION_UPDATE_LATENCY_AFTER_DEAD = 0.4f;
    // Past this (doubled) age of the last update, a remote avatar only eases toward it.
    static constexpr float POSITION_CHECKDELAY_FOR_MOVING_X2 = 0.6f;

    float LerpSpeed = 12.0f;
    float exterPolateMultiplier = 0.001f;
    float RealtimePingMultiplier = 0.001f;
    float TimeMultiplier = 2.0f;
    // Engine time until which a remote avatar is kept out of sight; before any death, never.
    float PositionUpdateTime = -1.0f;

    ~PlayerNetworkHandlerRealtime() override;

    // Each member allocates its views from its own range (member id x 1000 and up); the ids
    // below 1000 are the scene's fixed views.
    static constexpr int32_t kViewsPerMember = 1000;
    // Largest distance from the origin a streamed position or aim point may have.
    static constexpr float kMaxStreamCoordinate = 100000.0f;
    static bool IsViewOf(int32_t viewId, int32_t memberId) {
        return viewId >= kViewsPerMember && viewId / kViewsPerMember == memberId;
    }

    // Binds the adapter to its network view on the world's room client (0 unbinds); the view's
    // owner is the member whose id allocated it (view id / 1000). A fixed scene view is refused.
    void SetViewId(int32_t viewId);
    int32_t ViewId() const { return m_viewId; }
    // The view owner's member number; 0 while unbound.
    int16_t PlayerID() const { return m_playerID; }
    bool IsMine() const { return m_isMine; }
    void SetIsMine(bool value) override { m_isMine = value; }
    void RefreshStream() override { m_wroteOnce = false; }
    bool IsMaster() const;

    void Send(PlayerNetworkCall call) override;
    void SetReceiver(Receiver receiver) override {
        m_receiver = receiver ? std::make_shared<const Receiver>(std::move(receiver)) : nullptr;
    }
    bool IsAccessable() const override;
    glm::vec3 ReceivedAimRotation() const override { return m_receivedAimRotation; }
    uint8_t MovementState() const override { return m_receivedMovementState; }
    // The local input state (PlayerInputState); kept here, not streamed.
    uint8_t InputState() const { return m_lastInputState; }
    void SetInputState(uint8_t value) {
        if (value != m_lastInputState) m_lastInputState = value;
    }

    glm::vec3 ReceivedPosition() const { return m_receivedPosition; }
    glm::vec3 MovementDirection() const { return m_movementDirection; }
    // Network time of the last stream update (or view update); -1 before the first.
    double LastDataReceivedTime() const { return m_lastDataReceivedTime; }

    void OnRemoteCall(const realtime::RemoteCall& call) override;
    void OnStreamUpdate(const realtime::StreamUpdate& update) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

private:
    struct CallRoute;
    // The route of a call the adapter answers itself; none for one that goes to the avatar.
    static const CallRoute* FindCallRoute(std::string_view name);
    void Bind();
    void ResetReceived();
    bool AvatarIsDead();
    // Steps 2 and 3 of reading an update: position and direction, then aim and state unless dead.
    void ApplyView(const glm::vec3& position, const glm::vec3& aim, uint8_t state, double sentTime);
    void InterpolatePosition();
    void WriteStream();
    // Sizes a received call's arguments, moving the surplus to the spares and back.
    void FitArguments(std::vector<RpcArgument>& arguments, size_t count);

    engine::Ref<PlayerNetwork> m_playerNetwork;
    realtime::IRoomClient* m_client = nullptr;
    int32_t m_viewId = 0;
    int16_t m_playerID = 0;
    bool m_isMine = false;
    // Shared, so a call holds on to the receiver it started with without copying it.
    std::shared_ptr<const Receiver> m_receiver;
    // The calls handed to the receiver, reused; one per nesting level, as a receiver may cause
    // another call to arrive while it handles one.
    std::deque<PlayerNetworkCall> m_received;
    size_t m_receivedDepth = 0;
    // Arguments a shorter call left over, kept with their buffers for a longer one.
    std::vector<RpcArgument> m_spareArguments;
    glm::vec3 m_receivedAimRotation{0.0f};
    glm::vec3 m_receivedPosition{0.0f};
    glm::vec3 m_movementDirection{0.0f};
    uint8_t m_receivedMovementState = 0;
    uint8_t m_lastInputState = 0;
    double m_lastDataReceivedTime = -1.0;
    // What the owner wrote last; the stream carries a change only.
    bool m_wroteOnce = false;
    glm::vec3 m_lastWrittenPosition{0.0f};
    glm::vec3 m_lastWrittenAim{0.0f};
    uint8_t m_lastWrittenState = 0;
};
