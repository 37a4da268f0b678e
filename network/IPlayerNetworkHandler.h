#pragma once
// How an avatar (and the match's network facade) reaches the other clients: named remote calls
// with typed arguments and a target. The room-service adapter (PlayerNetworkHandlerRealtime)
// implements it over the avatar's network view; RecordingPlayerNetworkHandler keeps the calls for
// tests and offline play.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

// Who receives a remote call. All and AllViaServer include the sender; Member is the one member
// PlayerNetworkCall::TargetID.
enum class RpcTarget : int32_t {
    All = 0,
    Others = 1,
    MasterClient = 2,
    AllViaServer = 3,
    Member = 4,
};

// One argument of a remote call; std::monostate is "nothing" (e.g. no weapon record). A weapon
// record travels as its 12 bytes.
using RpcArgument = std::variant<std::monostate, bool, uint8_t, int16_t, int32_t, int64_t, float, std::string,
                                 std::vector<uint8_t>, glm::vec3>;

// One remote call as sent or received.
struct PlayerNetworkCall {
    int32_t SenderID = 0;  // room player id of the sender
    std::string Method;
    RpcTarget Target = RpcTarget::All;
    std::vector<RpcArgument> Arguments;
    // Received calls: the sender was the room's master when the room relayed the call.
    bool SenderWasMaster = false;
    // RpcTarget::Member only.
    int32_t TargetID = 0;
};

// The read side shared with the avatar: whether the avatar is the local player's own.
class IPlayerNetworkProps {
public:
    virtual ~IPlayerNetworkProps() = default;
    virtual bool IsMine() const = 0;
};

class IPlayerNetworkHandler {
public:
    // Receives the calls that come back to this client (the sender's own copy of an All call).
    using Receiver = std::function<void(const PlayerNetworkCall&)>;

    virtual ~IPlayerNetworkHandler() = default;

    // Sends the call to its target. A target that includes this client runs the receiver's copy
    // before the call returns.
    virtual void Send(PlayerNetworkCall call) = 0;
    // The one receiver of calls that reach this client; an empty function removes it.
    virtual void SetReceiver(Receiver receiver) = 0;

    // Whether the avatar's network identity is still in the room (its view exists and the view's
    // owner is a member). A kill of an avatar whose owner has left raises no kill message.
    virtual bool IsAccessable() const { return true; }
    // The received aim point of a remote avatar (zero until one arrived).
    virtual glm::vec3 ReceivedAimRotation() const { return glm::vec3(0.0f); }
    // The received movement state of a remote avatar (0 until one arrived).
    virtual uint8_t MovementState() const { return 0; }
    // Whether the avatar is the local player's (set by the avatar when it is bound).
    virtual void SetIsMine(bool /*isMine*/) {}
    // The local avatar has announced a respawn: its next view goes out even if unchanged, so the
    // others see where it stands now, after the respawn call.
    virtual void RefreshStream() {}
};
