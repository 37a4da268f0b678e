/*
 * Decides when the local player comes back and at which spawn point. PrepareRespawn counts down,
 * after which the tutorial spawns at once while other modes ask the session and repeat the request
 * until the avatar is alive. Choosing a point first writes the distances into the points; two
 * filters then try the shared list in turn, sorting it in place, and one of the better candidates
 * is drawn. The countdown is mirrored into RoomController, and a finished spawn sets it to -1.
 */
#include "match/SpawnManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "core/EventManager.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerSpawn.h"
#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "match/KillcamManager.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "match/RoomController.h"
#include "match/SpawnPoint.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace {

// Stands for nobody being there. It passes a minimum distance and fails a finite maximum, so the
// filters need no special case for it.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Players without a team and spectators do not spawn; the spawn steps below test this.
bool IsPlayingTeam(PlayerTeam team) { return team == PlayerTeam::BlueTeam || team == PlayerTeam::RedTeam; }

GameModeBase* CurrentMode() { return InGameController::Instance()->CurrentGameMode(); }

// False for every type while no mode is running.
bool CurrentModeIs(GameModeTypes type) {
    const GameModeBase* mode = CurrentMode();
    return mode && mode->Type() == type;
}

// Where the player's avatar (or bot) stands, when this client knows it.
std::optional<glm::vec3> AvatarPosition(int32_t playerId) {
    const GameNetworkManager& session = GameNetworkManager::Instance();
    const auto it = session.AllTransformList.find(playerId);
    if (it == session.AllTransformList.end() || !it->second) return std::nullopt;
    return it->second->Position();
}

void RespawnLocalAvatar(PlayerNetwork& local) { local.OnPlayerSpawn(); }
void RoomSpawnOperations() { RoomController::Instance()->RoomSpawnOperations(); }

// The pointers do not own the points, and references whose point is gone are left out. The result
// is a new list, so changing it does not affect the manager.
template <class List>
std::vector<SpawnPoint*> Points(const List& list) {
    std::vector<SpawnPoint*> out;
    out.reserve(list.size());
    for (const auto& point : list)
        if (point) out.push_back(point.Get());
    return out;
}

}  // namespace

void SpawnManager::Awake() {
    InitSingleton(this, false);
    // A list that is already filled is kept; the world is searched only when it is empty.
    if (_sharedSpawnPoints.empty())
        for (SpawnPoint* point : GetGameObject()->GetWorld().FindObjectsOfType<SpawnPoint>(true))
            _sharedSpawnPoints.emplace_back(point);
    _teamASpawnPoints.clear();
    _teamBSpawnPoints.clear();
    uint8_t id = 0;
    for (const engine::Ref<SpawnPoint>& point : _sharedSpawnPoints) {
        if (!point) continue;
        // The ID is fixed here and stays with its point when the list is sorted later. It is one
        // byte, so IDs are unique for up to 256 points. Empty references use up no number.
        point->ID = id++;
        if (point->Team == PlayerTeam::BlueTeam) _teamASpawnPoints.push_back(point);
        if (point->Team == PlayerTeam::RedTeam) _teamBSpawnPoints.push_back(point);
    }
    engine::Random* random = engine::Random::Current();
    // Without an engine random source the seed is 0, and the same draws come in each match.
    _random.seed(static_cast<uint32_t>(random ? random->Range(0, std::numeric_limits<int32_t>::max()) : 0));
}

void SpawnManager::OnEnable() {
    EventManager::RegisterHandler<EventPlayerJoinTeam, &SpawnManager::OnPlayerJoinTeam>(this);
}

void SpawnManager::OnDisable() {
    EventManager::UnregisterHandler<EventPlayerJoinTeam>(this, &SpawnManager::OnPlayerJoinTeam);
}

void SpawnManager::OnPlayerJoinTeam(EventPlayerJoinTeam& message) {
    const PlayerJoinTeamData data = message.PlayerJoinTeamData();
    // The team choices of other players are ignored. This field decides later whether the local
    // player may spawn.
    if (data.PlayerID() == GameNetworkManager::Instance().LocalPlayerID()) _localPlayerTeam = data.TargetTeam();
}

std::vector<SpawnPoint*> SpawnManager::SharedSpawnPoints() const { return Points(_sharedSpawnPoints); }
std::vector<SpawnPoint*> SpawnManager::TeamASpawnPoints() const { return Points(_teamASpawnPoints); }
std::vector<SpawnPoint*> SpawnManager::TeamBSpawnPoints() const { return Points(_teamBSpawnPoints); }

void SpawnManager::PrepareRespawn() {
    KillcamManager::Instance()->ActiveSpawnTimer();
    // A second call starts the countdown over; two running together would each lower the same
    // time.
    StopRoutine(_prepareRespawnRoutine);
    _prepareRespawnRoutine = StartRoutine(PrepareRespawnRoutine());
}

