/*
 * Keeps one shared record per room player id in an ordered list, and turns kill, team, join and
 * disconnect events into changes on those records and on two team score tables. Find makes a
 * missing record through Create and Add, while TryFind only searches; the raw pointers both return
 * stay owned by the registry. Rankings, team lists and player indices are computed from that list
 * when asked for, so its order decides ties. For a late joiner, one side serializes the enabled
 * records and the other merges them once, then reloads the team tables from the room properties.
 */
#include "match/PlayerStatManager.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "backend/BackendGameManager.h"
#include "backend/PlayerWeaponData.h"
#include "core/EventManager.h"
#include "core/Ruvelle_Library.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinRoom.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "match/DroppedWeapon.h"
#include "match/EventPlayerKilled.h"
#include "match/PlayerStatsSnapshot.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Log.h"
#include "platform/realtime/IRoomClient.h"
#include "platform/services/CrashReporter.h"

PlayerStats* PlayerStatManager::LocalPlayerStats() {
    const int32_t localId = GameNetworkManager::Instance().LocalPlayerID();
    // Kept while it is still the registered record of the local id.
    if (!m_local || m_local->PlayerId() != localId || TryFind(localId) != m_local.get()) {
        PlayerStats* found = Find(localId);
        m_local = nullptr;
        // Find gives a raw pointer, so the walk recovers the shared pointer that owns it. When
        // Find returns null nothing matches, and m_local stays empty until a later call.
        for (const auto& record : m_records) {
            if (record.get() == found) m_local = record;
        }
    }
    return m_local.get();
}

void PlayerStatManager::SetLocalPlayerStats(PlayerStats* stats) {
    // Only a pointer already in the list is taken, since m_local must share its ownership. Null
    // matches nothing, and a refused call leaves the earlier m_local in place.
    for (const auto& record : m_records) {
        if (record.get() == stats) {
            m_local = record;
            return;
        }
    }
    engine::LogError("The local player's record is not registered");
}

// The result can still be null: while the record of this id is being made, or when Add refuses a
// new id because the list is full. Callers have to check it.
PlayerStats* PlayerStatManager::Find(int32_t playerId) {
    if (PlayerStats* found = TryFind(playerId)) return found;
    // A record being made is not there yet: its inventory's own lookups must not make a second one.
    if (m_adding == playerId) return nullptr;
    return Create(playerId, "");
}

PlayerStats* PlayerStatManager::Create(int32_t playerId, const std::string& nickName) {
    // With the member's backend record when the bridge holds one, so the match-end uploads find it.
    std::shared_ptr<PlayerService::Data::PlayerBackendData> backendData;
    const BackendGameManager* bridge = BackendGameManager::Instance();
    // The range check must come before the narrowing casts, because the bridge is asked by int16
    // id. Without it 65537 would wrap to 1 and fetch the data of another member.
    if (bridge && playerId >= 0 && playerId <= INT16_MAX && bridge->IsPlayerBackendDataExist(static_cast<int16_t>(playerId))) {
        backendData = bridge->FindPlayerBackendData(static_cast<int16_t>(playerId));
    }
    return Add(playerId, std::move(backendData), nickName);
}

PlayerStats* PlayerStatManager::TryFind(int32_t playerId) const {
    for (const auto& record : m_records) {
        if (record->PlayerId() == playerId) return record.get();
    }
    return nullptr;
}

PlayerStats* PlayerStatManager::Add(int32_t playerId, std::shared_ptr<PlayerService::Data::PlayerBackendData> backendData,
                                    const std::string& name) {
    // An id that is already registered passes even at the limit, because its old record is removed
    // below: 64 records stay 64. Only a new id is refused.
    if (!IsExist(playerId) && m_records.size() >= kMaxRecords) {
        if (!m_fullLogged) engine::LogError("Player stat list is full; no record for player " + std::to_string(playerId));
        m_fullLogged = true;
        return nullptr;
    }
    // Building a record can lead to another Add, so the outer marker is saved and put back. If
    // making 5 leads to making 7, m_adding goes 5, 7, 5 and then empty.
    const std::optional<int32_t> outer = m_adding;
    m_adding = playerId;
    auto record = std::make_shared<PlayerStats>(playerId, std::move(backendData), name);
    m_adding = outer;
    // The earlier record goes only after the new one is built, so lookups made during construction
    // still find it. Removing it before the push keeps each id in the list once.
    Remove(playerId);
    m_records.push_back(record);
    return record.get();
}

