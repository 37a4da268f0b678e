/*
 * Carries the name, numbers, team and death state of a leaver through EventPlayerDisconnect, which
 * hands the record out by value.
 */
#pragma once
// A player who left the match room; a value record.
#include <cstdint>
#include <string>
#include <utility>

#include "core/GameEnums.h"

class PlayerDisconnectedData {
public:
    PlayerDisconnectedData() = default;
    PlayerDisconnectedData(std::string playerName, int32_t playerActorId, ::PlayerTeam playerTeam, bool isDead,
                           std::string backendId)
        : _playerName(std::move(playerName)),
          _playerActorId(playerActorId),
          _playerTeam(playerTeam),
          _isDead(isDead),
          _backendId(std::move(backendId)) {}

    // The reference lives only as long as this record. Taken from the temporary that the event's
    // accessor returns, it would dangle after the statement, so keep the record first.
    const std::string& PlayerName() const { return _playerName; }
    int32_t PlayerActorId() const { return _playerActorId; }
    ::PlayerTeam PlayerTeam() const { return _playerTeam; }
    bool IsDead() const { return _isDead; }
    const std::string& BackendId() const { return _backendId; }

private:
    std::string _playerName;
    int32_t _playerActorId = 0;
    ::PlayerTeam _playerTeam = ::PlayerTeam::None;
    bool _isDead = false;
    std::string _backendId;
};
