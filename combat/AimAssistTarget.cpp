/*
 * Tracks whether a character can be aimed at and whether the minimap must hear of it. CanGetTarget
 * and SetCanWeAim each update one half of the visibility and compare the whole with the value last
 * taken by MinimapVisibility; a difference sets IsDirty. Registration happens once, at the end of
 * the first frame.
 */
#include "combat/AimAssistTarget.h"

#include "combat/AimAssistManager.h"
#include "combat/ObjectProfile.h"
#include "core/Settings.h"
#include "match/GameModeSettings.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/media/SkinnedMeshRenderer.h"

engine::Transform* AimAssistTarget::TargetTransform() const {
    engine::Transform* t = _transform.Get();
    return t != nullptr ? t : GetTransform();
}

bool AimAssistTarget::OnScreen() const {
    const media::SkinnedMeshRenderer* mesh = _targetMeshRenderer.Get();
    return mesh != nullptr && mesh->IsVisible();
}

bool AimAssistTarget::IsEnemyToLocalPlayer() const {
    if (Settings<GameModeSettings>::Instance().SelectedGameModeType() == GameModeTypes::FFA) return true;
    return static_cast<int32_t>(_team) != GameNetworkManager::Instance().LocalPlayerTeam();
}

// Marks the target dirty even when the state is unchanged.
void AimAssistTarget::ChangeDead(bool isDead) {
    IsDirty = true;
    _isDead = isDead;
}

const std::vector<ObjectProfile*>& AimAssistTarget::Routers() {
    // The search includes inactive children. A filled list is kept, so parts added later are
    // missed; an empty one is searched for again.
    if (_routers.empty()) {
        _routers = GetGameObject()->GetComponentsInChildren<ObjectProfile>(true);
    }
    return _routers;
}

bool AimAssistTarget::CanGetTarget() {
    const bool visible = OnScreen() && !_isDead;
    _canGetTarget = visible;
    IsDirty = (visible && _canWeAim) != _miniMapVisibility;
    return visible;
}

void AimAssistTarget::SetCanWeAim(bool value) {
    _canWeAim = value;
    IsDirty = (_canGetTarget && _canWeAim) != _miniMapVisibility;
}

bool AimAssistTarget::MinimapVisibility() {
    const bool onScreenAndAlive = OnScreen() && !_isDead;
    const bool v = _canWeAim && onScreenAndAlive;
    if (_canWeAim) {
        IsDirty = v != _miniMapVisibility;
    } else {
        // Here v is false. A target that is off screen or dead stays dirty on every call, while
        // one on screen and alive is dirty only if it was last visible.
        IsDirty = _miniMapVisibility || !onScreenAndAlive;
    }
    // Stored after the comparison, which needs the previous value.
    _miniMapVisibility = v;
    return v;
}

void AimAssistTarget::Start() { StartRoutine(RegisterAtEndOfFrame()); }

engine::Routine AimAssistTarget::RegisterAtEndOfFrame() {
    co_await engine::WaitForEndOfFrame();
    if (m_registered) co_return;
    AimAssistManager::Instance()->Add(this);
    m_registered = true;
}

void AimAssistTarget::OnDisable() {
    // Once out, a target stays out of the registry even when enabled again.
    if (AimAssistManager* manager = AimAssistManager::TryInstance()) manager->Remove(this);
}
