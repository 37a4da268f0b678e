/*
 * Drives the crosshair's spread and colour and its two timed indicators. Callers and the event
 * handlers set the state, the spreads, the colours and the timers; Update then moves the arms,
 * shrinks the firing spread, runs both indicators through HoldAndFade and lets the crosshair glide
 * to _crossHairTargetColor. Look colours and indicators share that one target, so the last write
 * wins. The image lists are filled on first use, so the parents have to be set before then.
 */
#include "hud/CrossHair.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/common.hpp>

#include "core/EventManager.h"
#include "core/events/EventEnemyHit.h"
#include "match/EventPlayerKilled.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"

namespace {

// Where an indicator counts as faded out.
constexpr float kIndicatorFadedAlpha = 0.05f;

// The clamp keeps a long frame from overshooting: a step of 0.2 s at speed 10 gives t = 2, which
// becomes 1 and lands on the target.
float Lerp(float from, float to, float t) { return from + (to - from) * std::clamp(t, 0.0f, 1.0f); }

glm::vec4 Lerp(const glm::vec4& from, const glm::vec4& to, float t) {
    return glm::mix(from, to, std::clamp(t, 0.0f, 1.0f));
}

// A parent that is not set leaves the list empty; Enable and Colour then do nothing and
// FirstEnabled returns false.
void CollectUnder(const engine::Ref<engine::Transform>& parent, CrossHair::Images& out) {
    if (engine::Transform* root = parent.Get()) {
        for (ui::Image* image : root->GetGameObject()->GetComponentsInChildren<ui::Image>(true)) out.emplace_back(image);
    }
}

}  // namespace

void CrossHair::OnEnable() {
    EventManager::RegisterHandler<EventEnemyHit, &CrossHair::OnEnemyHit>(this);
    EventManager::RegisterHandler<EventPlayerKilled, &CrossHair::OnPlayerKilled>(this);
}

void CrossHair::OnDisable() {
    EventManager::UnregisterHandler<EventEnemyHit>(this, &CrossHair::OnEnemyHit);
    EventManager::UnregisterHandler<EventPlayerKilled>(this, &CrossHair::OnPlayerKilled);
}

void CrossHair::Start() {
    // Overriding the fade paints the images at once, so they do not glide in from the colours they
    // had in the scene.
    UpdateCrossHairImagesColors(BaseNormalColor, true);
    UpdateHitIndicatorImagesColors(HitIndicatorHitEnemyColor);
    UpdateKillIndicatorImagesColors(KillIndicatorHitEnemyColor);
    // A weapon switch before this frame may have shown it already.
    ChangeEnablationOfCrossHairImages(_crossHairActivation);
    ChangeEnablationOfHitIndicatorImages(false);
    ChangeEnablationOfKillIndicatorImages(false);
}

void CrossHair::Update() {
    const float dt = engine::Time::deltaTime();
    // The loops below read the member lists directly, not through the accessors that collect, so
    // the lists must be filled first.
    CollectImages();
    const float size = TargetSize();
    for (const engine::Ref<engine::Transform>& arm : m_crossHairTransforms) {
        if (engine::Transform* t = arm.Get()) t->SetLocalPosition(t->Up() * size);
    }

    // While the delay runs the spread shrinks slowly, by a share of dt: at 0.02 s a spread of 10
    // becomes 9.8.
    if (extraSizeDelayTimer > 0.0f) {
        extraSizeDelayTimer -= dt;
        _extraSize = Lerp(_extraSize, 0.0f, dt);
    } else if (_extraSize > 0.0f) {
        _extraSize = Lerp(_extraSize, 0.0f, dt * ExtraSizeLerpSpeed);
        // ExtraSizeMax is applied only here, once the delay is over, so a burst may exceed it
        // until then. At 0.02 s and speed 10, a spread of 20 goes to 16 and is then cut to 10.
        _extraSize = std::min(_extraSize, ExtraSizeMax);
    }

    HoldAndFade({m_hitIndicatorImages, _hitIndicatorHideTimer, HitIndicatorHideTime, HitIndicatorFading,
                 HitIndicatorInFading, HitIndicatorFadeSpeed},
                dt);
    HoldAndFade({m_killIndicatorImages, _killIndicatorHideTimer, KillIndicatorHideTime, KillIndicatorFading,
                 KillIndicatorInFading, KillIndicatorFadeSpeed},
                dt);

    const float glide = dt * CrossHairFadeSpeed;
    for (const engine::Ref<ui::Image>& ref : m_crossHairImages) {
        if (ui::Image* image = ref.Get()) image->SetColor(Lerp(image->Color(), _crossHairTargetColor, glide));
    }
}

