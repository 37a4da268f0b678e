#pragma once
// The in-match room controller of a match scene; for now the match screen and the local avatar.
#include "core/SingletonComponent.h"
#include "platform/engine/Object.h"

class PlayerNetwork;
class RoomUI;

class RoomController : public SingletonComponent<RoomController> {
public:
    // The local player's avatar (GameNetworkManager.LocalPlayer), or none before it exists.
    PlayerNetwork* LocalPlayerNetwork() const;

    // The match screen.
    engine::Ref<RoomUI> ru;

protected:
    void Awake() override { InitSingleton(this, false); }
};
