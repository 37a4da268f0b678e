#include "network/GameNetworkManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "match/PlayerStatManager.h"
#include "network/DroppedCallLog.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/Log.h"
#include "platform/engine/WorldLocal.h"

GameNetworkManager& GameNetworkManager::Instance() { return engine::WorldLocal<GameNetworkManager>::Get(); }

void GameNetworkManager::SetLocalPlayerID(int32_t value) {
    m_localPlayerID = value;
    m_localPlayer = nullptr;
}

int32_t GameNetworkManager::LocalPlayerTeam() const {
    PlayerStatManager* manager = PlayerStatManager::Instance();
    const PlayerStats* local = manager ? manager->TryFind(m_localPlayerID) : nullptr;
    return local ? static_cast<int32_t>(local->PlayerTeamValue()) : 0;
}

PlayerNetwork* GameNetworkManager::LocalPlayer() {
    if (!m_localPlayer) m_localPlayer = FindPlayerByActorID(m_localPlayerID);
    return m_localPlayer.Get();
}

PlayerNetwork* GameNetworkManager::FindPlayerByActorID(int32_t actorId) const {
    for (const engine::Ref<PlayerNetwork>& player : m_players) {
        PlayerNetwork* avatar = player.Get();
        if (avatar && !avatar->IsDestroying() && avatar->PlayerID() == actorId) return avatar;
    }
    return nullptr;
}

void GameNetworkManager::BoughtWeapon(uint8_t weaponID, int32_t weaponInstanceId) {
    if (!m_handler) return;
    m_handler->Send(PlayerNetworkCall{m_localPlayerID, "RPC_BoughtWeapon", RpcTarget::Others,
                                      {weaponID, weaponInstanceId}});
}

void GameNetworkManager::SetHandler(std::shared_ptr<IPlayerNetworkHandler> handler) {
    m_handler = std::move(handler);
    if (m_handler) {
        m_handler->SetReceiver([](const PlayerNetworkCall& call) { GameNetworkManager::Instance().ReceiveCall(call); });
    }
}

void GameNetworkManager::ReceiveCall(const PlayerNetworkCall& call) {
    if (call.Method != "RPC_BoughtWeapon") {
        DroppedCallLog::Log("Dropped unknown remote call " + call.Method + " from player " +
                            std::to_string(call.SenderID));
        return;
    }
    const auto* weaponID = call.Arguments.size() == 2 ? std::get_if<uint8_t>(&call.Arguments[0]) : nullptr;
    const auto* instanceId = call.Arguments.size() == 2 ? std::get_if<int32_t>(&call.Arguments[1]) : nullptr;
    if (!weaponID || !instanceId) {
        DroppedCallLog::Log("Dropped remote call RPC_BoughtWeapon from player " + std::to_string(call.SenderID) +
                            ": unexpected arguments");
        return;
    }
    PlayerStatManager* manager = PlayerStatManager::Instance();
    PlayerStats* record = manager ? manager->TryFind(call.SenderID) : nullptr;
    if (record) record->Inventory().BoughtWeapon(*weaponID, *instanceId);
}

void GameNetworkManager::RegisterPlayer(PlayerNetwork* player) {
    // Drop the entries of removed avatars, so the list stays as long as the live ones.
    std::erase_if(m_players, [](const engine::Ref<PlayerNetwork>& entry) { return !entry; });
    m_players.emplace_back(player);
}

void GameNetworkManager::UnregisterPlayer(PlayerNetwork* player) {
    std::erase_if(m_players, [player](const engine::Ref<PlayerNetwork>& entry) { return !entry || entry == player; });
    if (m_localPlayer == player) m_localPlayer = nullptr;
}