// Counts the hold down, then hides or fades the group. The first image stands for all of them,
// since Enable switches them together; while it is disabled the timer stands still.
void CrossHair::HoldAndFade(const Indicator& indicator, float dt) {
    if (!FirstEnabled(indicator.images)) return;
    // The crosshair turns back before the indicator goes: with a hold of 0.2 s and a start time of
    // 0.1, its target is normal again once 0.1 s or less is left.
    if (CrosshairInColorFading && indicator.hideTimer <= indicator.hideTime - CrossHairInFadeStartTime)
        UpdateCrossHairImagesColors(BaseNormalColor, false);
    // hideTimer refers to the crosshair's own member, so this write lasts although the Indicator
    // is a temporary passed as const.
    indicator.hideTimer = std::max(indicator.hideTimer - dt, 0.0f);
    if (!indicator.fading) {
        if (indicator.hideTimer <= 0.0f) {
            Enable(indicator.images, false);
            UpdateCrossHairImagesColors(BaseNormalColor, false);
        }
        return;
    }
    // With inFading the fade starts at once, because a Show call sets the timer to hideTime and it
    // only falls from there; without it the fade waits until the timer runs out.
    const bool fadingNow = indicator.hideTimer <= 0.0f || (indicator.inFading && indicator.hideTimer <= indicator.hideTime);
    if (!fadingNow) return;
    const float step = dt * indicator.fadeSpeed;
    for (const engine::Ref<ui::Image>& ref : indicator.images) {
        if (ui::Image* image = ref.Get()) image->SetColor(Lerp(image->Color(), Transparent, step));
    }
    const ui::Image* first = indicator.images.front().Get();
    // Each step takes a share of what is left, so alpha nears zero without reaching it and needs a
    // cutoff. At 0.02 s and speed 5 a step takes a tenth, and alpha falls from 1 to below 0.05 in
    // 29 frames.
    if (first && first->Color().a <= kIndicatorFadedAlpha) {
        UpdateCrossHairImagesColors(BaseNormalColor, false);
        Enable(indicator.images, false);
    }
}

// Lets a caller leave its own state without undoing a newer one: a change from Crouch to Standing
// does nothing if the state has become InAir meanwhile.
void CrossHair::ChangeCrossHairState(CrossHairStates state, CrossHairStates oldState) {
    if (CurrentState == oldState) CurrentState = state;
}

void CrossHair::ChangeCrossHairSize(float value, bool absolute, float delayExtraSize, bool isVelocity) {
    if (isVelocity) {
        _extraVelocitySize = std::min(value, ExtraSizeVelocityMax);
    } else {
        _extraSize = absolute ? value : _extraSize + value;
    }
    // A running delay is not extended: with 0.1 s left, a call asking for 0.3 keeps the 0.1.
    if (extraSizeDelayTimer <= 0.0f) extraSizeDelayTimer = delayExtraSize;
}

void CrossHair::ChangeCrossHairImageState(CrossHairImageStates state) {
    m_imageState = state;
    switch (state) {
        case CrossHairImageStates::Enemy: UpdateCrossHairImagesColors(BaseEnemySeeColor, false); break;
        case CrossHairImageStates::Friend: UpdateCrossHairImagesColors(BaseFriendSeeColor, false); break;
        case CrossHairImageStates::Normal: UpdateCrossHairImagesColors(BaseNormalColor, false); break;
    }
}

// The death flag is read only during this call, so a crosshair hidden by a death needs another
// call to come back. Without a local player, active alone decides.
void CrossHair::ChangeCrossHairActivation(bool active) {
    // The local avatar's death flag: the record reads dead before its first spawn too, when the
    // loadout already shows the drawn weapon.
    const PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer();
    _crossHairActivation = active && !(local && local->PlayerKilled());
    ChangeEnablationOfCrossHairImages(_crossHairActivation);
}

