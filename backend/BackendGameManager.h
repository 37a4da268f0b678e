#pragma once
// The match scene's bridge to the backend. So far it answers the lookup of a room member's
// backend record by room player id; the match flow (safe check, result upload, bot records)
// comes with the match and network subsystems.
#include <cstdint>
#include <memory>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/WorldLocal.h"

namespace PlayerService::Data {
class PlayerBackendData;
}

class BackendGameManager : public engine::Script {
public:
    BackendGameManager();
    ~BackendGameManager() override;

    // The running manager, set when it starts; null once it is destroyed with its scene.
    static BackendGameManager* Instance() { return s_instance().Get(); }

    // The network facade knows the member and the gateway holds its record.
    bool IsPlayerBackendDataExist(int16_t playerId) const;
    // That record; none (logged) otherwise.
    std::shared_ptr<PlayerService::Data::PlayerBackendData> FindPlayerBackendData(int16_t playerId) const;

    void Start() override;

private:
    struct State {
        engine::Ref<BackendGameManager> s_instance;
    };
    static engine::Ref<BackendGameManager>& s_instance() { return engine::WorldLocal<State>::Get().s_instance; }
};
