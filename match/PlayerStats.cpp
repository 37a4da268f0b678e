/*
 * Holds what one player's match record does: it gathers backend data, name and inventory at
 * construction, then takes changes to health, score, team, damage and dropped weapons. Health
 * alone decides whether the player is dead, and Enabled tells apart those who left. The team of
 * another member is read from the room when first needed and then kept. Dropped weapons and their
 * positions live in two lists that have to change in step.
 */
#include "match/PlayerStats.h"

#include <algorithm>
#include <variant>

#include "backend/BackendDataManager.h"
#include "backend/BackendGameManager.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "backend/RealtimeHelper.h"
#include "core/Ruvelle_Library.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Log.h"
#include "platform/realtime/IRoomClient.h"

namespace {

using PlayerService::Data::PlayerBackendData;

const realtime::RoomMember* FindRoomMember(int32_t playerId) {
    // Null stands for no client, not being in a room, or no such member, so callers need a single
    // check.
    const realtime::IRoomClient* room = realtime::IRoomClient::Current();
    return room && room->InRoom() ? room->FindMember(playerId) : nullptr;
}

// The member's backend record built from its room properties, as the bridge then holds it. Bots
// and players who left are no room members and get none.
std::shared_ptr<PlayerBackendData> BuildBackendData(int32_t playerId) {
    const BackendGameManager* bridge = BackendGameManager::Instance();
    if (!bridge || !PlayerService::Data::BackendDataManager::Instance()) return nullptr;
    if (playerId < 0 || playerId > INT16_MAX || !FindRoomMember(playerId)) return nullptr;
    // ProcessPlayer hands nothing back here; its result is picked up from the bridge afterwards,
    // so it has to run before the lookup below.
    PlayerService::Realtime::RealtimeHelper::ProcessPlayer(playerId);
    const auto id = static_cast<int16_t>(playerId);
    return bridge->IsPlayerBackendDataExist(id) ? bridge->FindPlayerBackendData(id) : nullptr;
}

}  // namespace

PlayerStats::PlayerStats(int32_t playerId, std::shared_ptr<PlayerBackendData> backendData, std::string name)
    : Name(std::move(name)), m_playerId(playerId), m_backendData(std::move(backendData)) {
    // The room is consulted only for a record without a name. One made with a name but no backend
    // data stays without it, which is why AddKill checks the pointer.
    if (Name.empty()) {
        if (!m_backendData) m_backendData = BuildBackendData(playerId);
        if (m_backendData) Name = m_backendData->DisplayName();
    }
    // Built last because m_backendData may have been filled just above. The parameter was already
    // moved from, so the member must be used.
    m_inventory = std::make_unique<PlayerInventory>(m_backendData, playerId,
                                                    playerId == GameNetworkManager::Instance().LocalPlayerID());
}

bool PlayerStats::IsLocal() const { return m_playerId == GameNetworkManager::Instance().LocalPlayerID(); }

PlayerTeam PlayerStats::PlayerTeamValue() const {
    // A known team skips the room lookup. The local player's team comes only from the setters
    // here, never from the room property.
    if (m_team != PlayerTeam::None || IsLocal()) return m_team;
    const realtime::RoomMember* member = FindRoomMember(m_playerId);
    if (!member) return m_team;
    const auto it = member->Props.find(Ruvelle::Ruvelle_Library::PlayerProperties::PlayerTeam);
    if (it == member->Props.end()) return m_team;
    const auto* team = std::get_if<uint8_t>(&it->second);
    if (team && (*team == static_cast<uint8_t>(PlayerTeam::BlueTeam) || *team == static_cast<uint8_t>(PlayerTeam::RedTeam))) {
        // Caching in a mutable field lets this const getter resolve the team once; later calls
        // return at the top, even if the member's property changes. Until a valid team is
        // published, each call looks again.
        m_team = static_cast<PlayerTeam>(*team);
    } else if (!(team && *team == static_cast<uint8_t>(PlayerTeam::None)) && !m_badTeamLogged) {
        // None is what a member publishes before it picks a team; anything else is not a team.
        m_badTeamLogged = true;
        engine::LogError("Member " + std::to_string(m_playerId) + " published the team " +
                         (team ? std::to_string(*team) : std::string(realtime::TypeName(it->second))) +
                         ", which is neither Blue nor Red; it is not read");
    }
    return m_team;
}

void PlayerStats::ChangeTeam(PlayerTeam team, bool resetData) {
    // Taken from the field and not from PlayerTeamValue, so a team not yet read from the room is
    // remembered as None.
    PlayerOldTeam = m_team;
    if (resetData) {
        // Must be read before health is cleared on the next line, or it would always be false.
        WasAliveBeforeChangingTeam = Health > 0;
        Health = 0;
    }
    m_team = team;
}

