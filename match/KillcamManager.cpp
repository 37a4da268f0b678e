#include "match/KillcamManager.h"

#include <cmath>

#include "core/EventManager.h"
#include "core/GameEnums.h"
#include "core/events/EventPlayerSpawn.h"
#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Time.h"

void KillcamManager::Awake() { InitSingleton(this, false); }

void KillcamManager::Start() {
    if (const GameModeBase* mode = InGameController::Instance()->CurrentGameMode()) {
        _spawnTime = static_cast<float>(mode->WaitBeforeRespawn());
        if (mode->KillCamSettings()) _settings = *mode->KillCamSettings();
    }
}

void KillcamManager::OnEnable() { EventManager::RegisterHandler<EventPlayerSpawn, &KillcamManager::OnPlayerSpawn>(this); }

void KillcamManager::OnDisable() {
    EventManager::UnregisterHandler<EventPlayerSpawn>(this, &KillcamManager::OnPlayerSpawn);
}

void KillcamManager::ActiveSpawnTimer() {
    _spawnTimer = true;
    _currentSpawnTime = _spawnTime;
    m_spawnTimerShown = true;
    m_spawnTimerFill = 1.0f;
    const bool blue = GameNetworkManager::Instance().LocalPlayerTeam() == static_cast<int32_t>(PlayerTeam::BlueTeam);
    m_spawnTimerColor = blue ? _blueTeamColor : _redTeamColor;
    m_spawnTimerText = std::to_string(static_cast<int32_t>(_currentSpawnTime));
}

void KillcamManager::OnPlayerSpawn(EventPlayerSpawn& message) {
    if (message.PlayerSpawnData().PlayerID() != GameNetworkManager::Instance().LocalPlayerID()) return;
    _currentSpawnTime = 0.0f;
}

void KillcamManager::Update() {
    if (!_spawnTimer || !_settings.ShowSpawnTimer) return;
    if (_currentSpawnTime > 0.0f) {
        _currentSpawnTime -= engine::Time::deltaTime();
        if (_currentSpawnTime < 0.0f) {
            _currentSpawnTime = 0.0f;
            m_spawnTimerShown = false;
        }
    } else {
        m_spawnTimerShown = false;
    }
    // A mode without a respawn wait has nothing to fill.
    m_spawnTimerFill = _spawnTime > 0.0f ? _currentSpawnTime / _spawnTime : 0.0f;
    m_spawnTimerText = std::to_string(static_cast<int32_t>(std::floor(_currentSpawnTime + 1.0f)));
}