std::unique_ptr<std::vector<PlayerStats*>> PlayerStatManager::OrderedPlayerStatsList() const {
    // Null means an empty registry. When records exist but all are disabled, the result is a list
    // without entries, so a caller needs to test for both.
    if (m_records.empty()) return nullptr;
    auto list = std::make_unique<std::vector<PlayerStats*>>();
    for (const auto& record : m_records) {
        if (record->Enabled) list->push_back(record.get());
    }
    // The sort has to be stable to keep ties in registry order: A with 3 kills, B with 5 and C
    // with 3 come out as B, A, C.
    std::stable_sort(list->begin(), list->end(),
                     [](const PlayerStats* a, const PlayerStats* b) { return a->KillCount > b->KillCount; });
    return list;
}

void PlayerStatManager::Remove(int32_t playerId) {
    const auto it = std::find_if(m_records.begin(), m_records.end(),
                                 [playerId](const auto& record) { return record->PlayerId() == playerId; });
    // Erasing one match is enough, because Add never leaves two records with the same id. The
    // others keep their relative order.
    if (it != m_records.end()) m_records.erase(it);
}

std::vector<PlayerStats*> PlayerStatManager::PlayerStatList() const {
    std::vector<PlayerStats*> list;
    list.reserve(m_records.size());
    for (const auto& record : m_records) list.push_back(record.get());
    return list;
}

std::vector<PlayerStats*> PlayerStatManager::GetTeamPlayers(PlayerTeam team) const {
    std::vector<PlayerStats*> list;
    for (const auto& record : m_records) {
        if (record->Enabled && record->PlayerTeamValue() == team) list.push_back(record.get());
    }
    return list;
}

std::vector<PlayerStats*> PlayerStatManager::GetAliveTeamPlayers(PlayerTeam team) const {
    std::vector<PlayerStats*> list = GetTeamPlayers(team);
    // Disabled records are already gone from the list. A player who has not spawned yet has 0
    // health and is dropped here as well, so IsTeamKilled is also true for a team that is still
    // waiting to spawn.
    std::erase_if(list, [](const PlayerStats* record) { return record->IsDead(); });
    return list;
}

int32_t PlayerStatManager::GetSelectedTeamPlayerCount(PlayerTeam team) const {
    return static_cast<int32_t>(GetTeamPlayers(team).size());
}

bool PlayerStatManager::IsTeamKilled(PlayerTeam team) const { return GetAliveTeamPlayers(team).empty(); }

void PlayerStatManager::ResetAll() {
    // Disabled records are reset too, but their Enabled flag stays false, so the team lists go on
    // leaving them out.
    for (const auto& record : m_records) record->Reset();
    TeamRoundScores.clear();
    TeamTotalKillScores.clear();
}

namespace {

// The reference points into the vector, so use it before the next Entry call on the same table: an
// insertion there can move the storage.
int16_t& Entry(PlayerStatManager::TeamTable& table, PlayerTeam team) {
    const auto key = static_cast<uint8_t>(team);
    for (auto& [entryTeam, score] : table) {
        if (entryTeam == key) return score;
    }
    table.emplace_back(key, int16_t{0});
    return table.back().second;
}

// Lookup without insertion, which lets the winner queries stay const and leaves the table order
// untouched.
int16_t Peek(const PlayerStatManager::TeamTable& table, PlayerTeam team) {
    for (const auto& [entryTeam, score] : table) {
        if (entryTeam == static_cast<uint8_t>(team)) return score;
    }
    return 0;
}

}  // namespace

int16_t PlayerStatManager::GetTeamTotalKillScore(PlayerTeam team) { return Entry(TeamTotalKillScores, team); }

int16_t PlayerStatManager::GetTeamRoundScore(PlayerTeam team) { return Entry(TeamRoundScores, team); }

void PlayerStatManager::IncreaseRoundScore(PlayerTeam team) {
    int16_t& score = Entry(TeamRoundScores, team);
    score = static_cast<int16_t>(score + 1);
}

int32_t PlayerStatManager::GetWinnerTeamByKillCount() const {
    const int16_t blue = Peek(TeamTotalKillScores, PlayerTeam::BlueTeam);
    const int16_t red = Peek(TeamTotalKillScores, PlayerTeam::RedTeam);
    // Missing teams read as 0, so two empty entries are a tie as well and give 3, just like 5
    // against 5.
    if (red > blue) return static_cast<int32_t>(PlayerTeam::RedTeam);
    if (blue > red) return static_cast<int32_t>(PlayerTeam::BlueTeam);
    return 3;
}

