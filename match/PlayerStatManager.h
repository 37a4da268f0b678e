#pragma once
// The registry of the match's per-match player records, by room player id.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/SingletonComponent.h"
#include "match/PlayerStats.h"

namespace PlayerService::Data {
class PlayerBackendData;
}

class PlayerStatManager : public SingletonComponent<PlayerStatManager> {
public:
    // A room holds far fewer players; ids past this many records are refused (logged once, none).
    static constexpr std::size_t kMaxRecords = 64;

    // The local player's record, looked up once by the local room player id and kept.
    PlayerStats* LocalPlayerStats();
    // That player's record; a new one with an empty name is made and registered when there is none.
    PlayerStats* Find(int32_t playerId);
    // The record when registered; never makes one.
    PlayerStats* TryFind(int32_t playerId) const;
    // Registers a record for the player with its backend record, replacing any earlier one.
    PlayerStats* Add(int32_t playerId, std::shared_ptr<PlayerService::Data::PlayerBackendData> backendData);
    // The enabled records by kill count, highest first (ties keep id order); none when empty.
    std::unique_ptr<std::vector<PlayerStats*>> OrderedPlayerStatsList() const;

protected:
    void Awake() override { InitSingleton(this, false); }

private:
    std::map<int32_t, std::shared_ptr<PlayerStats>> m_records;
    std::shared_ptr<PlayerStats> m_local;
    bool m_fullLogged = false;
};
