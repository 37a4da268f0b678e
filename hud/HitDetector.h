#pragma once
// The damage-direction marker of the match screen: when the local player is hurt it turns around
// the screen centre towards the shooter (straight down for his own doing), holds for _fadeDelay
// seconds and then fades out. It fades at once when its shooter dies or kills anybody, or when the
// local player dies.
#include <cstdint>
#include <memory>
#include <optional>

#include <glm/vec4.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"

class EventPlayerKilled;
class PlayerStats;

namespace ui {
class Image;
}

class HitDetector : public engine::Script {
public:
    struct Target {
        engine::Ref<engine::Transform> Shooter;
        bool SelfDamage = false;
        int32_t ShooterId = 0;
    };

    // Marks a hit from the shooter's transform; nothing without one.
    void Active(engine::Transform* targetPlayer, bool selfDamage, int32_t shooter);
    // Starts the fade at once.
    void Deactive();

    // The last marked shooter; none before the first mark.
    std::optional<Target> Current() const;
    int32_t ActivationCount() const { return m_activations; }
    bool Holding() const { return _fadeTimer > 0.0f; }
    bool Finished() const { return _finishFading; }

    // Widgets and looks, set by the scene.
    engine::Ref<ui::Image> _marker;
    glm::vec4 _mainColor{1.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 _transparentColor{1.0f, 0.0f, 0.0f, 0.0f};
    float _lerpSpeed = 6.0f;
    float _fadeDelay = 2.0f;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void StartFading();
    void TurnTowardsTarget();
    void OnPlayerKilled(EventPlayerKilled& message);

    engine::Ref<engine::Transform> _transform;
    engine::Ref<engine::Transform> _localPlayerTransform;
    engine::Ref<engine::Transform> _target;
    bool _selfDamage = false;
    int32_t _shooterID = 0;
    float _fadeTimer = 0.0f;
    bool _finishFading = true;
    // The shooter's match record; it may leave with its player.
    std::weak_ptr<PlayerStats> _targetShooterStats;
    bool m_marked = false;
    int32_t m_activations = 0;
};
