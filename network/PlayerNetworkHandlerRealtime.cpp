/*
 * Carries one avatar's calls and movement between the game and the room client, in both
 * directions. SetViewId must succeed first: it registers the object for its view and fixes the
 * owner id that incoming data is checked against. Outgoing calls are converted value by value in
 * Send; incoming ones are either answered from a small route table or rebuilt in a reused record
 * and passed to the receiver. The owner's copy writes its position, aim and state in LateUpdate
 * when they change, while other copies store what arrives through ApplyView and move toward it in
 * Update.
 */
#include "network/PlayerNetworkHandlerRealtime.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <glm/geometric.hpp>

#include "backend/WeaponWireRecord.h"
#include "combat/FPSController.h"
#include "core/GameEnums.h"
#include "match/PlayerStats.h"
#include "network/DroppedCallLog.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace {

const glm::vec3 kOutOfSight(0.0f, -1000.0f, 0.0f);

// Each alternative passes through as its own type except a byte vector, which is wrapped with the
// weapon record's type code so that AssignArgument can recognise it at the other end.
realtime::Value ToValue(const RpcArgument& argument) {
    return std::visit(
        [](const auto& v) -> realtime::Value {
            using T = std::decay_t<decltype(v)>;
            // Byte arrays of an avatar call are weapon records: the room's custom type.
            if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
                return realtime::CustomValue{WeaponWireRecord::kCustomTypeCode, v};
            } else {
                return v;
            }
        },
        argument);
}

std::optional<RpcArgument> ToArgument(const realtime::Value& value) {
    return std::visit(
        [](const auto& v) -> std::optional<RpcArgument> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, realtime::CustomValue>) {
                // A custom value under another type code is refused, because its bytes could not
                // be told apart from a weapon record once the code is stripped.
                if (v.code != WeaponWireRecord::kCustomTypeCode) return std::nullopt;
                return RpcArgument{v.data};
            } else if constexpr (std::is_same_v<T, realtime::Bytes>) {
                // Plain bytes and weapon records both end up as a byte vector, so the receiver of
                // the call sees no difference between them.
                return RpcArgument{v};
            } else if constexpr (std::is_constructible_v<RpcArgument, T> &&
                                 !std::is_same_v<T, double> && !std::is_same_v<T, glm::quat>) {
                // double and quat are excluded by name in the condition above, so they are refused
                // instead of being converted to some other alternative.
                return RpcArgument{v};
            } else {
                return std::nullopt;
            }
        },
        value);
}

// Fills out from the value, in place where it already holds bytes or text, so that a received
// call reuses the buffers of the one before; false for a type no call carries.
bool AssignArgument(RpcArgument& out, const realtime::Value& value) {
    const auto assignBytes = [&out](const std::vector<uint8_t>& bytes) {
        if (auto* held = std::get_if<std::vector<uint8_t>>(&out)) held->assign(bytes.begin(), bytes.end());
        else out.emplace<std::vector<uint8_t>>(bytes.begin(), bytes.end());
    };
    if (const auto* custom = std::get_if<realtime::CustomValue>(&value)) {
        if (custom->code != WeaponWireRecord::kCustomTypeCode) return false;
        assignBytes(custom->data);
        return true;
    }
    if (const auto* bytes = std::get_if<realtime::Bytes>(&value)) {
        assignBytes(*bytes);
        return true;
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (auto* held = std::get_if<std::string>(&out)) held->assign(*text);
        else out.emplace<std::string>(*text);
        return true;
    }
    // The remaining types hold no buffer worth keeping, so they are converted and moved in whole.
    // On failure out keeps its former value.
    std::optional<RpcArgument> argument = ToArgument(value);
    if (!argument) return false;
    out = std::move(*argument);
    return true;
}

