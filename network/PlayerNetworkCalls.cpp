// PlayerNetwork: the remote calls it sends and the ones it answers when they reach this client.
#include "network/PlayerNetwork.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "backend/OwnerProfile.h"
#include "backend/PlayerInventoryHelper.h"
#include "backend/PlayerWeaponData.h"
#include "backend/WeaponWireRecord.h"
#include "combat/DamageManager.h"
#include "combat/FPSController.h"
#include "combat/PlayerShooter.h"
#include "combat/SoldierAnimator.h"
#include "combat/TPWeaponViewManager.h"
#include "combat/WeaponData.h"
#include "core/GameSettings.h"
#include "match/PlayerStatManager.h"
#include "network/DroppedCallLog.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"

using PlayerService::Data::PlayerWeaponData;

namespace {

const glm::vec3 kOutOfSight(0.0f, -1000.0f, 0.0f);

void Drop(const PlayerNetworkCall& call, const std::string& why) {
    DroppedCallLog::Log(call.SenderID, "Dropped remote call " + call.Method + " from player " +
                                            std::to_string(call.SenderID) + ": " + why);
}

// Damage travels through the server, so every client, the shooter's included, meets it at the
// same place relative to the master's round end; what comes after it no longer counts, on any
// client alike.
bool RoundIsOver() {
    const GameStates state = GameSettings::CurrentGameState();
    return state == GameStates::RoundEnd || state == GameStates::GameEnd;
}

// --- Argument checks of the received calls ---

bool AnyArguments(const std::vector<RpcArgument>& /*arguments*/) { return true; }

template <class T>
bool StartsWith(const std::vector<RpcArgument>& arguments) {
    return !arguments.empty() && std::holds_alternative<T>(arguments[0]);
}

// Player id, weapon record or nothing, body part (or, without a record, the damage itself).
bool IsWeaponHit(const std::vector<RpcArgument>& arguments) {
    return arguments.size() == 3 && std::holds_alternative<int32_t>(arguments[0]) &&
           (std::holds_alternative<std::vector<uint8_t>>(arguments[1]) ||
            std::holds_alternative<std::monostate>(arguments[1])) &&
           std::holds_alternative<uint8_t>(arguments[2]);
}

std::vector<uint8_t> WeaponBytes(const std::shared_ptr<PlayerWeaponData>& weapon) {
    const auto bytes = PlayerWeaponData::Serialize(weapon);
    return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>{};
}

RpcArgument WeaponArgument(int64_t weaponUniqueId) {
    if (weaponUniqueId == DamageManager::kNoWeaponUniqueId) return std::monostate{};
    std::vector<uint8_t> bytes = WeaponBytes(PlayerWeaponData::Find(weaponUniqueId));
    if (bytes.empty()) return std::monostate{};
    return bytes;
}

// The instance registered under the unique id a received weapon record names, when the record
// matches it (weapon id and level) and the shooter owns or wields it. Only the registry is
// trusted: the record's own owner, wielder and ammunition are the sender's word. The registry is
// the same on every client, so every client gives the same answer.
std::shared_ptr<PlayerWeaponData> RegisteredWeaponOf(const std::vector<uint8_t>& bytes, int32_t shooterId,
                                                     std::string& why) {
    const auto record = WeaponWireRecord::Decode(bytes);
    if (bytes.size() != WeaponWireRecord::kSize || !record) {
        why = "a weapon record of " + std::to_string(bytes.size()) + " bytes";
        return nullptr;
    }
    const int64_t uniqueId =
        PlayerService::Helper::PlayerInventoryHelper::CalculateUniqueId(record->OwnerId, record->InstanceId, record->WeaponId);
    std::shared_ptr<PlayerWeaponData> registered = PlayerWeaponData::Find(uniqueId);
    if (!registered) {
        why = "no weapon is registered under unique id " + std::to_string(uniqueId);
        return nullptr;
    }
    if (registered->WeaponId() != record->WeaponId || registered->Level() != record->Level) {
        why = "the weapon record does not match the instance registered under unique id " + std::to_string(uniqueId);
        return nullptr;
    }
    const bool owned = registered->OwnerProfile() && registered->OwnerProfile()->PlayerId == shooterId;
    if (!owned && registered->WielderId() != shooterId) {
        why = "weapon " + std::to_string(uniqueId) + " is neither owned nor wielded by player " +
              std::to_string(shooterId);
        return nullptr;
    }
    return registered;
}

}  // namespace

// --- Calls in ---

// A call the avatar answers: who may send it, when it no longer counts, its argument check and
// its answer, which runs only on arguments that passed the check.
struct PlayerNetwork::CallRoute {
    std::string_view method;
    // Only from the avatar's owner; damage names its shooter, and its answer checks that instead.
    bool ownerOnly;
    // When it says so the call comes too late and is dropped unlogged; none: never.
    bool (*tooLate)();
    bool (*argumentsFit)(const std::vector<RpcArgument>& arguments);
    void (*answer)(PlayerNetwork& avatar, const PlayerNetworkCall& call);
};

