/*
 * Runs the damage marker as a small state machine driven by two fields: _fadeTimer above zero
 * means hold and turn, zero with _finishFading false means fade, and _finishFading true means
 * idle. Active starts the hold, while Deactive, a kill event or the shooter's death cut it short
 * through StartFading. Update does the visible work in each state.
 */
#include "hud/HitDetector.h"

#include <algorithm>

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/EventManager.h"
#include "core/Utility.h"
#include "match/EventPlayerKilled.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"

namespace {

// Where the marker counts as faded out.
constexpr float kFadedAlpha = 0.075f;
constexpr glm::vec3 kScreenAxis{0.0f, 0.0f, 1.0f};

glm::quat AboutScreenAxis(float degrees) { return glm::angleAxis(glm::radians(degrees), kScreenAxis); }

}  // namespace

void HitDetector::Awake() { _transform = GetTransform(); }

void HitDetector::OnEnable() { EventManager::RegisterHandler<EventPlayerKilled, &HitDetector::OnPlayerKilled>(this); }

void HitDetector::OnDisable() { EventManager::UnregisterHandler<EventPlayerKilled>(this, &HitDetector::OnPlayerKilled); }

void HitDetector::Active(engine::Transform* targetPlayer, bool selfDamage, int32_t shooter) {
    if (!targetPlayer) return;
    // Dropped first, so that a shooter without a record does not leave the previous shooter's
    // death in charge of this mark.
    _targetShooterStats.reset();
    for (const std::shared_ptr<PlayerStats>& record : PlayerStatManager::Instance()->Records()) {
        if (record && record->PlayerId() == shooter) _targetShooterStats = record;
    }
    _shooterID = shooter;
    _selfDamage = selfDamage;
    _target = targetPlayer;
    m_marked = true;
    ++m_activations;
    if (!_localPlayerTransform) {
        PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer();
        // The hit is already recorded for Current, but without a local player there is no
        // direction to show, so the hold is not started.
        if (!local) return;
        _localPlayerTransform = local->GetTransform();
    }
    if (ui::Image* marker = _marker.Get()) {
        marker->SetColor(_mainColor);
        marker->SetEnabled(true);
    }
    _fadeTimer = _fadeDelay;
    _finishFading = false;
}

void HitDetector::Deactive() { StartFading(); }

std::optional<HitDetector::Target> HitDetector::Current() const {
    if (!m_marked) return std::nullopt;
    return Target{_target, _selfDamage, _shooterID};
}

void HitDetector::StartFading() {
    _finishFading = false;
    _fadeTimer = 0.0f;
    // Forgetting the record makes the death check in Update fire once; otherwise a dead shooter
    // would restart the fade every frame.
    _targetShooterStats.reset();
}

void HitDetector::Update() {
    if (const std::shared_ptr<PlayerStats> shooter = _targetShooterStats.lock(); shooter && shooter->IsDead()) StartFading();
    if (_finishFading) return;
    ui::Image* marker = _marker.Get();
    const float dt = engine::Time::deltaTime();
    if (_fadeTimer > 0.0f) {
        if (marker) marker->SetColor(_mainColor);
        _fadeTimer -= dt;
        TurnTowardsTarget();
        return;
    }
    _fadeTimer = 0.0f;
    if (!marker) {
        _finishFading = true;
        return;
    }
    // Each frame covers a share of the remaining way: at 60 frames a second and a speed of 6 the
    // share is 0.1, so alpha goes 1, 0.9, 0.81 and so on. Such a curve only creeps towards zero,
    // hence the cut-off below, reached here after 25 frames. The clamp keeps a long frame from
    // overshooting.
    marker->SetColor(glm::mix(marker->Color(), _transparentColor, std::clamp(dt * _lerpSpeed, 0.0f, 1.0f)));
    if (marker->Color().a <= kFadedAlpha) {
        marker->SetEnabled(false);
        _finishFading = true;
    }
}

void HitDetector::TurnTowardsTarget() {
    engine::Transform* own = _transform.Get();
    const engine::Transform* local = _localPlayerTransform.Get();
    if (!own || !local) return;
    if (_selfDamage) {
        own->SetLocalRotation(AboutScreenAxis(180.0f));
        return;
    }
    const engine::Transform* target = _target.Get();
    // With the shooter's transform gone the marker keeps its last direction.
    if (!target) return;
    const float angle = Utility::LookAtAngleHorizontal(local->Position(), local->Forward(), target->Position());
    own->SetLocalRotation(AboutScreenAxis(-angle));
}

void HitDetector::OnPlayerKilled(EventPlayerKilled& message) {
    const PlayerKilldData kill = message.PlayerKillData();
    if (kill.KillerID() == _shooterID || kill.VictimID() == GameNetworkManager::Instance().LocalPlayerID()) StartFading();
}
