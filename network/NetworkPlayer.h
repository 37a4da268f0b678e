#pragma once
// A room member as the network layer records it: a value snapshot made when the member joined or
// left, the local client joined, or a member's announcement arrived. Two records of one member are
// different objects, so lists that must hold a member once check by PlayerID.
#include "network/IPlayerNetworkHandler.h"

#include <cstdint>
#include <string>
#include <utility>

class NetworkPlayer : public IPlayerNetworkProps {
public:
    NetworkPlayer(bool isMine, bool isMaster, int32_t playerID, std::string backendId, int32_t connectionID)
        : _isMine(isMine), _isMaster(isMaster), m_playerID(playerID), _backendId(std::move(backendId)),
          m_connectionID(connectionID) {}

    virtual bool IsAccessable() const { return true; }
    bool IsMine() const override { return _isMine; }
    virtual void SetIsMine(bool value) { _isMine = value; }
    // Whether the member was the master when the record was made; never updated.
    virtual bool IsMaster() const { return _isMaster; }
    // Room member number, as the room service gave it: never narrowed here, so two members never
    // share a record's id (the service keeps ids within 16 bits for the calls that carry them).
    virtual int32_t PlayerID() const { return m_playerID; }
    virtual void SetPlayerID(int32_t value) { m_playerID = value; }
    virtual const std::string& PlayerName() const { return m_playerName; }
    void SetPlayerName(std::string value) { m_playerName = std::move(value); }
    // Backend player id, from the member's "PlayfabId" property.
    const std::string& BackendId() const { return _backendId; }
    int32_t ConnectionID() const { return m_connectionID; }
    // Set when the member's join announcement arrives.
    bool DataCompleted = false;

private:
    bool _isMine;
    bool _isMaster;
    int32_t m_playerID;
    std::string m_playerName;
    std::string _backendId;
    int32_t m_connectionID;
};