engine::Routine SpawnManager::PrepareRespawnRoutine() {
    // A retry loop left from the last spawn would otherwise go on asking for a spawn during the
    // countdown.
    StopSpawnSafeCheck();
    const GameModeBase* mode = CurrentMode();
    SetRespawnTime(mode ? static_cast<float>(mode->WaitBeforeRespawn()) : 0.0f);
    // The first spawn replaces the mode's waiting time with a short fixed delay. The flag is
    // cleared before the waits, so a restarted routine takes the normal path.
    if (_isFirstTime) {
        SetRespawnTime(0.0f);
        _isFirstTime = false;
        co_await engine::WaitForEndOfFrame();
        co_await engine::WaitForSeconds(kFirstSpawnDelay);
    }
    // From 3 the time is set to 2, 1 and 0 with a second after each, so the wait is three seconds.
    // It ends at 0 and not -1, so RoomController still counts the player as respawning until he
    // has spawned.
    while (_currentRespawnTime > 0.0f) {
        SetRespawnTime(_currentRespawnTime - 1.0f);
        co_await engine::WaitForSeconds(1.0f);
    }
    // Tested after the wait, because the team may have changed meanwhile.
    if (!IsPlayingTeam(_localPlayerTeam)) co_return;
    if (CurrentModeIs(GameModeTypes::TUTORIAL))
        SpawnPlayer();
    else
        StartSpawning();
}

void SpawnManager::SetRespawnTime(float seconds) {
    _currentRespawnTime = seconds;
    // The team panel reads the countdown from the room controller: no team switch while it runs.
    RoomController::Instance()->currentRespawnTime = static_cast<int32_t>(seconds);
}

void SpawnManager::StartSpawning() {
    if (!IsPlayingTeam(_localPlayerTeam)) return;
    GameNetworkManager::Instance().RequestSpawn();
    // Makes sure that one retry loop runs at a time, also when this is called twice in a row.
    StopSpawnSafeCheck();
    _spawnSafeCheck = StartRoutine(SpawnSafeCheck());
}

// Waits before its first check, since StartSpawning has just sent a request. It ends once the
// avatar lives or the player no longer has a playing team.
engine::Routine SpawnManager::SpawnSafeCheck() {
    // Until an answer places the avatar alive, ask again.
    while (true) {
        co_await engine::WaitForSeconds(kSpawnRetrySeconds);
        PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer();
        const PlayerStats* stats = local ? local->Stats() : nullptr;
        // An avatar alone is not enough: a dead one keeps its place until the respawn, so its
        // health must be at least 1.
        if (local && stats && stats->Health >= 1) co_return;
        if (!IsPlayingTeam(_localPlayerTeam)) co_return;
        GameNetworkManager::Instance().RequestSpawn();
    }
}

void SpawnManager::StopSpawnSafeCheck() { StopRoutine(_spawnSafeCheck); }

void SpawnManager::SpawnPlayer() {
    if (!IsPlayingTeam(_localPlayerTeam)) return;
    // This call has effects of its own: it sorts the shared list and starts the chosen point's
    // timer.
    SpawnPoint* point = GetSharedSpawnPoint(_localPlayerTeam);
    GameNetworkManager& session = GameNetworkManager::Instance();
    if (point && point->PointTransform) {
        const glm::vec3 position = point->PointTransform->Position();
        const glm::quat rotation = point->PointTransform->Rotation();
        // An existing avatar is reused. It is moved before OnPlayerSpawn runs, so the spawn
        // already happens at the new place.
        if (PlayerNetwork* local = session.LocalPlayer()) {
            local->GetTransform()->SetPosition(position);
            local->GetTransform()->SetRotation(rotation);
            RespawnLocalAvatar(*local);
        } else {
            session.InstantiatePlayerInNetwork(position, rotation);
            if (PlayerStats* record = PlayerStatManager::Instance()->LocalPlayerStats()) record->Health = PlayerStats::kFullHealth;
            // The id is handed over by value, and the event is sent later from a routine of its
            // own.
            StartRoutine(SendPlayerSpawnLater(session.LocalPlayerID()));
        }
        RoomSpawnOperations();
    }
    // Reached with or without a usable point, so the countdown and the retry loop end in both
    // cases.
    SetRespawnTime(-1.0f);
    StopSpawnSafeCheck();
}

// Holds the event back past the end of the current frame and a further fixed delay, so listeners
// hear of the spawn after the call that creates the avatar.
engine::Routine SpawnManager::SendPlayerSpawnLater(int32_t playerId) {
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForSeconds(kPlayerSpawnEventDelay);
    EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(playerId)));
}