realtime::RpcTarget ToRoomTarget(RpcTarget target) {
    switch (target) {
        case RpcTarget::All:
            return realtime::RpcTarget::All;
        case RpcTarget::Others:
            return realtime::RpcTarget::Others;
        case RpcTarget::MasterClient:
            return realtime::RpcTarget::MasterClient;
        case RpcTarget::AllViaServer:
            return realtime::RpcTarget::AllViaServer;
        case RpcTarget::Member:
            return realtime::RpcTarget::Member;
    }
    // Reached only by a value outside the enumerators, since the switch covers each named case by
    // returning.
    return realtime::RpcTarget::Others;
}

template <class... T, std::size_t... I>
bool ValuesAre(const std::vector<realtime::Value>& values, std::index_sequence<I...>) {
    // The size is compared first and && stops there, so values[I] is never read past the end of a
    // shorter list.
    return values.size() == sizeof...(T) && (std::holds_alternative<T>(values[I]) && ...);
}

// Exactly these types, in this order.
template <class... T>
bool ValuesAre(const std::vector<realtime::Value>& values) {
    return ValuesAre<T...>(values, std::index_sequence_for<T...>{});
}

// Position, aim point and movement state, as the stream and the view update carry them.
bool IsView(const std::vector<realtime::Value>& values) { return ValuesAre<glm::vec3, glm::vec3, uint8_t>(values); }

// Writes the three outputs only after the whole list has passed, so on false the caller's
// variables are unchanged.
bool ReadView(const std::vector<realtime::Value>& values, glm::vec3& position, glm::vec3& aim, uint8_t& state) {
    if (!IsView(values)) return false;
    position = std::get<glm::vec3>(values[0]);
    aim = std::get<glm::vec3>(values[1]);
    state = std::get<uint8_t>(values[2]);
    return true;
}

bool IsInWorld(const glm::vec3& point) {
    const auto fits = [](float v) {
        // The limit is inclusive and applies to each axis separately: 100000 passes, 100000.5 does
        // not, and infinities and NaN fail on isfinite.
        return std::isfinite(v) && std::abs(v) <= PlayerNetworkHandlerRealtime::kMaxStreamCoordinate;
    };
    return fits(point.x) && fits(point.y) && fits(point.z);
}

// Why a view can not be taken; empty when it can. A copy that took a NaN would never leave it,
// since every later step eases from the current position.
std::string FaultOfView(const glm::vec3& position, const glm::vec3& aim, uint8_t state) {
    if (!IsInWorld(position)) return "a position outside the world";
    if (!IsInWorld(aim)) return "an aim point outside the world";
    // OnLadder is the highest state accepted. An enumerator added after it would be dropped on
    // arrival until this bound is moved as well.
    if (state > static_cast<uint8_t>(PlayerMovementState::OnLadder)) {
        return "movement state " + std::to_string(state);
    }
    return {};
}

}  // namespace

PlayerNetworkHandlerRealtime::~PlayerNetworkHandlerRealtime() {
    // Covers an object that goes away without OnDestroy. When OnDestroy did run it has cleared
    // both fields, so the view is not unregistered twice.
    if (m_client && m_viewId != 0) m_client->UnregisterView(m_viewId);
}

void PlayerNetworkHandlerRealtime::Awake() { Bind(); }

void PlayerNetworkHandlerRealtime::Bind() {
    // Awake and SetViewId both come here, so a second call must change nothing. If the avatar
    // component was not found, the next call tries again.
    if (m_playerNetwork) return;
    PlayerNetwork* avatar = GetGameObject()->GetComponent<PlayerNetwork>();
    if (!avatar) return;
    m_playerNetwork = avatar;
    // The avatar does not own its sibling component: an empty owner.
    avatar->SetHandler(std::shared_ptr<IPlayerNetworkHandler>(std::shared_ptr<void>(), this));
}

void PlayerNetworkHandlerRealtime::OnDestroy() {
    if (m_client && m_viewId != 0) m_client->UnregisterView(m_viewId);
    m_viewId = 0;
    m_client = nullptr;
    PlayerNetwork* avatar = m_playerNetwork.Get();
    // The handler is cleared only if it is still this object; one that has since been put in its
    // place must stay.
    if (avatar && avatar->Handler().get() == this) avatar->SetHandler(nullptr);
}

