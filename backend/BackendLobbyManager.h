#pragma once
// A lobby-scene component with a list of room members. Nothing fills the list; it answers the
// member lookup of the inventory helper.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/WorldLocal.h"

class NetworkPlayer;

class BackendLobbyManager : public engine::Script {
public:
    BackendLobbyManager();
    ~BackendLobbyManager() override;

    // Set when it is created; not kept across scenes.
    static BackendLobbyManager* Instance() { return s_instance().Get(); }

    std::vector<std::shared_ptr<NetworkPlayer>> NetworkPlayers;

    // The first member with that backend id; none when there is none.
    std::shared_ptr<NetworkPlayer> FindNetworkPlayer(const std::string& backendId) const;

protected:
    void Awake() override;

private:
    struct State {
        engine::Ref<BackendLobbyManager> s_instance;
    };
    static engine::Ref<BackendLobbyManager>& s_instance() { return engine::WorldLocal<State>::Get().s_instance; }
};