// For a spawn whose place has been settled elsewhere. With withInstantiating only the record's
// health is filled; otherwise the existing avatar respawns. Both ways end the countdown and set up
// the screen.
void SpawnManager::PlayerSpawnOperations(bool withInstantiating) {
    StopSpawnSafeCheck();
    if (withInstantiating) {
        if (PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats()) local->Health = PlayerStats::kFullHealth;
    } else if (PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer()) {
        RespawnLocalAvatar(*local);
    }
    SetRespawnTime(-1.0f);
    RoomSpawnOperations();
}

// Gives the straight distance to the nearest living member with a known avatar, or infinity if
// there is none. Asking for None gives infinity too, because those records are skipped first.
float SpawnManager::GetDistanceToClosestMember(const glm::vec3& position, PlayerTeam playerTeam) const {
    const PlayerStatManager* registry = PlayerStatManager::Instance();
    float closest = kInfinity;
    // Once per spawn point and team of every spawn: a walk of the records, no list.
    for (const std::shared_ptr<PlayerStats>& record : registry->Records()) {
        const PlayerStats* stats = record.get();
        if (!stats->Enabled || stats->PlayerTeamValue() == PlayerTeam::None) continue;
        // The dead do not count, which also leaves out a player who waits for his own respawn with
        // a health of 0.
        if (stats->PlayerTeamValue() != playerTeam || stats->Health <= 0) continue;
        const std::optional<glm::vec3> avatar = AvatarPosition(stats->PlayerId());
        if (!avatar) continue;
        closest = std::min(closest, glm::distance(position, *avatar));
    }
    return closest;
}

// Must run before either filter, since both read only what is stored in the points here.
void SpawnManager::CalculateDistancesForSpawnPoints(PlayerTeam playerTeam) {
    const bool freeForAll = CurrentModeIs(GameModeTypes::FFA);
    // Stays empty for a team other than blue or red, and the enemy distance then becomes infinity.
    std::optional<PlayerTeam> otherTeam;
    if (playerTeam == PlayerTeam::BlueTeam) otherTeam = PlayerTeam::RedTeam;
    if (playerTeam == PlayerTeam::RedTeam) otherTeam = PlayerTeam::BlueTeam;
    for (const engine::Ref<SpawnPoint>& ref : _sharedSpawnPoints) {
        SpawnPoint* point = ref.Get();
        if (!point) continue;
        // A point without a transform is measured from the origin.
        const glm::vec3 position = point->PointTransform ? point->PointTransform->Position() : glm::vec3(0.0f);
        if (freeForAll) {
            // Everybody else is an enemy.
            point->_distanceToClosestEnemy = GetDistanceToClosestMember(position, playerTeam);
            point->_distanceToClosestFriend = kInfinity;
        } else {
            point->_distanceToClosestFriend = GetDistanceToClosestMember(position, playerTeam);
            point->_distanceToClosestEnemy = otherTeam ? GetDistanceToClosestMember(position, *otherTeam) : kInfinity;
        }
    }
}

namespace {

// A stable sort in place: std::stable_sort takes a buffer from the heap on every respawn, and a
// map holds few enough spawn points for an insertion sort.
template <class It, class Less>
void StableSortInPlace(It first, It last, Less less) {
    // An empty range has no next element, so it must be left before std::next.
    if (first == last) return;
    for (It i = std::next(first); i != last; ++i) {
        // Moves an element forward only past strictly larger ones, so equal elements, such as
        // several infinite distances, keep their order. The comparison must therefore be strict.
        for (It j = i; j != first && less(*j, *std::prev(j)); --j) std::iter_swap(j, std::prev(j));
    }
}

}  // namespace

// Fills the list with points far from enemies, the farthest first, so that Choose finds the better
// ones at the front.
void SpawnManager::GetSpawnPointsByDistanceSpawning(PlayerTeam /*playerTeam*/, std::vector<SpawnPoint*>& list) {
    list.clear();
    // Dead references must go before the sort, whose comparison follows both references without a
    // check.
    std::erase_if(_sharedSpawnPoints, [](const engine::Ref<SpawnPoint>& point) { return !point; });
    StableSortInPlace(_sharedSpawnPoints.begin(), _sharedSpawnPoints.end(),
                     [](const engine::Ref<SpawnPoint>& a, const engine::Ref<SpawnPoint>& b) {
                         return a->_distanceToClosestEnemy > b->_distanceToClosestEnemy;
                     });
    for (const engine::Ref<SpawnPoint>& point : _sharedSpawnPoints)
        if (point->_distanceToClosestEnemy >= _minDistanceToClosestEnemy &&
            point->_distanceToClosestFriend >= _minMemberDistance && point->SpawnTimer <= 0.0f)
            list.push_back(point.Get());
}