int32_t PlayerStatManager::GetWinnerTeamByRoundScore() const {
    int32_t winner = -1;
    int16_t best = 0;
    for (const auto& [team, score] : TeamRoundScores) {
        // Starting at 0 with a strict comparison gives the two edge results: scores of 0 and 0
        // leave -1, and 2 against 2 keeps the team that was inserted first.
        if (score > best) {
            best = score;
            winner = team;
        }
    }
    return winner;
}

std::string PlayerStatManager::GetWinnerPlayerByKillCount() const {
    const auto ordered = OrderedPlayerStatsList();
    // The list is sorted, so the front record alone tells whether anyone has a kill. It holds
    // enabled records only, so a top killer who has left is not named.
    if (!ordered || ordered->empty() || ordered->front()->KillCount <= 0) return "";
    return ordered->front()->Name;
}

void PlayerStatManager::OnEnable() {
    EventManager::RegisterHandler<EventPlayerKilled, &PlayerStatManager::OnPlayerKilled>(this);
    EventManager::RegisterHandler<EventPlayerJoinTeam, &PlayerStatManager::OnPlayerJoinTeam>(this);
    EventManager::RegisterHandler<EventPlayerJoinRoom, &PlayerStatManager::OnPlayerJoinRoom>(this);
    EventManager::RegisterHandler<EventPlayerDisconnect, &PlayerStatManager::OnPlayerDisconnect>(this);
}

void PlayerStatManager::OnDisable() {
    // Mirrors OnEnable one for one. A handler added there needs its line here, or it would stay
    // registered for this object after it is disabled.
    EventManager::UnregisterHandler<EventPlayerKilled>(this, &PlayerStatManager::OnPlayerKilled);
    EventManager::UnregisterHandler<EventPlayerJoinTeam>(this, &PlayerStatManager::OnPlayerJoinTeam);
    EventManager::UnregisterHandler<EventPlayerJoinRoom>(this, &PlayerStatManager::OnPlayerJoinRoom);
    EventManager::UnregisterHandler<EventPlayerDisconnect>(this, &PlayerStatManager::OnPlayerDisconnect);
}

void PlayerStatManager::OnPlayerKilled(EventPlayerKilled& message) {
    const PlayerKilldData data = message.PlayerKillData();
    // A death by one's own hand changes nothing here: no kill, no death, no team score, and
    // FirstKill stays as it was.
    if (data.KillerID() == data.VictimID()) return;
    FirstKill = false;
    // TryFind keeps a kill message from making records. The team total below takes the team from
    // the message, so it counts even when the killer has no record.
    if (PlayerStats* killer = TryFind(data.KillerID())) killer->AddKill(1);
    if (PlayerStats* victim = TryFind(data.VictimID())) victim->AddDeath(data.KillerID(), 1);
    int16_t& total = Entry(TeamTotalKillScores, data.KillerTeam());
    total = static_cast<int16_t>(total + 1);
}

void PlayerStatManager::OnPlayerJoinTeam(EventPlayerJoinTeam& message) {
    const PlayerJoinTeamData data = message.PlayerJoinTeamData();
    // Find lets a team message arrive before any record exists. Passing true sets health to 0, so
    // the player counts as dead in his new team until his health is set again.
    if (PlayerStats* record = Find(data.PlayerID())) record->ChangeTeam(data.TargetTeam(), true);
}

void PlayerStatManager::OnPlayerJoinRoom(EventPlayerJoinRoom& message) {
    const int32_t playerId = message.PlayerJoinData().PlayerId();
    // Removing first gives the joiner a fresh record. Find alone would return an earlier one under
    // the same id, with its old counts and possibly still disabled.
    Remove(playerId);
    Find(playerId);
}

void PlayerStatManager::OnPlayerDisconnect(EventPlayerDisconnect& message) {
    PlayerStats* leaver = TryFind(message.PlayerDisconnectedData().PlayerActorId());
    if (!leaver) return;
    // The weapons he left on the ground go to the local record, else to the first player still in
    // (never back to himself). He keeps his list: a removal clears a weapon from every record.
    PlayerStats* heir = TryFind(GameNetworkManager::Instance().LocalPlayerID());
    // The leaver can be the local player himself; clearing the heir sends that case through the
    // same search as a missing local record. If nobody else is enabled, nothing is transferred.
    if (heir == leaver) heir = nullptr;
    if (!heir) {
        for (const auto& record : m_records) {
            if (record->Enabled && record.get() != leaver) {
                heir = record.get();
                break;
            }
        }
    }
    if (heir) heir->TransferDroppedWeapons(*leaver);
    leaver->Disable();
}

