#pragma once
// The killcam of the match scene: when the local player is killed, a card about the killer while
// the spectator camera flies toward him and freezes a picture; the respawn countdown; and
// spectating living players until the respawn.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "core/SingletonComponent.h"
#include "match/KillCamManagerSettings.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class GameObject;
}
namespace media {
class AudioMixerSnapshot;
}
namespace ui {
class Image;
class Text;
}  // namespace ui
class EventPlayerKilled;
class EventPlayerSpawn;
class KillcamFollowCamera;
class PlayerStats;
class WeaponViewCamera;

class KillcamManager : public SingletonComponent<KillcamManager> {
public:
    void ShowKillCam(int32_t killerId, int64_t weaponUniqueId);
    void ResetCamera(bool forceReset);
    // The welcome view: the camera placed there with nothing to follow.
    void ActiveCamera();
    void ChangeToNextPlayer(int32_t value);
    void NextPlayer() { ChangeToNextPlayer(1); }
    void PreviousPlayer() { ChangeToNextPlayer(-1); }
    void ApplyPlayer(PlayerStats* stats);
    void AssignBestTarget(int32_t killerId);
    // Starts the respawn countdown from the mode's respawn wait, full, in the local team's colour.
    void ActiveSpawnTimer();

    int32_t CurrentPlayerId() const { return _currentPlayerId; }
    bool SpawnTimerShown() const;
    // 1 when the countdown starts, 0 when it ends.
    float SpawnTimerFill() const;
    const glm::vec4& SpawnTimerColor() const;
    // Whole seconds; while counting, rounded up (2.4 s shows "3").
    const std::string& SpawnTimerText() const;
    float CurrentSpawnTime() const { return _currentSpawnTime; }
    float SpawnTime() const { return _spawnTime; }
    const KillCamManagerSettings& CurrentSettings() const { return _settings; }
    bool Watching() const { return _watchPlayer.Running(); }

    std::shared_ptr<media::AudioMixerSnapshot> _normal;
    std::shared_ptr<media::AudioMixerSnapshot> _killCam;
    // The prefab of the weapon preview camera; an instance of it is made when the manager wakes.
    std::string _viewCameraTemplate;
    engine::Ref<WeaponViewCamera> _viewCamera;
    engine::Ref<engine::GameObject> _parent;
    engine::Ref<engine::GameObject> _controlPanel;
    std::vector<engine::Ref<ui::Image>> _enemyTeamBackgrounds;
    std::vector<engine::Ref<ui::Image>> _myTeamBackgrounds;
    engine::Ref<ui::Text> _weaponName;
    engine::Ref<ui::Text> _weaponSkinName;
    engine::Ref<ui::Text> _weaponLevel;
    engine::Ref<ui::Text> _killerLevel;
    engine::Ref<ui::Image> _killerFlag;
    std::vector<engine::Ref<ui::Text>> _killerDisplayNames;
    engine::Ref<ui::Text> _killerTotalKill;
    engine::Ref<ui::Text> _killerKillCountToYou;
    engine::Ref<ui::Text> _yourKillCountToKiller;
    engine::Ref<ui::Text> _damageGiven;
    engine::Ref<ui::Text> _damageTaken;
    engine::Ref<engine::GameObject> _spawnTimerParent;
    engine::Ref<ui::Text> _spawnTimerText;
    engine::Ref<ui::Image> _spawnTimerFillImage;
    engine::Ref<ui::Text> _watchingPlayerDisplayName;
    engine::Ref<KillcamFollowCamera> _killCamFollowCamera;
    glm::vec4 _redTeamColor{1.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 _blueTeamColor{0.0f, 0.0f, 1.0f, 1.0f};

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnPlayerKilled(EventPlayerKilled& message);
    void OnPlayerSpawn(EventPlayerSpawn& message);
    engine::Routine WatchPlayer();
    const glm::vec4& TeamColor(int32_t team) const;
    static void Mix(const std::shared_ptr<media::AudioMixerSnapshot>& snapshot, float seconds);

    float _spawnTime = 0.0f;
    float _currentSpawnTime = 0.0f;
    KillCamManagerSettings _settings;
    int32_t _currentPlayerId = 0;
    engine::RoutineHandle _watchPlayer;
    engine::Ref<engine::Transform> _targetTransform;
    bool _spawnTimer = false;
    // Shown when the scene has no countdown widgets.
    std::string m_noText;
    glm::vec4 m_noColor{1.0f};
};