void PlayerStats::ChangeTeam(int32_t team, bool resetData) {
    // Checked before the cast, because casting an arbitrary number to the enum would not reject
    // it.
    if (team < static_cast<int32_t>(PlayerTeam::None) || team > static_cast<int32_t>(PlayerTeam::Spectator)) {
        engine::LogError("Player " + std::to_string(m_playerId) + " cannot change to team " + std::to_string(team) +
                         ", which is no team");
        return;
    }
    if (resetData) Health = 0;
    m_team = static_cast<PlayerTeam>(team);
}

void PlayerStats::DecreaseHealth(int16_t amount) {
    // The subtraction is done in int and floored before narrowing: 30 health minus 45 gives -15,
    // which is stored as 0.
    Health = static_cast<int16_t>(std::max(0, Health - amount));
}

void PlayerStats::Disable() {
    Health = 0;
    Enabled = false;
}

void PlayerStats::AddKill(int16_t value) {
    if (value < 0) return;
    KillCount = static_cast<int16_t>(KillCount + value);
    if (m_backendData) m_backendData->UpdateKill();
}

void PlayerStats::AddDeath(int32_t killerId, int16_t value) {
    if (value < 0) return;
    DeathCount = static_cast<int16_t>(DeathCount + value);
    // The subscript starts a new killer at 0, so his first kill gives 1. GetIndividualKillCount
    // uses find instead, so asking adds no entry.
    ++IndividualKillCount[killerId];
}

int32_t PlayerStats::GetIndividualKillCount(int32_t killerId) const {
    const auto it = IndividualKillCount.find(killerId);
    return it == IndividualKillCount.end() ? 0 : it->second;
}

void PlayerStats::SaveTakenDamage(int32_t shooterId, int32_t damage) {
    if (shooterId == m_playerId) return;
    // One pair per shooter, with the damage summed: hits of 20 and 35 from player 7 leave the
    // single pair (7, 55).
    for (auto& [shooter, taken] : _takenDamages) {
        if (shooter == shooterId) {
            taken += damage;
            return;
        }
    }
    _takenDamages.emplace_back(shooterId, damage);
}

int32_t PlayerStats::GetSavedDamage(int32_t shooterId) const {
    for (const auto& [shooter, taken] : _takenDamages) {
        if (shooter == shooterId) return taken;
    }
    return 0;
}

void PlayerStats::ChangePing(int16_t newPing) {
    if (newPing > 0) Ping = newPing;
}

void PlayerStats::Reset() {
    KillCount = 0;
    DeathCount = 0;
    // Makes IsDead false at once, without a spawn. Enabled is not touched, so a player who left
    // stays out of the team lists.
    Health = kFullHealth;
    _takenDamages.clear();
    IndividualKillCount.clear();
}

void PlayerStats::AddDroppedWeapon(DroppedWeapon weapon, const glm::vec3& position) {
    m_droppedWeapons.push_back(std::move(weapon));
    m_droppedWeaponsPositions.push_back(position);
}

void PlayerStats::TransferDroppedWeapons(const PlayerStats& source) {
    // Inserting a vector's own range into itself is undefined behaviour, so the same record is
    // turned away first.
    if (&source == this) return;
    m_droppedWeapons.insert(m_droppedWeapons.end(), source.m_droppedWeapons.begin(), source.m_droppedWeapons.end());
    m_droppedWeaponsPositions.insert(m_droppedWeaponsPositions.end(), source.m_droppedWeaponsPositions.begin(),
                                     source.m_droppedWeaponsPositions.end());
}

void PlayerStats::TryRemoveDroppedWeapon(int64_t weaponUniqueId) {
    // Compacts both lists in place, with kept never ahead of i, so no entry is overwritten before
    // it is read. For A, X, B with X removed, B moves from index 2 to 1 and both lists shrink to
    // 2.
    size_t kept = 0;
    for (size_t i = 0; i < m_droppedWeapons.size(); ++i) {
        const DroppedWeapon& weapon = m_droppedWeapons[i];
        // The empty pointer is tested first, so CheckUniqueId is called only on a real weapon.
        if (!weapon || weapon->CheckUniqueId(weaponUniqueId)) continue;
        m_droppedWeapons[kept] = m_droppedWeapons[i];
        m_droppedWeaponsPositions[kept] = m_droppedWeaponsPositions[i];
        ++kept;
    }
    m_droppedWeapons.resize(kept);
    m_droppedWeaponsPositions.resize(kept);
}

void PlayerStats::ClearDroppedWeapons() {
    m_droppedWeapons.clear();
    m_droppedWeaponsPositions.clear();
}