const PlayerNetwork::CallRoute* PlayerNetwork::FindCallRoute(std::string_view method) {
    using Call = const PlayerNetworkCall&;
    static constexpr CallRoute kRoutes[] = {
        {"RPC_ChangeWeapon", true, nullptr, StartsWith<uint8_t>,
         [](PlayerNetwork& avatar, Call call) { avatar.Receiver_ChangeWeapon(std::get<uint8_t>(call.Arguments[0])); }},
        {"RPC_DamagePlayer", false, RoundIsOver, IsWeaponHit,
         [](PlayerNetwork& avatar, Call call) { avatar.ReceiveDamagePlayer(call); }},
        {"RPC_EndPlayerReload", true, nullptr, AnyArguments,
         [](PlayerNetwork& avatar, Call) {
             if (PlayerStats* record = avatar.Stats()) record->Inventory().EndReload();
         }},
        {"RPC_KillPlayer", true, nullptr, IsWeaponHit,
         [](PlayerNetwork& avatar, Call call) { avatar.ReceiveKillPlayer(call); }},
        {"RPC_PlayerFire", true, nullptr, AnyArguments,
         [](PlayerNetwork& avatar, Call) { avatar.Receiver_PlayerFire(); }},
        {"RPC_PlayerReload", true, nullptr, AnyArguments,
         [](PlayerNetwork& avatar, Call) { avatar.Receiver_StartPlayerReload(); }},
        {"RPC_PlayerRespawn", true, nullptr, AnyArguments,
         [](PlayerNetwork& avatar, Call call) {
             // A living avatar would be healed at will: the master's placement comes first.
             if (!avatar.RespawnAllowed()) {
                 return Drop(call, "the master has not placed player " + std::to_string(avatar.m_playerID) +
                                       " since its last respawn");
             }
             // Out of sight until the stream brings the avatar to its new place.
             avatar.GetTransform()->SetPosition(kOutOfSight);
             avatar.Receiver_PlayerRespawn();
         }},
    };
    static_assert(std::ranges::is_sorted(kRoutes, {}, &CallRoute::method), "kept sorted for the lookup");
    const CallRoute* route = std::ranges::lower_bound(kRoutes, method, {}, &CallRoute::method);
    return route != std::end(kRoutes) && route->method == method ? route : nullptr;
}

void PlayerNetwork::ReceiveCall(const PlayerNetworkCall& call) {
    const CallRoute* route = FindCallRoute(call.Method);
    if ((!route || route->ownerOnly) && call.SenderID != m_playerID) {
        DroppedCallLog::Log(call.SenderID, "Dropped remote call " + call.Method + " from player " + std::to_string(call.SenderID) +
                            " to the avatar of player " + std::to_string(m_playerID));
        return;
    }
    if (!route) {
        DroppedCallLog::Log(call.SenderID, "Dropped unknown remote call " + call.Method + " from player " +
                            std::to_string(call.SenderID));
        return;
    }
    if (route->tooLate && route->tooLate()) return;
    if (!route->argumentsFit(call.Arguments)) return Drop(call, "unexpected arguments");
    route->answer(*this, call);
}

void PlayerNetwork::ReceiveDamagePlayer(const PlayerNetworkCall& call) {
    const int32_t shooterId = std::get<int32_t>(call.Arguments[0]);
    const auto* bytes = std::get_if<std::vector<uint8_t>>(&call.Arguments[1]);
    const uint8_t bodyPart = std::get<uint8_t>(call.Arguments[2]);

    std::shared_ptr<PlayerWeaponData> weapon;
    if (!bytes) {
        // The byte is the damage itself: only a player's own fall.
        if (call.SenderID != shooterId || shooterId != m_playerID) {
            return Drop(call, "damage without a weapon record for the avatar of player " + std::to_string(m_playerID));
        }
    } else {
        std::string why;
        weapon = RegisteredWeaponOf(*bytes, shooterId, why);
        if (!weapon) return Drop(call, why);
        const bool bombFromMaster = call.SenderWasMaster && weapon->WeaponId() == DamageManager::kBombWeaponId;
        if (call.SenderID != shooterId && !bombFromMaster) {
            return Drop(call, "the sender is not shooter " + std::to_string(shooterId));
        }
    }
    Receiver_DamagePlayer(shooterId, weapon, bodyPart, call.Arguments[1]);
}

void PlayerNetwork::ReceiveKillPlayer(const PlayerNetworkCall& call) {
    int32_t killerId = std::get<int32_t>(call.Arguments[0]);
    const auto* bytes = std::get_if<std::vector<uint8_t>>(&call.Arguments[1]);
    const uint8_t bodyPart = std::get<uint8_t>(call.Arguments[2]);
    // The kill reports the registered instance the record names, -1 when there is none.
    int64_t uniqueId = DamageManager::kNoWeaponUniqueId;
    if (bytes) {
        std::string why;
        if (const auto weapon = RegisteredWeaponOf(*bytes, killerId, why)) uniqueId = weapon->UniqueId();
    }
    // The owner may name any killer; the credit goes only to one whose damage this client applied
    // to the victim in this life. A fall names the victim itself and keeps its rule.
    const PlayerStats* record = Stats();
    if (killerId != m_playerID && !m_playerKilled && (!record || record->GetSavedDamage(killerId) <= 0)) {
        Drop(call, "player " + std::to_string(killerId) + " did no damage to player " + std::to_string(m_playerID) +
                       " in this life; the death credits nobody");
        killerId = m_playerID;
        uniqueId = DamageManager::kNoWeaponUniqueId;
    }
    Receiver_KillPlayer(killerId, uniqueId, bodyPart);
}

