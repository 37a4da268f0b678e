#pragma once
// The in-match network facade of one game client (one per world): the local player's room
// identity, the avatars by room player id, and the facade's own remote calls. The room-service
// adapter fills the identity in; until then it is that of an offline room (player 1, master).
#include <cstdint>
#include <memory>
#include <vector>

#include "network/IPlayerNetworkHandler.h"
#include "platform/engine/Object.h"

class PlayerNetwork;

class GameNetworkManager {
public:
    // The current world's facade, made on first use.
    static GameNetworkManager& Instance();

    int32_t LocalPlayerID() const { return m_localPlayerID; }
    void SetLocalPlayerID(int32_t value);
    // The local player's team as a PlayerTeam value: its per-match record's, 0 without a record.
    int32_t LocalPlayerTeam() const;
    bool IsMaster() const { return m_isMaster; }
    void SetIsMaster(bool value) { m_isMaster = value; }

    // The local avatar, found by the local room player id and kept once found; none before it exists.
    PlayerNetwork* LocalPlayer();
    // The avatar of a room player id, or none.
    PlayerNetwork* FindPlayerByActorID(int32_t actorId) const;

    // "RPC_BoughtWeapon" (weapon id as a byte, instance id as an int) to every other client.
    void BoughtWeapon(uint8_t weaponID, int32_t weaponInstanceId);

    // The handler of the facade's calls; its returning calls go to ReceiveCall.
    const std::shared_ptr<IPlayerNetworkHandler>& Handler() const { return m_handler; }
    void SetHandler(std::shared_ptr<IPlayerNetworkHandler> handler);
    // A facade call from another client. Malformed or unknown ones are logged and dropped.
    void ReceiveCall(const PlayerNetworkCall& call);

    // Avatars enter at creation and leave at removal.
    void RegisterPlayer(PlayerNetwork* player);
    void UnregisterPlayer(PlayerNetwork* player);

private:
    int32_t m_localPlayerID = 1;
    bool m_isMaster = true;
    engine::Ref<PlayerNetwork> m_localPlayer;
    std::vector<engine::Ref<PlayerNetwork>> m_players;
    std::shared_ptr<IPlayerNetworkHandler> m_handler;
};
