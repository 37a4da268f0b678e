#include "network/PlayerNetwork.h"

#include <string>
#include <utility>

#include "backend/PlayerWeaponData.h"
#include "combat/FPSController.h"
#include "combat/PlayerShooter.h"
#include "combat/SoldierAnimator.h"
#include "combat/TPWeaponViewManager.h"
#include "match/GameModeSettings.h"
#include "match/PlayerStatManager.h"
#include "network/DroppedCallLog.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/WorldLocal.h"

namespace {

struct DamageReceiverState {
    PlayerNetwork::DamageReceiver receiver;
};

template <class T>
const T* ArgumentAt(const PlayerNetworkCall& call, size_t index) {
    return index < call.Arguments.size() ? std::get_if<T>(&call.Arguments[index]) : nullptr;
}

void LogMalformed(const PlayerNetworkCall& call) {
    DroppedCallLog::Log("Dropped remote call " + call.Method + " from player " + std::to_string(call.SenderID) +
                        ": unexpected arguments");
}

}  // namespace

void PlayerNetwork::Awake() { GameNetworkManager::Instance().RegisterPlayer(this); }

void PlayerNetwork::OnDestroy() {
    if (m_handler) m_handler->SetReceiver(nullptr);
    // TryInstance: a session is never made while the scene is going away.
    if (GameNetworkManager* session = GameNetworkManager::TryInstance()) session->RemovePlayerFromList(this);
}

PlayerStats* PlayerNetwork::Stats() {
    if (m_stats) return m_stats.get();
    PlayerStatManager* manager = PlayerStatManager::Instance();
    return manager ? manager->Find(m_playerID) : nullptr;
}

TPWeaponViewManager* PlayerNetwork::TPWeaponViewManager() {
    if (!m_tpWeaponViewManager) m_tpWeaponViewManager = GetGameObject()->GetComponentInChildren<::TPWeaponViewManager>();
    return m_tpWeaponViewManager.Get();
}

void PlayerNetwork::SetTPWeaponViewManager(::TPWeaponViewManager* value) { m_tpWeaponViewManager = value; }

::SoldierAnimator* PlayerNetwork::SoldierAnimator() {
    if (!m_soldierAnimator) m_soldierAnimator = GetGameObject()->GetComponentInChildren<::SoldierAnimator>();
    return m_soldierAnimator.Get();
}

void PlayerNetwork::SetSoldierAnimator(::SoldierAnimator* value) { m_soldierAnimator = value; }

void PlayerNetwork::SetHandler(std::shared_ptr<IPlayerNetworkHandler> handler) {
    if (m_handler) m_handler->SetReceiver(nullptr);
    m_handler = std::move(handler);
    if (m_handler) {
        engine::Ref<PlayerNetwork> self(this);
        m_handler->SetReceiver([self](const PlayerNetworkCall& call) {
            if (PlayerNetwork* avatar = self.Get()) avatar->ReceiveCall(call);
        });
    }
}

void PlayerNetwork::SendCall(const char* method, RpcTarget target, std::vector<RpcArgument> arguments) {
    if (!m_handler) return;
    m_handler->Send(PlayerNetworkCall{GameNetworkManager::Instance().LocalPlayerID(), method, target,
                                      std::move(arguments)});
}

FPSController* PlayerNetwork::GetFPSController() const { return GetGameObject()->GetComponent<FPSController>(); }

void PlayerNetwork::Fire() { SendCall("RPC_PlayerFire", RpcTarget::Others, {}); }

void PlayerNetwork::ChangeWeapon(uint8_t weaponID) {
    m_lastWeaponID = weaponID;
    SendCall("RPC_ChangeWeapon", RpcTarget::Others, {weaponID});
}

