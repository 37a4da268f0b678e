#pragma once
// A lobby-scene component with a list of room members. Nothing fills the list; it answers the
// member lookup of the inventory helper, and can ask the backend for a newly seen player's record.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/RequestData.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/WorldLocal.h"

class NetworkPlayer;

namespace PlayerService::Data {
class PlayerBackendData;
}

class BackendLobbyManager : public engine::Script {
public:
    BackendLobbyManager();
    ~BackendLobbyManager() override;

    // Set when it is created; not kept across scenes.
    static BackendLobbyManager* Instance() { return s_instance().Get(); }

    std::vector<std::shared_ptr<NetworkPlayer>> NetworkPlayers;

    // The first member with that backend id; none when there is none.
    std::shared_ptr<NetworkPlayer> FindNetworkPlayer(const std::string& backendId) const;

    // Asks the gateway for that player's record ("RequestPlayfabData") and hands both callbacks
    // on. Without a gateway the error is logged and the error callback gets the backend id.
    void DoNewPlayerProcess(const std::string& backendId,
                            PlayerService::Data::Callback<std::shared_ptr<PlayerService::Data::PlayerBackendData>> onResult,
                            PlayerService::Data::ErrorTextCallback onError);

    // Per backend id, the attempts to load that player's record.
    const std::map<std::string, int>& TryCountsForNewPlayers() const { return _tryCountsForNewPlayers; }

protected:
    void Awake() override;

private:
    struct State {
        engine::Ref<BackendLobbyManager> s_instance;
    };
    static engine::Ref<BackendLobbyManager>& s_instance() { return engine::WorldLocal<State>::Get().s_instance; }

    std::map<std::string, int> _tryCountsForNewPlayers;
};