void PlayerNetworkHandlerRealtime::SetViewId(int32_t viewId) {
    // The old view is released before the id is overwritten, as the client would otherwise keep a
    // pointer to this object under an id nobody remembers. From here to the end of the checks the
    // adapter is unbound, which is the state each refusal leaves behind.
    if (m_client && m_viewId != 0) m_client->UnregisterView(m_viewId);
    m_viewId = viewId;
    m_client = nullptr;
    m_playerID = 0;
    if (viewId == 0) return;
    if (viewId < kViewsPerMember) {
        engine::LogError("The avatar's network view cannot be the fixed scene view " + std::to_string(viewId));
        m_viewId = 0;
        return;
    }
    // No room gives out a member id past kMaxMemberId, so a larger owner is no member's view.
    if (viewId / kViewsPerMember > realtime::kMaxMemberId) {
        engine::LogError("The avatar's network view " + std::to_string(viewId) + " belongs to no member");
        m_viewId = 0;
        return;
    }
    m_client = realtime::IRoomClient::Current();
    if (!m_client) {
        engine::LogError("The avatar's network view " + std::to_string(viewId) + " has no room client");
        m_viewId = 0;
        return;
    }
    m_client->RegisterCustomType(WeaponWireRecord::kCustomTypeCode);
    m_client->RegisterView(viewId, this);
    // Integer division gives the owner: view 3001 belongs to member 3, as does 3999, while 4000 is
    // the first view of member 4.
    m_playerID = static_cast<int16_t>(viewId / kViewsPerMember);
    // Forgets what was written under the previous view, so the first WriteStream on the new one
    // sends even if nothing moved.
    m_wroteOnce = false;
    ResetReceived();
    // -1 marks that no update has arrived. It lets a view update for a new player through again
    // and keeps InterpolatePosition from moving the avatar.
    m_lastDataReceivedTime = -1.0;
    PositionUpdateTime = -1.0f;
    Bind();
}

void PlayerNetworkHandlerRealtime::OnEnable() {
    ResetReceived();
    if (m_viewId != 0) m_playerID = static_cast<int16_t>(m_viewId / kViewsPerMember);
}

void PlayerNetworkHandlerRealtime::OnDisable() { ResetReceived(); }

void PlayerNetworkHandlerRealtime::ResetReceived() {
    m_receivedPosition = glm::vec3(0.0f);
    m_movementDirection = glm::vec3(0.0f);
    m_receivedAimRotation = glm::vec3(0.0f);
    m_receivedMovementState = 0;
}

bool PlayerNetworkHandlerRealtime::IsMaster() const { return m_client && m_client->IsMaster(); }

bool PlayerNetworkHandlerRealtime::IsAccessable() const {
    return m_client && m_viewId != 0 && m_client->FindMember(m_playerID) != nullptr;
}

void PlayerNetworkHandlerRealtime::Send(PlayerNetworkCall call) {
    if (!m_client || m_viewId == 0) return;
    // A call to a single member who is no longer in the room is dropped without a log entry. For
    // the other targets TargetID is not checked.
    if (call.Target == RpcTarget::Member && !m_client->FindMember(call.TargetID)) return;
    std::vector<realtime::Value> values;
    values.reserve(call.Arguments.size());
    for (const RpcArgument& argument : call.Arguments) values.push_back(ToValue(argument));
    // An exception from the client ends here as a log line, so game code that sends a call does
    // not have to handle network errors.
    try {
        m_client->SendCall(m_viewId, call.Method, ToRoomTarget(call.Target), std::move(values), call.TargetID);
    } catch (const std::exception& e) {
        if (call.Method == "RPC_SendViewUpdateForNewPlayer") {
            engine::LogError(std::string("Error while sending view update for new player : ") + e.what());
        } else {
            engine::LogError("Error while sending " + call.Method + " : " + e.what());
        }
    }
}

