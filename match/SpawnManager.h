#pragma once
// Where the local player (re)enters play. The respawn countdown runs here; the master picks the
// point for every request (away from enemies, near team mates, not one used in the last second);
// the training level, which has no master, picks locally.
#include <cstdint>
#include <random>
#include <vector>

#include <glm/vec3.hpp>

#include "core/GameEnums.h"
#include "core/SingletonComponent.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class EventPlayerJoinTeam;
class PlayerStats;
class SpawnPoint;

class SpawnManager : public SingletonComponent<SpawnManager> {
public:
    // The first respawn of a scene starts after one frame and this many seconds.
    static constexpr float kFirstSpawnDelay = 0.25f;
    // An unanswered spawn request is sent again after this many seconds.
    static constexpr float kSpawnRetrySeconds = 2.0f;
    // The local player's first spawn is announced this long after the end of its frame.
    static constexpr float kPlayerSpawnEventDelay = 0.2f;
    static constexpr const char* kDefaultSpawnPointWarning = "WARNING: Using the default spawn point.";

    // Starts the respawn countdown afresh.
    void PrepareRespawn();
    // Asks the master for a point and (re)starts the retry; only on Blue or Red.
    void StartSpawning();
    // The client's own choice, for the training level.
    void SpawnPlayer();
    // A local spawn the network layer started is finished.
    void PlayerSpawnOperations(bool withInstantiating);

    SpawnPoint* GetSharedSpawnPoint(PlayerTeam team);
    // The bomb mode: the player's place among the team's enabled records picks the team's point.
    SpawnPoint* GetTeamSpawnPoint(const PlayerStats& stats);
    // None, with an error logged, for an id no point has.
    SpawnPoint* GetSpawnPointByID(uint8_t id) const;

    void CalculateDistancesForSpawnPoints(PlayerTeam playerTeam);
    float GetDistanceToClosestMember(const glm::vec3& position, PlayerTeam playerTeam) const;
    // The candidates of each rule, best first; the list is emptied and filled.
    void GetSpawnPointsByDistanceSpawning(PlayerTeam playerTeam, std::vector<SpawnPoint*>& list);
    void GetSpawnPointsBySquadSpawning(PlayerTeam playerTeam, std::vector<SpawnPoint*>& list);

    // Respawn countdown in seconds; -1 while the player is not waiting to respawn.
    float CurrentRespawnTime() const { return _currentRespawnTime; }
    bool IsFirstTime() const { return _isFirstTime; }
    PlayerTeam LocalPlayerTeam() const { return _localPlayerTeam; }
    bool IsRespawning() const { return _prepareRespawnRoutine.Running(); }
    bool IsRetryingSpawn() const { return _spawnSafeCheck.Running(); }
    // The points in their current (last sorted) order.
    std::vector<SpawnPoint*> SharedSpawnPoints() const;
    std::vector<SpawnPoint*> TeamASpawnPoints() const;
    std::vector<SpawnPoint*> TeamBSpawnPoints() const;

    // Authored: every point of the map. Left empty, the scene's points are taken, in creation order.
    std::vector<engine::Ref<SpawnPoint>> _sharedSpawnPoints;
    float _maxDistanceToClosestFriend = 30.0f;
    float _minDistanceToClosestEnemy = 10.0f;
    float _minMemberDistance = 2.0f;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine PrepareRespawnRoutine();
    engine::Routine SpawnSafeCheck();
    engine::Routine SendPlayerSpawnLater(int32_t playerId);
    void StopSpawnSafeCheck();
    // The countdown, mirrored to the room controller (-1: not respawning).
    void SetRespawnTime(float seconds);
    void OnPlayerJoinTeam(EventPlayerJoinTeam& message);
    SpawnPoint* Choose(std::vector<SpawnPoint*>& candidates);

    std::vector<engine::Ref<SpawnPoint>> _teamASpawnPoints;
    std::vector<engine::Ref<SpawnPoint>> _teamBSpawnPoints;
    std::mt19937 _random;
    float _currentRespawnTime = 0.0f;
    bool _isFirstTime = true;
    PlayerTeam _localPlayerTeam = PlayerTeam::None;
    engine::RoutineHandle _prepareRespawnRoutine;
    engine::RoutineHandle _spawnSafeCheck;
    // The shared spawn candidates, kept from one spawn to the next for their buffer.
    std::vector<SpawnPoint*> m_candidates;
};
