#include "backend/BackendLobbyManager.h"

#include "network/NetworkPlayer.h"

BackendLobbyManager::BackendLobbyManager() = default;
BackendLobbyManager::~BackendLobbyManager() = default;

void BackendLobbyManager::Awake() {
    s_instance() = this;
}

std::shared_ptr<NetworkPlayer> BackendLobbyManager::FindNetworkPlayer(const std::string& backendId) const {
    for (const std::shared_ptr<NetworkPlayer>& player : NetworkPlayers) {
        if (player && player->BackendId() == backendId) return player;
    }
    return nullptr;
}