bool PlayerNetwork::IgnoresDamage() const {
    if (m_playerKilled) return true;
    if (m_isMine) return false;
    const bool ffa = Settings<GameModeSettings>::IsLoaded() &&
                     GameModeSettings::Instance().SelectedGameModeType() == GameModeTypes::FFA;
    if (ffa) return false;
    PlayerStatManager* manager = PlayerStatManager::Instance();
    const PlayerStats* record = manager ? manager->TryFind(m_playerID) : nullptr;
    const auto team = record ? static_cast<int32_t>(record->PlayerTeamValue()) : 0;
    return team == GameNetworkManager::Instance().LocalPlayerTeam();
}

void PlayerNetwork::DamagePlayer(int64_t weaponUniqueId, uint8_t bodyPart, int32_t shooterId) {
    if (IgnoresDamage()) return;
    RpcArgument record;
    if (const auto bytes = PlayerService::Data::PlayerWeaponData::Serialize(
            PlayerService::Data::PlayerWeaponData::Find(weaponUniqueId))) {
        record = std::vector<uint8_t>(bytes->begin(), bytes->end());
    }
    SendCall("RPC_DamagePlayer", RpcTarget::All, {shooterId, std::move(record), bodyPart});
}

void PlayerNetwork::DamagePlayer(int64_t weaponUniqueId, uint8_t bodyPart) {
    if (IgnoresDamage()) return;
    RpcArgument record;
    if (weaponUniqueId != -1) {
        if (const auto bytes = PlayerService::Data::PlayerWeaponData::Serialize(
                PlayerService::Data::PlayerWeaponData::Find(weaponUniqueId))) {
            record = std::vector<uint8_t>(bytes->begin(), bytes->end());
        }
    }
    SendCall("RPC_DamagePlayer", RpcTarget::All,
             {GameNetworkManager::Instance().LocalPlayerID(), std::move(record), bodyPart});
}

void PlayerNetwork::ChangeBombActivation(bool activation) {
    if (m_isMine) return;
    m_bombBackpackActive = activation;
}

void PlayerNetwork::StartPlayerReload() { SendCall("RPC_PlayerReload", RpcTarget::Others, {}); }

void PlayerNetwork::EndPlayerReload() { SendCall("RPC_EndPlayerReload", RpcTarget::Others, {}); }

void PlayerNetwork::SetDamageReceiver(DamageReceiver receiver) {
    engine::WorldLocal<DamageReceiverState>::Get().receiver = std::move(receiver);
}

void PlayerNetwork::ReceiveCall(const PlayerNetworkCall& call) {
    // Firing, weapon changes and reloads are about the sender's own avatar; anyone may send damage.
    if (call.Method != "RPC_DamagePlayer" && call.SenderID != m_playerID) {
        DroppedCallLog::Log("Dropped remote call " + call.Method + " from player " + std::to_string(call.SenderID) +
                            " to the avatar of player " + std::to_string(m_playerID));
        return;
    }
    if (call.Method == "RPC_PlayerFire") {
        if (PlayerShooter* shooter = GetGameObject()->GetComponent<PlayerShooter>()) shooter->FireForRemote();
    } else if (call.Method == "RPC_ChangeWeapon") {
        const uint8_t* id = ArgumentAt<uint8_t>(call, 0);
        if (!id) return LogMalformed(call);
        m_lastWeaponID = *id;
        if (PlayerStats* record = Stats()) record->Inventory().WeaponSwitched(*id);
    } else if (call.Method == "RPC_EndPlayerReload") {
        if (PlayerStats* record = Stats()) record->Inventory().EndReload();
    } else if (call.Method == "RPC_PlayerReload") {
        // The third-person reload animation comes with the character views.
    } else if (call.Method == "RPC_DamagePlayer") {
        const DamageReceiverState* state = engine::WorldLocal<DamageReceiverState>::Find();
        if (state && state->receiver) state->receiver(*this, call);
    } else {
        DroppedCallLog::Log("Dropped unknown remote call " + call.Method + " from player " +
                            std::to_string(call.SenderID));
    }
}