void PlayerStatManager::UpdateTargetPlayerPing(int32_t actorId, int16_t ping) {
    if (PlayerStats* record = Find(actorId)) record->ChangePing(ping);
}

int32_t PlayerStatManager::GetPlayerSavedDamage(int32_t playerId, int32_t shooterId) {
    // Find may make the record here; a new one has no saved damage and so gives 0.
    PlayerStats* record = Find(playerId);
    return record ? record->GetSavedDamage(shooterId) : 0;
}

void PlayerStatManager::RemoveDroppedWeapon(int64_t weaponUniqueId) {
    // The walk covers every record because one weapon can be in several lists: after a disconnect
    // both the leaver and his heir hold it.
    for (const auto& record : m_records) record->TryRemoveDroppedWeapon(weaponUniqueId);
}

void PlayerStatManager::PickUpWeapon(int32_t playerId, const DroppedWeapon& weapon) {
    if (PlayerStats* record = Find(playerId)) record->Inventory().WeaponPickedUp(weapon);
    // The cleanup does not depend on the record above, so the weapon leaves the dropped lists even
    // when Find returned null.
    if (weapon.PlayerWeaponData) RemoveDroppedWeapon(weapon.PlayerWeaponData->UniqueId());
}

void PlayerStatManager::ResetAllInventoryToDefault(const DefaultInventory* defaultInventory) {
    for (const auto& record : m_records) record->Inventory().ResetToDefault(defaultInventory);
}

std::vector<PlayerStats*> PlayerStatManager::GetOrderedTeamPlayers(PlayerTeam team) const {
    std::vector<PlayerStats*> list;
    if (const auto ordered = OrderedPlayerStatsList()) {
        for (PlayerStats* record : *ordered) {
            if (record->PlayerTeamValue() == team) list.push_back(record);
        }
    }
    return list;
}

std::vector<PlayerStatManager::PlayerStateData> PlayerStatManager::GetPlayerStates() const {
    // Sized to the registry up front, so entry i belongs to record i. Skipping a disabled record
    // leaves its defaults instead of shifting the later entries.
    std::vector<PlayerStateData> states(m_records.size());
    for (size_t i = 0; i < m_records.size(); ++i) {
        const PlayerStats& record = *m_records[i];
        if (!record.Enabled) continue;
        states[i].PlayerTeam = record.PlayerTeamValue();
        states[i].PlayerState = record.IsDead() ? PlayerStateData::State::Dead : PlayerStateData::State::Alive;
    }
    return states;
}

namespace {

// The list is taken by value, so sorting leaves the caller's order alone. With ids 7, 3, 5 and
// local id 5 the sorted order is 3, 5, 7 and the result is 1. A 0 means either first place or not
// in the list.
int32_t IndexById(std::vector<PlayerStats*> list, const PlayerStats* local) {
    std::stable_sort(list.begin(), list.end(),
                     [](const PlayerStats* a, const PlayerStats* b) { return a->PlayerId() < b->PlayerId(); });
    const auto it = std::find(list.begin(), list.end(), local);
    return it == list.end() ? 0 : static_cast<int32_t>(it - list.begin());
}

}  // namespace

int32_t PlayerStatManager::PlayerTeamIndex() {
    PlayerStats* local = LocalPlayerStats();
    return local ? IndexById(GetTeamPlayers(local->PlayerTeamValue()), local) : 0;
}

int32_t PlayerStatManager::PlayerGlobalIndex() {
    PlayerStats* local = LocalPlayerStats();
    // PlayerStatList includes players who left, so this index does not shift when someone
    // disconnects; PlayerTeamIndex counts enabled records only and can shift.
    return local ? IndexById(PlayerStatList(), local) : 0;
}

void PlayerStatManager::MoveToEnd(const PlayerStats* record) {
    const auto it = std::find_if(m_records.begin(), m_records.end(),
                                 [record](const auto& held) { return held.get() == record; });
    if (it == m_records.end()) return;
    // This copy keeps the record alive across the erase, where the registry may be its only owner.
    // Pointers to it held elsewhere stay valid, since only the list position changes.
    std::shared_ptr<PlayerStats> held = *it;
    m_records.erase(it);
    m_records.push_back(std::move(held));
}