// The fallback: points near a friend but not on top of him, the nearest first.
void SpawnManager::GetSpawnPointsBySquadSpawning(PlayerTeam /*playerTeam*/, std::vector<SpawnPoint*>& list) {
    list.clear();
    std::erase_if(_sharedSpawnPoints, [](const engine::Ref<SpawnPoint>& point) { return !point; });
    StableSortInPlace(_sharedSpawnPoints.begin(), _sharedSpawnPoints.end(),
                     [](const engine::Ref<SpawnPoint>& a, const engine::Ref<SpawnPoint>& b) {
                         return a->_distanceToClosestFriend < b->_distanceToClosestFriend;
                     });
    for (const engine::Ref<SpawnPoint>& point : _sharedSpawnPoints) {
        // The list is sorted by this distance, so the first point that is too far ends the search.
        // With no living friend the distances are infinite, and a finite limit leaves the list
        // empty.
        if (point->_distanceToClosestFriend > _maxDistanceToClosestFriend) break;
        // Too close to a friend. Later points are farther away, so the search goes on here instead
        // of ending.
        if (point->_distanceToClosestFriend <= _minMemberDistance) continue;
        // The enemy distance is held against _minMemberDistance here, not against the enemy
        // minimum of the first filter.
        if (point->_distanceToClosestEnemy > _minMemberDistance && point->SpawnTimer <= 0.0f)
            list.push_back(point.Get());
    }
}

// Needs at least one candidate, best first; an empty list would be read out of range.
SpawnPoint* SpawnManager::Choose(std::vector<SpawnPoint*>& candidates) {
    size_t index = 0;
    if (candidates.size() >= 2) {
        // Only the better half is drawn from.
        const int32_t half = static_cast<int32_t>(std::floor(static_cast<float>(candidates.size()) * 0.5f));
        index = static_cast<size_t>(std::uniform_int_distribution<int32_t>(0, half - 1)(_random));
    }
    SpawnPoint* point = candidates[index];
    // Both filters refuse a point whose SpawnTimer is above zero, so the timer starts as part of
    // the choice.
    point->StartTimer();
    return point;
}

SpawnPoint* SpawnManager::GetSharedSpawnPoint(PlayerTeam team) {
    CalculateDistancesForSpawnPoints(team);
    // A member list is reused so that its memory is kept between spawns.
    std::vector<SpawnPoint*>& candidates = m_candidates;
    GetSpawnPointsByDistanceSpawning(team, candidates);
    if (candidates.empty()) GetSpawnPointsBySquadSpawning(team, candidates);
    if (candidates.empty()) {
        if (_sharedSpawnPoints.empty()) {
            engine::LogError("The map has no spawn points");
            return nullptr;
        }
        engine::LogWarning(kDefaultSpawnPointWarning);
        // The last resort ignores distances and timers. The squad filter sorted last, so the front
        // is the point nearest to a friend. In free-for-all those distances are equal, the earlier
        // order holds, and the front is the point farthest from enemies.
        candidates.push_back(_sharedSpawnPoints.front().Get());
    }
    SpawnPoint* chosen = Choose(candidates);
    // Leaves no plain pointers behind that could outlive their points until the next spawn.
    candidates.clear();
    return chosen;
}

// Gives teammates different points by their place in the team's player list, without looking at
// distances or timers.
SpawnPoint* SpawnManager::GetTeamSpawnPoint(const PlayerStats& stats) {
    int32_t index = 0;
    const std::vector<PlayerStats*> players = PlayerStatManager::Instance()->GetTeamPlayers(stats.PlayerTeamValue());
    const auto it = std::find(players.begin(), players.end(), &stats);
    // A player who is not in the list keeps index 0 and gets the first point.
    if (it != players.end()) index = static_cast<int32_t>(it - players.begin());
    std::vector<SpawnPoint*> list = stats.PlayerTeamValue() == PlayerTeam::BlueTeam ? TeamASpawnPoints() : TeamBSpawnPoints();
    if (list.empty()) {
        engine::LogError("The map has no spawn points of team " + ToString(stats.PlayerTeamValue()));
        return nullptr;
    }
    // With four points, the player at index 5 gets index 0 and so shares the first player's point.
    if (index >= static_cast<int32_t>(list.size())) index = 0;
    SpawnPoint* point = list[static_cast<size_t>(index)];
    point->StartTimer();
    return point;
}

// The ID cannot serve as an index, because the filters reorder the list; hence the search.
SpawnPoint* SpawnManager::GetSpawnPointByID(uint8_t id) const {
    for (const engine::Ref<SpawnPoint>& point : _sharedSpawnPoints)
        if (point && point->ID == id) return point.Get();
    engine::LogError("Could not find spawn point id " + std::to_string(id));
    return nullptr;
}
