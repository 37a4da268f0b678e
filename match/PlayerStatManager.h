#pragma once
// The registry of the match's per-match player records, by room player id.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/SingletonComponent.h"
#include "match/PlayerStats.h"

class EventPlayerKilled;
class EventPlayerJoinTeam;
class EventPlayerJoinRoom;
class EventPlayerDisconnect;
class DefaultInventory;
class DroppedWeapon;

namespace PlayerService::Data {
class PlayerBackendData;
}

class PlayerStatManager : public SingletonComponent<PlayerStatManager> {
public:
    // A room holds far fewer players; ids past this many records are refused (logged once, none).
    static constexpr std::size_t kMaxRecords = 64;

    // The local player's record, looked up once by the local room player id and kept.
    PlayerStats* LocalPlayerStats();
    // The local avatar names its record; one not registered here is refused (logged).
    void SetLocalPlayerStats(PlayerStats* stats);
    // That player's record; Create(playerId, "") when there is none.
    PlayerStats* Find(int32_t playerId);
    // Registers a new record of the player, with the bridge's backend record of the member when
    // there is one, replacing any earlier record of the id. An empty name is the backend record's.
    PlayerStats* Create(int32_t playerId, const std::string& nickName);
    // The record when registered; never makes one.
    PlayerStats* TryFind(int32_t playerId) const;
    // Registers a record for the player with its backend record, replacing any earlier one.
    PlayerStats* Add(int32_t playerId, std::shared_ptr<PlayerService::Data::PlayerBackendData> backendData,
                     const std::string& name = "");
    // The enabled records by kill count, highest first (ties keep registry order); none when empty.
    std::unique_ptr<std::vector<PlayerStats*>> OrderedPlayerStatsList() const;

    bool IsExist(int32_t playerId) const { return TryFind(playerId) != nullptr; }
    void Remove(int32_t playerId);
    // Every record in the order it was added, left players included.
    std::vector<PlayerStats*> PlayerStatList() const;
    // The same records, for a walk that keeps no list of its own.
    const std::vector<std::shared_ptr<PlayerStats>>& Records() const { return m_records; }
    int32_t TotalPlayerCount() const { return static_cast<int32_t>(m_records.size()); }
    // The enabled records of the team in registry order.
    std::vector<PlayerStats*> GetTeamPlayers(PlayerTeam team) const;
    std::vector<PlayerStats*> GetAliveTeamPlayers(PlayerTeam team) const;
    int32_t GetSelectedTeamPlayerCount(PlayerTeam team) const;
    // True when no enabled record of the team is alive (also for an empty team).
    bool IsTeamKilled(PlayerTeam team) const;
    void ResetAll();
    // The player's record (made when missing) takes the ping when it is above 0.
    void UpdateTargetPlayerPing(int32_t actorId, int16_t ping);
    // The damage the shooter did to the player since the player's table was last cleared.
    int32_t GetPlayerSavedDamage(int32_t playerId, int32_t shooterId);
    // TryRemoveDroppedWeapon on every record.
    void RemoveDroppedWeapon(int64_t weaponUniqueId);
    // The player's inventory takes the weapon, which then lies in nobody's dropped list.
    void PickUpWeapon(int32_t playerId, const DroppedWeapon& weapon);
    void ResetAllInventoryToDefault(const DefaultInventory* defaultInventory);
    // The team's records taken from OrderedPlayerStatsList.
    std::vector<PlayerStats*> GetOrderedTeamPlayers(PlayerTeam team) const;
    struct PlayerStateData {
        ::PlayerTeam PlayerTeam = ::PlayerTeam::None;
        enum class State : int32_t { Disabled = 0, Alive = 1, Dead = 2 } PlayerState = State::Disabled;
    };
    // One entry per record in registry order; a left player's stays (None, Disabled).
    std::vector<PlayerStateData> GetPlayerStates() const;
    // The local record's place among its team's (or all) records by ascending id; 0 when absent.
    int32_t PlayerTeamIndex();
    int32_t PlayerGlobalIndex();

    // Team tables, keyed by the team's number and kept in insertion order; a missing team is
    // inserted with 0 when read.
    int16_t GetTeamTotalKillScore(PlayerTeam team);
    int16_t GetTeamRoundScore(PlayerTeam team);
    void IncreaseRoundScore(PlayerTeam team);
    // 2 when Red has more kills, 1 when Blue has, 3 on a tie; inserts nothing.
    int32_t GetWinnerTeamByKillCount() const;
    // The first team (in insertion order) with the strictly highest round score; -1 when none scored.
    int32_t GetWinnerTeamByRoundScore() const;
    // The top killer's name; empty when nobody has a kill.
    std::string GetWinnerPlayerByKillCount() const;

    // The late-join statistics snapshot (see PlayerStatsSnapshot for one entry's bytes).
    // A snapshot with more entries than the registry can hold is not one a master sends.
    static constexpr std::size_t kMaxSnapshotEntries = kMaxRecords;
    std::vector<std::vector<uint8_t>> SerializedPlayerStatArray;
    // The master's side: one entry per enabled record, in registry order; a record that cannot be
    // written is left out (logged and reported).
    void RefreshSerializedStatArray();
    // Reads every entry of SerializedPlayerStatArray into its player's record, which moves to the
    // end of the registry; an entry that cannot be read is skipped (logged).
    void SetStatsWithMerged();
    // The team tables from the room values "BTKS", "RTKS" (kills) and "BTS", "RTS" (rounds).
    void ForceUpdateScoreboardData();
    // The joiner's side, for the answer to its request: the first snapshot is stored, merged and
    // the scoreboard refreshed (true). Any later one is ignored (false, logged); so is one with
    // more than kMaxSnapshotEntries entries, which does not count as the first.
    bool ApplyPlayerStatsSnapshot(const std::vector<std::vector<uint8_t>>& snapshot);
    bool IsSnapshotApplied() const { return m_snapshotApplied; }

    // True until the first kill between two different players has been counted.
    bool FirstKill = true;
    using TeamTable = std::vector<std::pair<uint8_t, int16_t>>;
    TeamTable TeamRoundScores;
    TeamTable TeamTotalKillScores;

protected:
    void Awake() override { InitSingleton(this, false); }
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPlayerKilled(EventPlayerKilled& message);
    void OnPlayerJoinTeam(EventPlayerJoinTeam& message);
    void OnPlayerJoinRoom(EventPlayerJoinRoom& message);
    void OnPlayerDisconnect(EventPlayerDisconnect& message);

    std::vector<std::shared_ptr<PlayerStats>> m_records;  // registry order
    std::shared_ptr<PlayerStats> m_local;
    bool m_fullLogged = false;
    std::optional<int32_t> m_adding;  // the id whose record is being made
    std::vector<std::vector<uint8_t>> _serializedPlayerStatList;
    bool m_snapshotApplied = false;
    bool m_lateSnapshotLogged = false;
    // Moves a registered record to the end of the registry.
    void MoveToEnd(const PlayerStats* record);
};
