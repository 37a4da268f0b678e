/*
 * Waits, frame by frame, until analytics is ready and the main menu is the active scene, then
 * reads three remote flags once. ApplyRemoteConfigs turns the unlock flag into calls of the
 * GameModes setters and keeps the churn flags as public fields. Standard exceptions from the
 * reading are logged and do not reach the frame loop.
 */
#include "core/RemoteConfigManager.h"

#include "core/Ruvelle_Library.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/services/Services.h"

#include <exception>
#include <string>

RemoteConfigManager::RemoteConfigManager() = default;
RemoteConfigManager::~RemoteConfigManager() = default;

void RemoteConfigManager::Awake() { InitSingleton(this, true); }

void RemoteConfigManager::Update() {
    if (_initted) return;
    if (!IsHostedAnalyticsReady) {
        // Update runs every frame, so this latch keeps the error to a single log line.
        if (!_reportedNoReadiness) {
            engine::LogError("Remote configuration: no analytics readiness check was set; nothing is applied");
            _reportedNoReadiness = true;
        }
        return;
    }
    if (!IsHostedAnalyticsReady()) return;
    if (GetWorld().Scenes().ActiveSceneIndex() != Ruvelle::Ruvelle_Library::SceneIndex::MAIN_MENU) return;
    // Set before applying, so a failed attempt is not repeated on the next frame.
    _initted = true;
    ApplyRemoteConfigs();
}

void RemoteConfigManager::ApplyRemoteConfigs() {
    using Keys = Ruvelle::Ruvelle_Library::RemoteConfig;
    // An exception part-way keeps what was done before it: if reading ChurnGift throws, the unlock
    // levels and ChurnPredicted have already changed.
    try {
        const platform::services::IRemoteConfig& config = platform::services::Services::RemoteConfig();
        _allGameModeUnlock = config.GetBoolean(Keys::IsAllModesUnlocked);
        if (_allGameModeUnlock) {
            for (const LevelLimitSetter& setLevelLimit : GameModes) {
                if (setLevelLimit) setLevelLimit(1);
            }
        }
        ChurnPredicted = config.GetBoolean(Keys::ChurnPredicted);
        ChurnGift = config.GetBoolean(Keys::ChurnGift);
        engine::Log(std::string("Remote configuration applied: all modes unlocked ") +
                    (_allGameModeUnlock ? "yes" : "no") + ", churn predicted " + (ChurnPredicted ? "yes" : "no") +
                    ", churn gift " + (ChurnGift ? "yes" : "no"));
    } catch (const std::exception& e) {
        engine::LogError(std::string("Remote configuration could not be applied: ") + e.what());
    }
}