// TargetSize reads the plain sizes, which are overwritten here, so their authored values hold only
// until the first call.
void CrossHair::ChangeAiming(bool isAiming) {
    StandSize = isAiming ? Aim_StandSize : Normal_StandSize;
    CrouchSize = isAiming ? Aim_CrouchSize : Normal_CrouchSize;
    InAirSize = isAiming ? Aim_InAirSize : Normal_InAirSize;
    ClimbingSize = isAiming ? Aim_ClimbingSize : Normal_ClimbingSize;
}

void CrossHair::ChangeCrossHairBackToNormal() { UpdateCrossHairImagesColors(BaseNormalColor, false); }

void CrossHair::ShowHitIndicator(bool friendlyFire, bool hideKillIndicator) {
    if (!_crossHairActivation && _overrideHitIndicatorByCrosshair) return;
    UpdateCrossHairImagesColors(friendlyFire ? BaseHitFriendColor : BaseHitEnemyColor, true);
    // The colour is set anew on each show, because a fade leaves the images close to transparent.
    UpdateHitIndicatorImagesColors(friendlyFire ? HitIndicatorHitFriendColor : HitIndicatorHitEnemyColor);
    ChangeEnablationOfHitIndicatorImages(true);
    _hitIndicatorHideTimer = HitIndicatorHideTime;
    if (hideKillIndicator) ChangeEnablationOfKillIndicatorImages(false);
}

void CrossHair::ShowKillIndicator(bool friendlyFire, bool hideHitIndicator) {
    if (!_crossHairActivation && _overrideKillIndicatorByCrosshair) return;
    UpdateCrossHairImagesColors(friendlyFire ? BaseHitFriendColor : BaseNormalColor, true);
    UpdateKillIndicatorImagesColors(friendlyFire ? KillIndicatorHitFriendColor : KillIndicatorHitEnemyColor);
    ChangeEnablationOfKillIndicatorImages(true);
    _killIndicatorHideTimer = KillIndicatorHideTime;
    if (hideHitIndicator) ChangeEnablationOfHitIndicatorImages(false);
}

// With a firing spread of 5 and a movement spread of 8, the default sizes give 30 + 5 + 8 = 43
// standing and 60 + 5 = 65 in the air.
float CrossHair::TargetSize() const {
    switch (CurrentState) {
        case CrossHairStates::Crouch: return CrouchSize + _extraSize + _extraVelocitySize;
        case CrossHairStates::InAir: return InAirSize + _extraSize;
        case CrossHairStates::Climbing: return ClimbingSize + _extraSize + _extraVelocitySize;
        case CrossHairStates::Standing:
        default: return StandSize + _extraSize + _extraVelocitySize;
    }
}

// Always records the target, which Update glides to; the images are painted right here only when
// fading is off or the caller wants the change at once.
void CrossHair::UpdateCrossHairImagesColors(const glm::vec4& color, bool overrideFading) {
    _crossHairTargetColor = color;
    if (!CrosshairColorFading || overrideFading) Colour(CrossHairImages(), color);
}

void CrossHair::UpdateHitIndicatorImagesColors(const glm::vec4& color) { Colour(HitIndicatorImages(), color); }
void CrossHair::UpdateKillIndicatorImagesColors(const glm::vec4& color) { Colour(KillIndicatorImages(), color); }
void CrossHair::ChangeEnablationOfCrossHairImages(bool enabled) { Enable(CrossHairImages(), enabled); }
void CrossHair::ChangeEnablationOfHitIndicatorImages(bool enabled) { Enable(HitIndicatorImages(), enabled); }
void CrossHair::ChangeEnablationOfKillIndicatorImages(bool enabled) { Enable(KillIndicatorImages(), enabled); }

bool CrossHair::HitIndicatorShown() { return FirstEnabled(HitIndicatorImages()); }
bool CrossHair::KillIndicatorShown() { return FirstEnabled(KillIndicatorImages()); }

const CrossHair::Images& CrossHair::CrossHairImages() {
    CollectImages();
    return m_crossHairImages;
}

const CrossHair::Images& CrossHair::HitIndicatorImages() {
    CollectImages();
    return m_hitIndicatorImages;
}

const CrossHair::Images& CrossHair::KillIndicatorImages() {
    CollectImages();
    return m_killIndicatorImages;
}