// A call the adapter answers itself, from the view's owner only: its argument check, and its
// handler, which runs only on arguments that passed the check. Any other call goes to the avatar.
struct PlayerNetworkHandlerRealtime::CallRoute {
    std::string_view name;
    bool (*argumentsFit)(const std::vector<realtime::Value>& args);
    void (*handle)(PlayerNetworkHandlerRealtime& adapter, const realtime::RemoteCall& call);
};

const PlayerNetworkHandlerRealtime::CallRoute* PlayerNetworkHandlerRealtime::FindCallRoute(std::string_view name) {
    static constexpr CallRoute kRoutes[] = {
        {"RPC_SendViewUpdateForNewPlayer", IsView,
         [](PlayerNetworkHandlerRealtime& adapter, const realtime::RemoteCall& call) {
             // Only until the stream has begun.
             if (adapter.m_lastDataReceivedTime != -1.0) return;
             // std::get finds the types it asks for, because OnRemoteCall runs IsView on these
             // same arguments before calling the handler.
             const auto& position = std::get<glm::vec3>(call.Args[0]);
             const auto& aim = std::get<glm::vec3>(call.Args[1]);
             const uint8_t state = std::get<uint8_t>(call.Args[2]);
             if (const std::string fault = FaultOfView(position, aim, state); !fault.empty()) {
                 DroppedCallLog::Log(call.SenderId, "Dropped remote call " + call.Name + " from player " +
                                                       std::to_string(call.SenderId) + ": " + fault);
                 return;
             }
             // ApplyView stores the sent time, so this also closes the check at the top: a second
             // view update is ignored once one has been taken.
             adapter.ApplyView(position, aim, state, call.SentTime);
         }},
    };
    static_assert(std::ranges::is_sorted(kRoutes, {}, &CallRoute::name), "kept sorted for the lookup");
    // lower_bound returns the first name not less than the one sought, which may be a different
    // name or the end, so both are tested below.
    const CallRoute* route = std::ranges::lower_bound(kRoutes, name, {}, &CallRoute::name);
    return route != std::end(kRoutes) && route->name == name ? route : nullptr;
}

// Spares are used last in, first out, so arguments return to their old slots. Shrinking from three
// to one parks the third, then the second; growing back to three takes the second, then the third.
// A repeated signature therefore finds buffers of the right type for AssignArgument to refill.
void PlayerNetworkHandlerRealtime::FitArguments(std::vector<RpcArgument>& arguments, size_t count) {
    while (arguments.size() > count) {
        m_spareArguments.push_back(std::move(arguments.back()));
        arguments.pop_back();
    }
    while (arguments.size() < count) {
        if (m_spareArguments.empty()) {
            arguments.emplace_back();
            continue;
        }
        arguments.push_back(std::move(m_spareArguments.back()));
        m_spareArguments.pop_back();
    }
}

