#pragma once
// The planted bomb: counts down on every client from this client's own plant, blinks its light
// and the round clock's bomb icon with a beep that quickens toward the end, lets the master raise
// the explosion once, and plays the defuse and explosion effects.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"

class DefuseGameMode;
class EventBombDefused;
class EventBombExploded;
class EventGameStateChange;

namespace media {
class AudioClip;
class AudioSource;
class SkinnedMeshRenderer;
}  // namespace media

class C4 : public engine::Script {
public:
    // The trigger around the bomb near which the defuse control shows.
    static constexpr const char* kTag = "C4";
    static constexpr float kDefusedDestroyDelay = 0.25f;
    static constexpr float kEffectLifetime = 5.0f;
    static constexpr float kTextSeconds = 5.0f;

    void Init(int64_t weaponUniqueId, int32_t bomberId) {
        WeaponUniqueId = weaponUniqueId;
        BomberId = bomberId;
    }

    float BombTime() const { return bombTime; }
    bool IsBombExploded() const { return _isBombExploded; }
    // The light's intensity as the blinks leave it.
    float LightIntensity() const { return c4pointIntensity; }
    // Beeps played so far.
    int32_t PipCount() const { return m_pipCount; }
    // The band (1 to 5) of the blink running now; 0 when none runs.
    int32_t CurrentBand() const { return m_band; }

    std::string particleEffect;  // prefab of the explosion effect
    std::shared_ptr<media::AudioClip> pip;
    std::shared_ptr<media::AudioClip> explode;
    std::shared_ptr<media::AudioClip> bombpl;
    engine::Ref<engine::GameObject> fadeLight;
    engine::Ref<media::SkinnedMeshRenderer> C4Tp;
    engine::Ref<media::AudioSource> audioSource;

    int64_t WeaponUniqueId = 0;
    int32_t BomberId = -1;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnBombDefused(EventBombDefused& message);
    void OnGameStateChanged(EventGameStateChange& message);
    void OnBombExploded(EventBombExploded& message);
    engine::Routine OnOffC4(float time1, float time2, int32_t band);
    void PlayOneShot(const std::shared_ptr<media::AudioClip>& clip);
    void Hide();
    void Unregister();

    float c4pointIntensity = 1.0f;
    float bombTime = 1.0f;
    bool pip1 = true;
    engine::Ref<engine::Transform> _transform;
    DefuseGameMode* _defuseModeReference = nullptr;
    bool _isBombExploded = false;
    bool m_registered = false;
    int32_t m_pipCount = 0;
    int32_t m_band = 0;
};
