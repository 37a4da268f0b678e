#pragma once
// A room member as the network layer sees it. The network layer fills in the rest of the member
// (is-mine and master flags, connection id, data state); the backend side reads these two.
#include <cstdint>
#include <string>
#include <utility>

class NetworkPlayer {
public:
    NetworkPlayer(int16_t playerID, std::string backendId) : m_playerID(playerID), m_backendId(std::move(backendId)) {}

    // Room player id.
    int16_t PlayerID() const { return m_playerID; }
    // Backend player id, from the member's "PlayfabId" property.
    const std::string& BackendId() const { return m_backendId; }

private:
    int16_t m_playerID;
    std::string m_backendId;
};