void PlayerNetworkHandlerRealtime::OnRemoteCall(const realtime::RemoteCall& call) {
    if (const CallRoute* route = FindCallRoute(call.Name)) {
        // The sender is checked before the arguments, so a call from anyone but the view's owner
        // is dropped whatever it carries.
        if (call.SenderId != m_playerID) {
            DroppedCallLog::Log(call.SenderId, "Dropped remote call " + call.Name + " from player " + std::to_string(call.SenderId) +
                                " to the avatar of player " + std::to_string(m_playerID));
            return;
        }
        if (!route->argumentsFit(call.Args)) {
            DroppedCallLog::Log(call.SenderId, "Dropped remote call " + call.Name + " from player " + std::to_string(call.SenderId) +
                                ": unexpected arguments");
            return;
        }
        route->handle(*this, call);
        return;
    }
    // A record is added only when nesting goes deeper than before. At depth 0 the first record is
    // reused, and a call arriving while that one is handled gets the second.
    if (m_receivedDepth == m_received.size()) m_received.emplace_back();
    PlayerNetworkCall& received = m_received[m_receivedDepth];  // a deque's items stay where they are
    // The record still holds an earlier call, so these fields are overwritten even where the
    // incoming call has nothing to supply, as with Target and TargetID.
    received.SenderID = call.SenderId;
    received.Method = call.Name;
    received.Target = RpcTarget::All;
    received.SenderWasMaster = call.SenderWasMaster;
    received.TargetID = 0;
    FitArguments(received.Arguments, call.Args.size());
    for (size_t i = 0; i < call.Args.size(); ++i) {
        const realtime::Value& value = call.Args[i];
        if (!AssignArgument(received.Arguments[i], value)) {
            // One unusable argument drops the whole call. The arguments already filled go to the
            // spares, so their buffers are kept.
            FitArguments(received.Arguments, 0);
            DroppedCallLog::Log(call.SenderId, "Dropped remote call " + call.Name + " from player " + std::to_string(call.SenderId) +
                                ": an argument of type " + realtime::TypeName(value));
            return;
        }
    }
    // Held: the receiver may send again, even replace itself.
    if (const std::shared_ptr<const Receiver> receiver = m_receiver) {
        struct Nested {
            size_t& depth;
            ~Nested() { --depth; }
        } nested{++m_receivedDepth};
        (*receiver)(received);
    }
}

void PlayerNetworkHandlerRealtime::OnStreamUpdate(const realtime::StreamUpdate& update) {
    if (m_isMine) return;
    if (update.SenderId != m_playerID) {
        DroppedCallLog::Log(update.SenderId, "Dropped a stream update from player " + std::to_string(update.SenderId) +
                            " for the avatar of player " + std::to_string(m_playerID));
        return;
    }
    const PlayerNetwork* avatar = m_playerNetwork.Get();
    // Updates that arrive before the character exists are skipped without a log entry, as they are
    // expected and not the sender's error.
    if (!avatar || !avatar->CharacterInstantiated()) return;
    glm::vec3 position, aim;
    uint8_t state = 0;
    if (!ReadView(update.Values, position, aim, state)) {
        DroppedCallLog::Log(update.SenderId, "Dropped a stream update from player " + std::to_string(update.SenderId) +
                            ": unexpected values");
        return;
    }
    if (const std::string fault = FaultOfView(position, aim, state); !fault.empty()) {
        DroppedCallLog::Log(update.SenderId, "Dropped a stream update from player " + std::to_string(update.SenderId) + ": " + fault);
        return;
    }
    ApplyView(position, aim, state, update.SentTime);
}

bool PlayerNetworkHandlerRealtime::AvatarIsDead() {
    PlayerNetwork* avatar = m_playerNetwork.Get();
    const PlayerStats* record = avatar ? avatar->Stats() : nullptr;
    // With no avatar or no stats record yet, the answer is false and the avatar is treated as
    // alive.
    return record && record->IsDead();
}

void PlayerNetworkHandlerRealtime::ApplyView(const glm::vec3& position, const glm::vec3& aim, uint8_t state,
                                             double sentTime) {
    m_lastDataReceivedTime = sentTime;
    const glm::vec3 previous = m_receivedPosition;
    m_receivedPosition = position;
    // Equal points are handled apart because normalizing a zero vector divides by zero and gives
    // NaN. A move from (0, 0, 0) to (3, 0, 4) gives the direction (0.6, 0, 0.8).
    m_movementDirection = position == previous ? glm::vec3(0.0f) : glm::normalize(position - previous);
    if (AvatarIsDead()) {
        // A dead avatar stays where it died; only the height is taken.
        const glm::vec3 current = GetTransform()->Position();
        m_receivedPosition.x = current.x;
        m_receivedPosition.z = current.z;
        m_movementDirection = glm::vec3(0.0f);
        return;
    }
    // Not reached for a dead avatar, which keeps the aim and movement state it last received
    // alive.
    m_receivedAimRotation = aim;
    m_receivedMovementState = state;
}