// Runs once: images added under the parents later are not picked up, and a parent set after the
// first call goes unused.
void CrossHair::CollectImages() {
    if (m_collected) return;
    m_collected = true;
    CollectUnder(crossHairParent, m_crossHairImages);
    for (const engine::Ref<ui::Image>& image : m_crossHairImages) m_crossHairTransforms.emplace_back(image->GetTransform());
    CollectUnder(hitIndicatorParent, m_hitIndicatorImages);
    CollectUnder(killIndicatorParent, m_killIndicatorImages);
}

void CrossHair::Enable(const Images& images, bool enabled) {
    for (const engine::Ref<ui::Image>& ref : images) {
        if (ui::Image* image = ref.Get()) image->SetEnabled(enabled);
    }
}

void CrossHair::Colour(const Images& images, const glm::vec4& color) {
    for (const engine::Ref<ui::Image>& ref : images) {
        if (ui::Image* image = ref.Get()) image->SetColor(color);
    }
}

bool CrossHair::FirstEnabled(const Images& images) {
    const ui::Image* first = images.empty() ? nullptr : images.front().Get();
    return first != nullptr && first->Enabled();
}

void CrossHair::OnEnemyHit(EventEnemyHit& /*message*/) { ShowHitIndicator(false, false); }

void CrossHair::OnPlayerKilled(EventPlayerKilled& message) {
    if (message.PlayerKillData().KillerID() == GameNetworkManager::Instance().LocalPlayerID()) ShowKillIndicator(false, true);
}

// Returns the first bad field in table order, amounts before colours. A new number or colour is
// checked only once it is added to its table.
std::optional<std::string> CrossHairValues::CheckValues() const {
    const std::pair<const char*, float> amounts[] = {
        {"StandSize", StandSize},
        {"CrouchSize", CrouchSize},
        {"InAirSize", InAirSize},
        {"ClimbingSize", ClimbingSize},
        {"Normal_StandSize", Normal_StandSize},
        {"Normal_CrouchSize", Normal_CrouchSize},
        {"Normal_InAirSize", Normal_InAirSize},
        {"Normal_ClimbingSize", Normal_ClimbingSize},
        {"Aim_StandSize", Aim_StandSize},
        {"Aim_CrouchSize", Aim_CrouchSize},
        {"Aim_InAirSize", Aim_InAirSize},
        {"Aim_ClimbingSize", Aim_ClimbingSize},
        {"ExtraSizeLerpSpeed", ExtraSizeLerpSpeed},
        {"ExtraSizeMax", ExtraSizeMax},
        {"ExtraSizeVelocityMax", ExtraSizeVelocityMax},
        {"HitIndicatorHideTime", HitIndicatorHideTime},
        {"KillIndicatorHideTime", KillIndicatorHideTime},
        {"HitIndicatorFadeSpeed", HitIndicatorFadeSpeed},
        {"KillIndicatorFadeSpeed", KillIndicatorFadeSpeed},
        {"CrossHairInFadeStartTime", CrossHairInFadeStartTime},
        {"CrossHairFadeSpeed", CrossHairFadeSpeed},
    };
    for (const auto& [name, value] : amounts) {
        // A comparison with NaN is false, so value < 0 alone would let NaN through; isfinite stops
        // it and the infinities.
        if (!std::isfinite(value) || value < 0.0f) return std::string(name) + ": expected a number of 0 or more";
    }
    const std::pair<const char*, const glm::vec4*> colours[] = {
        {"BaseNormalColor", &BaseNormalColor},
        {"BaseHitEnemyColor", &BaseHitEnemyColor},
        {"BaseHitFriendColor", &BaseHitFriendColor},
        {"BaseEnemySeeColor", &BaseEnemySeeColor},
        {"BaseFriendSeeColor", &BaseFriendSeeColor},
        {"Transparent", &Transparent},
        {"HitIndicatorHitEnemyColor", &HitIndicatorHitEnemyColor},
        {"HitIndicatorHitFriendColor", &HitIndicatorHitFriendColor},
        {"KillIndicatorHitEnemyColor", &KillIndicatorHitEnemyColor},
        {"KillIndicatorHitFriendColor", &KillIndicatorHitFriendColor},
    };
    for (const auto& [name, colour] : colours) {
        for (int i = 0; i < 4; ++i) {
            const float c = (*colour)[i];
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too.
            if (!(c >= 0.0f && c <= 1.0f)) return std::string(name) + ": expected components from 0 to 1";
        }
    }
    return std::nullopt;
}