void PlayerStatManager::RefreshSerializedStatArray() {
    _serializedPlayerStatList.clear();
    for (const auto& record : m_records) {
        if (!record->Enabled) continue;
        // The try block sits inside the loop, so one failing record costs its own entry and not
        // the rest.
        try {
            _serializedPlayerStatList.push_back(PlayerStatsSnapshot::Serialize(record.get()));
        } catch (const std::exception& e) {
            engine::LogError(std::string("Refreshing Serialized Stat Array : ") + e.what() + ".");
            platform::services::CrashReporter::LogCustomException(
                Ruvelle::Ruvelle_Library::CrashReportKeys::PLAYER_STATS_SERIZALIZE, e.what(), "");
        }
    }
    // The public array is replaced only after the walk, so it holds the previous complete list
    // until then.
    SerializedPlayerStatArray = _serializedPlayerStatList;
}

void PlayerStatManager::SetStatsWithMerged() {
    for (const std::vector<uint8_t>& entry : SerializedPlayerStatArray) {
        try {
            // Moving each merged record to the end reproduces the order of the entries: a registry
            // of 1, 2, 3 with entries for 3 and 1 becomes 2, 3, 1. Equal kill counts among merged
            // players then rank in the snapshot's order. A null result moves nothing.
            if (const PlayerStats* record = PlayerStatsSnapshot::Deserialize(entry)) MoveToEnd(record);
        } catch (const std::exception& e) {
            engine::LogError(std::string("Ser Stats With Merged") + e.what() + ".");
            platform::services::CrashReporter::LogCustomException(
                Ruvelle::Ruvelle_Library::CrashReportKeys::PLAYER_STATS_DESERIZALIZE, e.what(), "");
        }
    }
}

namespace {

int16_t RoomScore(const realtime::IRoomClient* client, const char* key) {
    if (!client) return 0;
    const realtime::Properties& props = client->RoomProperties();
    const auto it = props.find(key);
    if (it == props.end()) return 0;
    // Only an exact int16 is accepted; std::get_if converts no other integer type. A missing
    // property, by contrast, is a quiet 0.
    if (const int16_t* value = std::get_if<int16_t>(&it->second)) return *value;
    engine::LogError(std::string("The room value \"") + key + "\" is " + realtime::TypeName(it->second) +
                     ", not int16; it counts as 0");
    return 0;
}

}  // namespace

void PlayerStatManager::ForceUpdateScoreboardData() {
    using Keys = Ruvelle::Ruvelle_Library::RoomProperties;
    const realtime::IRoomClient* client = realtime::IRoomClient::Current();
    // Room values replace whatever was counted locally instead of adding to it. Blue is inserted
    // before Red in both tables, so equal round scores above 0 make Blue the winner in
    // GetWinnerTeamByRoundScore.
    TeamTotalKillScores.clear();
    TeamTotalKillScores.emplace_back(static_cast<uint8_t>(PlayerTeam::BlueTeam), RoomScore(client, Keys::BlueTeamKillScore));
    TeamTotalKillScores.emplace_back(static_cast<uint8_t>(PlayerTeam::RedTeam), RoomScore(client, Keys::RedTeamKillScore));
    TeamRoundScores.clear();
    TeamRoundScores.emplace_back(static_cast<uint8_t>(PlayerTeam::BlueTeam), RoomScore(client, Keys::BlueTeamScore));
    TeamRoundScores.emplace_back(static_cast<uint8_t>(PlayerTeam::RedTeam), RoomScore(client, Keys::RedTeamScore));
}

bool PlayerStatManager::ApplyPlayerStatsSnapshot(const std::vector<std::vector<uint8_t>>& snapshot) {
    if (m_snapshotApplied) {
        if (!m_lateSnapshotLogged) engine::LogWarning("A statistics snapshot came after the first one; it is ignored");
        m_lateSnapshotLogged = true;
        return false;
    }
    if (snapshot.size() > kMaxSnapshotEntries) {
        engine::LogError("A statistics snapshot of " + std::to_string(snapshot.size()) + " entries is more than a room holds; it is dropped");
        return false;
    }
    // Set only after the size check, so an oversized snapshot leaves the way open for a later one.
    // Entries that cannot be read do not undo it: the call still returns true.
    m_snapshotApplied = true;
    // SetStatsWithMerged reads this array, so it must be filled first.
    SerializedPlayerStatArray = snapshot;
    SetStatsWithMerged();
    ForceUpdateScoreboardData();
    return true;
}