void PlayerNetworkHandlerRealtime::Update() {
    if (!m_isMine && m_client) InterpolatePosition();
}

void PlayerNetworkHandlerRealtime::InterpolatePosition() {
    engine::Transform* transform = GetTransform();
    const float now = engine::Time::time();
    if (AvatarIsDead()) {
        // Renewed on each frame the avatar is dead, so the 0.4 seconds count from the last such
        // frame. The body itself is not moved here; it is hidden once the avatar is alive again,
        // until the time runs out.
        PositionUpdateTime = now + POSITION_UPDATE_LATENCY_AFTER_DEAD;
        return;
    }
    if (PositionUpdateTime >= now) {
        transform->SetPosition(kOutOfSight);
        return;
    }
    // Nothing to follow yet: the avatar stays where it was placed.
    if (m_lastDataReceivedTime < 0.0) return;
    const float dt = engine::Time::deltaTime();
    // The age is doubled by TimeMultiplier: an update sent 0.2 seconds ago counts as 0.4, so the
    // 0.6 limit below is passed after 0.3 real seconds.
    const auto age = static_cast<float>(TimeMultiplier * (m_client->Time() - m_lastDataReceivedTime));
    const glm::vec3 current = transform->Position();
    if (age > POSITION_CHECKDELAY_FOR_MOVING_X2) {
        // The step is a share of the remaining distance: at 0.02 seconds per frame it is 0.24. The
        // cap at 1 stops a frame longer than 1/12 second from overshooting the target.
        const float t = std::min(1.0f, dt * LerpSpeed);
        transform->SetPosition(current + (m_receivedPosition - current) * t);
        return;
    }
    const float ping = static_cast<float>(m_client->RoundTripTime());
    // Leads the received point along the last direction. With a round trip value of 100 and an age
    // of 0.2 the lead is (0.1 + 0.2) * 0.001, or 0.0003 units.
    const glm::vec3 target =
        m_receivedPosition + m_movementDirection * ((ping * RealtimePingMultiplier + age) * exterPolateMultiplier);
    // This is also how an avatar comes back from the hidden point with a fresh update: the gap far
    // exceeds 4 units, so it jumps instead of sliding up.
    if (glm::distance(current, target) > POSITION_JUMP_DISTANCE) {
        transform->SetPosition(target);
    } else {
        const float t = std::min(1.0f, LerpSpeed * dt);
        transform->SetPosition(current + (target - current) * t);
    }
}

void PlayerNetworkHandlerRealtime::LateUpdate() {
    if (m_isMine && m_client) WriteStream();
}

void PlayerNetworkHandlerRealtime::WriteStream() {
    const PlayerNetwork* avatar = m_playerNetwork.Get();
    if (!avatar || !avatar->CharacterInstantiated() || m_viewId == 0) return;
    const glm::vec3 position = GetTransform()->Position();
    // Without a camera the aim point is the avatar's own position; with one it lies 100 units
    // ahead of the camera.
    glm::vec3 aim = position;
    if (const engine::Transform* camera = avatar->PlayerMainCameraTransform()) {
        aim = camera->Position() + camera->Forward() * 100.0f;
    }
    const FPSController* movement = avatar->GetFPSController();
    const uint8_t state = movement ? movement->movementState : uint8_t{1};
    // The comparison is exact, so any small change is sent and a still avatar sends nothing. Other
    // copies then see the last update grow old and simply ease to its position. RefreshStream
    // clears m_wroteOnce to force a write of unchanged values.
    if (m_wroteOnce && position == m_lastWrittenPosition && aim == m_lastWrittenAim && state == m_lastWrittenState) {
        return;
    }
    m_wroteOnce = true;
    m_lastWrittenPosition = position;
    m_lastWrittenAim = aim;
    m_lastWrittenState = state;
    // Order and types must match IsView and ReadView; a changed list would be dropped by each
    // receiver as unexpected values.
    m_client->WriteStream(m_viewId, {position, aim, state});
}
