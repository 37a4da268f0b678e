#pragma once
// The killcam of the match scene. For now its respawn countdown bar: started when a local respawn
// is prepared, counted down each frame, cleared when the local player spawns. The killer card and
// the spectator camera come with the rest of the killcam.
#include <string>

#include <glm/vec4.hpp>

#include "core/SingletonComponent.h"
#include "match/KillCamManagerSettings.h"

class EventPlayerSpawn;

class KillcamManager : public SingletonComponent<KillcamManager> {
public:
    // Starts the respawn countdown from the mode's respawn wait, full, in the local team's colour.
    void ActiveSpawnTimer();

    bool SpawnTimerShown() const { return m_spawnTimerShown; }
    // 1 when the countdown starts, 0 when it ends.
    float SpawnTimerFill() const { return m_spawnTimerFill; }
    const glm::vec4& SpawnTimerColor() const { return m_spawnTimerColor; }
    // Whole seconds; while counting, rounded up (2.4 s shows "3").
    const std::string& SpawnTimerText() const { return m_spawnTimerText; }
    float CurrentSpawnTime() const { return _currentSpawnTime; }
    float SpawnTime() const { return _spawnTime; }

    glm::vec4 _redTeamColor{1.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 _blueTeamColor{0.0f, 0.0f, 1.0f, 1.0f};

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnPlayerSpawn(EventPlayerSpawn& message);

    float _spawnTime = 0.0f;
    float _currentSpawnTime = 0.0f;
    bool _spawnTimer = false;
    KillCamManagerSettings _settings;
    bool m_spawnTimerShown = false;
    float m_spawnTimerFill = 0.0f;
    glm::vec4 m_spawnTimerColor{1.0f};
    std::string m_spawnTimerText;
};
