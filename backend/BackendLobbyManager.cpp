/*
 * Registers the component on waking, scans its member list by backend id, and passes record
 * requests to the backend gateway without keeping a result itself.
 */
#include "backend/BackendLobbyManager.h"

#include <utility>

#include "backend/BackendDataManager.h"
#include "network/NetworkPlayer.h"
#include "platform/engine/Log.h"

BackendLobbyManager::BackendLobbyManager() = default;
BackendLobbyManager::~BackendLobbyManager() = default;

void BackendLobbyManager::Awake() {
    s_instance() = this;
}

std::shared_ptr<NetworkPlayer> BackendLobbyManager::FindNetworkPlayer(const std::string& backendId) const {
    // A linear scan that skips null entries, so a cleared slot in the list cannot crash the
    // lookup.
    for (const std::shared_ptr<NetworkPlayer>& player : NetworkPlayers) {
        if (player && player->BackendId() == backendId) return player;
    }
    return nullptr;
}

void BackendLobbyManager::DoNewPlayerProcess(
    const std::string& backendId,
    PlayerService::Data::Callback<std::shared_ptr<PlayerService::Data::PlayerBackendData>> onResult,
    PlayerService::Data::ErrorTextCallback onError) {
    PlayerService::Data::BackendDataManager* gateway = PlayerService::Data::BackendDataManager::Instance();
    if (!gateway) {
        engine::LogError("The record of player " + backendId + " cannot be asked for: there is no backend gateway");
        // The error callback may be empty, so it is tested first; this branch must return before
        // both callbacks are moved into the gateway call below.
        if (onError) onError(backendId);
        return;
    }
    gateway->RequestBackendData(backendId, std::move(onResult), std::move(onError));
}
