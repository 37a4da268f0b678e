#include "backend/BackendGameManager.h"

#include "backend/PlayerBackendData.h"
#include "platform/engine/Log.h"

BackendGameManager::BackendGameManager() = default;
BackendGameManager::~BackendGameManager() = default;

void BackendGameManager::Start() {
    s_instance() = this;
}

// Room members are known to the in-match network facade, which the network subsystem adds; until
// then no member is known, so no record is found.
bool BackendGameManager::IsPlayerBackendDataExist(int16_t /*playerId*/) const {
    return false;
}

std::shared_ptr<PlayerService::Data::PlayerBackendData> BackendGameManager::FindPlayerBackendData(
    int16_t /*playerId*/) const {
    engine::LogError("we couldnt find player");
    return nullptr;
}
