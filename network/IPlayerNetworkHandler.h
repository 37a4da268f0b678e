#pragma once
// How an avatar (and the match's network facade) reaches the other clients: named remote calls
// with typed arguments and a target. The room-service adapter implements it over the room;
// RecordingPlayerNetworkHandler keeps the calls for tests and offline play.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

// Who receives a remote call. All and AllViaServer include the sender.
enum class RpcTarget : int32_t {
    All = 0,
    Others = 1,
    MasterClient = 2,
    AllViaServer = 3,
};

// One argument of a remote call; std::monostate is "nothing" (e.g. no weapon record).
using RpcArgument = std::variant<std::monostate, bool, uint8_t, int16_t, int32_t, int64_t, float, std::string,
                                 std::vector<uint8_t>>;

// One remote call as sent or received.
struct PlayerNetworkCall {
    int32_t SenderID = 0;  // room player id of the sender
    std::string Method;
    RpcTarget Target = RpcTarget::All;
    std::vector<RpcArgument> Arguments;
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
};