void PlayerNetwork::Receiver_PlayerFire() {
    if (!m_characterInstantiated) return;
    if (::PlayerShooter* shooter = PlayerShooter()) shooter->FireForRemote();
}

void PlayerNetwork::Receiver_ChangeWeapon(uint8_t weaponID) {
    m_lastWeaponID = weaponID;
    PlayerStats* record = Stats();
    if (!m_characterInstantiated || !record) return;
    record->Inventory().WeaponSwitched(weaponID);
    if (::TPWeaponViewManager* weapons = TPWeaponViewManager()) {
        // A dead player's new weapon stays hidden until the respawn shows it.
        weapons->SwitchWeapon(weaponID, m_playerKilled);
        SetWeaponPose();
    }
}

void PlayerNetwork::Receiver_StartPlayerReload() {
    if (!m_characterInstantiated) return;
    ::TPWeaponViewManager* weapons = TPWeaponViewManager();
    if (::SoldierAnimator* animator = SoldierAnimator()) {
        const std::shared_ptr<WeaponData>* data = weapons ? weapons->CurrentWeaponData() : nullptr;
        const bool isShotGun = data && *data && (*data)->WeaponType() == WeaponTypes::Shotgun;
        animator->ReloadTrigger(isShotGun, false);
    }
    if (weapons) weapons->DoReloadProcedures();
}

// --- Calls out ---

void PlayerNetwork::SendCall(const char* method, RpcTarget target, std::vector<RpcArgument> arguments,
                             int32_t targetId) {
    if (!m_handler) return;
    GameNetworkManager& network = GameNetworkManager::Instance();
    PlayerNetworkCall call{network.LocalPlayerID(), method, target, std::move(arguments)};
    call.SenderWasMaster = network.IsMaster();
    call.TargetID = targetId;
    m_handler->Send(std::move(call));
}

void PlayerNetwork::Fire() { SendCall("RPC_PlayerFire", RpcTarget::Others, {}); }

void PlayerNetwork::ChangeWeapon(uint8_t weaponID) {
    m_lastWeaponID = weaponID;
    SendCall("RPC_ChangeWeapon", RpcTarget::Others, {weaponID});
}

bool PlayerNetwork::IgnoresDamage() {
    if (m_playerKilled) return true;
    if (m_isMine || IsFreeForAll()) return false;
    PlayerStatManager* manager = PlayerStatManager::Instance();
    const PlayerStats* record = manager->TryFind(m_playerID);
    const auto team = record ? static_cast<int32_t>(record->PlayerTeamValue()) : 0;
    return team == GameNetworkManager::Instance().LocalPlayerTeam();
}

void PlayerNetwork::DamagePlayer(int64_t weaponUniqueId, uint8_t bodyPart, int32_t shooterId) {
    if (IgnoresDamage()) return;
    RpcArgument record;
    std::vector<uint8_t> bytes = WeaponBytes(PlayerWeaponData::Find(weaponUniqueId));
    if (!bytes.empty()) record = std::move(bytes);
    SendCall("RPC_DamagePlayer", RpcTarget::AllViaServer, {shooterId, std::move(record), bodyPart});
}

void PlayerNetwork::DamagePlayer(int64_t weaponUniqueId, uint8_t bodyPart) {
    if (IgnoresDamage()) return;
    SendCall("RPC_DamagePlayer", RpcTarget::AllViaServer,
             {GameNetworkManager::Instance().LocalPlayerID(), WeaponArgument(weaponUniqueId), bodyPart});
}

void PlayerNetwork::BombExplosion(int64_t weaponUniqueId, uint8_t bodyPart, int32_t shooterId) {
    if (m_playerKilled) return;
    SendCall("RPC_DamagePlayer", RpcTarget::AllViaServer, {shooterId, WeaponArgument(weaponUniqueId), bodyPart});
}

void PlayerNetwork::StartPlayerReload() { SendCall("RPC_PlayerReload", RpcTarget::Others, {}); }

void PlayerNetwork::EndPlayerReload() { SendCall("RPC_EndPlayerReload", RpcTarget::Others, {}); }

void PlayerNetwork::SendViewUpdateForNewPlayer(int32_t targetPlayerId) {
    const glm::vec3 position = GetTransform()->Position();
    glm::vec3 aim(0.0f);
    if (const engine::Transform* camera = m_mainCamera.Get()) aim = camera->Position() + camera->Forward() * 100.0f;
    const FPSController* movement = GetFPSController();
    const uint8_t state = movement ? movement->movementState : static_cast<uint8_t>(PlayerMovementState::Standing);
    SendCall("RPC_SendViewUpdateForNewPlayer", RpcTarget::Member, {position, aim, state}, targetPlayerId);
}
