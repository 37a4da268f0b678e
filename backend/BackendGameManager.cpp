#include "backend/BackendGameManager.h"

#include "backend/BackendDataManager.h"
#include "backend/PlayerBackendData.h"
#include "backend/RealtimeHelper.h"
#include "platform/engine/Log.h"
#include "platform/realtime/IRoomClient.h"

#include <variant>

BackendGameManager::BackendGameManager() = default;
BackendGameManager::~BackendGameManager() = default;

void BackendGameManager::Start() {
    s_instance() = this;
}

namespace {

// The backend id a room member published; empty when it is no member or published none.
std::string MemberBackendId(int16_t playerId) {
    const realtime::IRoomClient* client = realtime::IRoomClient::Current();
    const realtime::RoomMember* member = client ? client->FindMember(playerId) : nullptr;
    if (!member) return {};
    const auto it = member->Props.find(PlayerService::Realtime::Keys::BackendId);
    if (it == member->Props.end()) return {};
    const std::string* id = std::get_if<std::string>(&it->second);
    return id ? *id : std::string();
}

}  // namespace

bool BackendGameManager::IsPlayerBackendDataExist(int16_t playerId) const {
    const std::string backendId = MemberBackendId(playerId);
    PlayerService::Data::BackendDataManager* data = PlayerService::Data::BackendDataManager::Instance();
    return !backendId.empty() && data && data->BackendDataList().count(backendId) > 0;
}

std::shared_ptr<PlayerService::Data::PlayerBackendData> BackendGameManager::FindPlayerBackendData(
    int16_t playerId) const {
    const std::string backendId = MemberBackendId(playerId);
    if (!backendId.empty()) {
        PlayerService::Data::BackendDataManager* data = PlayerService::Data::BackendDataManager::Instance();
        if (data) {
            const auto it = data->BackendDataList().find(backendId);
            if (it != data->BackendDataList().end()) return it->second;
        }
        engine::LogError("there is no player with this id : " + backendId);
    }
    engine::LogError("we couldnt find player");
    return nullptr;
}
