#pragma once
// The match screen's crosshair. Its arms spread with the movement state, the speed and firing; its
// colour tells what lies under it; a hit indicator flashes over it when the local player's shot
// hits an enemy and a kill indicator when he kills. The three image groups are the images found
// under their parents, collected on first use and kept, so a frame only walks those arrays.
#include <optional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "core/JsonHelper.h"
#include "core/SingletonComponent.h"
#include "hud/CrossHairStates.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

class EventEnemyHit;
class EventPlayerKilled;

namespace ui {
class Image;
}

// The crosshair's authored values, read from the scene's values as a whole.
struct CrossHairValues {
    glm::vec4 BaseNormalColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 BaseHitEnemyColor{1.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 BaseHitFriendColor{0.0f, 0.5f, 1.0f, 1.0f};
    glm::vec4 BaseEnemySeeColor{1.0f, 0.2f, 0.2f, 1.0f};
    glm::vec4 BaseFriendSeeColor{0.2f, 0.6f, 1.0f, 1.0f};
    glm::vec4 Transparent{1.0f, 1.0f, 1.0f, 0.0f};
    glm::vec4 HitIndicatorHitEnemyColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 HitIndicatorHitFriendColor{0.2f, 0.6f, 1.0f, 1.0f};
    glm::vec4 KillIndicatorHitEnemyColor{1.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 KillIndicatorHitFriendColor{0.2f, 0.6f, 1.0f, 1.0f};

    float StandSize = 30.0f;
    float CrouchSize = 10.0f;
    float InAirSize = 60.0f;
    float ClimbingSize = 45.0f;
    float Normal_StandSize = 30.0f;
    float Normal_CrouchSize = 10.0f;
    float Normal_InAirSize = 60.0f;
    float Normal_ClimbingSize = 45.0f;
    float Aim_StandSize = 30.0f;
    float Aim_CrouchSize = 10.0f;
    float Aim_InAirSize = 60.0f;
    float Aim_ClimbingSize = 45.0f;

    float ExtraSizeLerpSpeed = 10.0f;
    float ExtraSizeMax = 10.0f;
    float ExtraSizeVelocityMax = 50.0f;
    float HitIndicatorHideTime = 0.2f;
    float KillIndicatorHideTime = 0.2f;
    float HitIndicatorFadeSpeed = 5.0f;
    float KillIndicatorFadeSpeed = 5.0f;
    bool HitIndicatorFading = false;
    bool KillIndicatorFading = false;
    bool HitIndicatorInFading = false;
    bool KillIndicatorInFading = false;
    bool _overrideHitIndicatorByCrosshair = true;
    bool _overrideKillIndicatorByCrosshair = true;
    bool CrosshairColorFading = true;
    bool CrosshairInColorFading = true;
    float CrossHairInFadeStartTime = 0.1f;
    float CrossHairFadeSpeed = 10.0f;

    static auto JsonFields();
    // A problem with the values (a size, speed or time that is negative or not a number, a colour
    // outside 0..1), naming the field; none when they are sound.
    std::optional<std::string> CheckValues() const;
};

class CrossHair : public SingletonComponent<CrossHair>, public CrossHairValues {
public:
    // Sets the state; the second form only when the state is still oldState.
    void ChangeCrossHairState(CrossHairStates state) { CurrentState = state; }
    void ChangeCrossHairState(CrossHairStates state, CrossHairStates oldState);
    // isVelocity: the movement spread becomes value, capped at ExtraSizeVelocityMax; otherwise value
    // is added to (absolute: replaces) the firing spread. Either way a delay of delayExtraSize
    // starts before the firing spread decays freely, unless one is running.
    void ChangeCrossHairSize(float value, bool absolute, float delayExtraSize, bool isVelocity);
    // The colour of what lies under the crosshair; it glides there.
    void ChangeCrossHairImageState(CrossHairImageStates state);
    // Shown or hidden; it stays hidden while the local player is dead.
    void ChangeCrossHairActivation(bool active);
    // Takes the aiming or the normal set of base sizes.
    void ChangeAiming(bool isAiming);
    void ChangeCrossHairBackToNormal();
    void ShowHitIndicator(bool friendlyFire, bool hideKillIndicator);
    void ShowKillIndicator(bool friendlyFire, bool hideHitIndicator);

    // The arms' distance from the centre: the state's base size and the spreads (in the air
    // without the movement spread).
    float TargetSize() const;

    void UpdateCrossHairImagesColors(const glm::vec4& color, bool overrideFading);
    void UpdateHitIndicatorImagesColors(const glm::vec4& color);
    void UpdateKillIndicatorImagesColors(const glm::vec4& color);
    void ChangeEnablationOfCrossHairImages(bool enabled);
    void ChangeEnablationOfHitIndicatorImages(bool enabled);
    void ChangeEnablationOfKillIndicatorImages(bool enabled);

    bool IsActive() const { return _crossHairActivation; }
    CrossHairStates State() const { return CurrentState; }
    // The last state asked of ChangeCrossHairImageState.
    CrossHairImageStates ImageState() const { return m_imageState; }
    float MovementSpread() const { return _extraVelocitySize; }
    float ExtraSpread() const { return _extraSize; }
    // Seconds left before the firing spread decays freely; 0 or less when none runs.
    float ExtraSizeDelay() const { return extraSizeDelayTimer; }
    const glm::vec4& TargetColor() const { return _crossHairTargetColor; }
    bool HitIndicatorShown();
    bool KillIndicatorShown();
    using Images = std::vector<engine::Ref<ui::Image>>;
    const Images& CrossHairImages();
    const Images& HitIndicatorImages();
    const Images& KillIndicatorImages();

    CrossHairStates CurrentState = CrossHairStates::Standing;

    // Widgets, set by the scene.
    engine::Ref<engine::Transform> crossHairParent;
    engine::Ref<engine::Transform> hitIndicatorParent;
    engine::Ref<engine::Transform> killIndicatorParent;

protected:
    void Awake() override { InitSingleton(this, false); }
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    // One indicator's timer and looks, so the hit and kill indicators share their hold and fade.
    struct Indicator {
        const Images& images;
        float& hideTimer;
        float hideTime;
        bool fading;
        bool inFading;
        float fadeSpeed;
    };
    void CollectImages();
    void HoldAndFade(const Indicator& indicator, float dt);
    static void Enable(const Images& images, bool enabled);
    static void Colour(const Images& images, const glm::vec4& color);
    static bool FirstEnabled(const Images& images);
    void OnEnemyHit(EventEnemyHit& message);
    void OnPlayerKilled(EventPlayerKilled& message);

    float _extraSize = 0.0f;
    float _extraVelocitySize = 0.0f;
    float extraSizeDelayTimer = 0.0f;
    float _hitIndicatorHideTimer = 0.0f;
    float _killIndicatorHideTimer = 0.0f;
    bool _crossHairActivation = false;
    glm::vec4 _crossHairTargetColor{1.0f, 1.0f, 1.0f, 1.0f};
    CrossHairImageStates m_imageState = CrossHairImageStates::Normal;

    // Collected once, on first use; an image removed since is skipped.
    bool m_collected = false;
    Images m_crossHairImages;
    std::vector<engine::Ref<engine::Transform>> m_crossHairTransforms;
    Images m_hitIndicatorImages;
    Images m_killIndicatorImages;
};

inline auto CrossHairValues::JsonFields() {
    using J = JsonHelper;
    return J::Fields(
        J::Field("BaseNormalColor", &CrossHairValues::BaseNormalColor), J::Field("BaseHitEnemyColor", &CrossHairValues::BaseHitEnemyColor),
        J::Field("BaseHitFriendColor", &CrossHairValues::BaseHitFriendColor),
        J::Field("BaseEnemySeeColor", &CrossHairValues::BaseEnemySeeColor),
        J::Field("BaseFriendSeeColor", &CrossHairValues::BaseFriendSeeColor), J::Field("Transparent", &CrossHairValues::Transparent),
        J::Field("HitIndicatorHitEnemyColor", &CrossHairValues::HitIndicatorHitEnemyColor),
        J::Field("HitIndicatorHitFriendColor", &CrossHairValues::HitIndicatorHitFriendColor),
        J::Field("KillIndicatorHitEnemyColor", &CrossHairValues::KillIndicatorHitEnemyColor),
        J::Field("KillIndicatorHitFriendColor", &CrossHairValues::KillIndicatorHitFriendColor),
        J::Field("StandSize", &CrossHairValues::StandSize), J::Field("CrouchSize", &CrossHairValues::CrouchSize),
        J::Field("InAirSize", &CrossHairValues::InAirSize), J::Field("ClimbingSize", &CrossHairValues::ClimbingSize),
        J::Field("Normal_StandSize", &CrossHairValues::Normal_StandSize),
        J::Field("Normal_CrouchSize", &CrossHairValues::Normal_CrouchSize),
        J::Field("Normal_InAirSize", &CrossHairValues::Normal_InAirSize),
        J::Field("Normal_ClimbingSize", &CrossHairValues::Normal_ClimbingSize),
        J::Field("Aim_StandSize", &CrossHairValues::Aim_StandSize), J::Field("Aim_CrouchSize", &CrossHairValues::Aim_CrouchSize),
        J::Field("Aim_InAirSize", &CrossHairValues::Aim_InAirSize), J::Field("Aim_ClimbingSize", &CrossHairValues::Aim_ClimbingSize),
        J::Field("ExtraSizeLerpSpeed", &CrossHairValues::ExtraSizeLerpSpeed), J::Field("ExtraSizeMax", &CrossHairValues::ExtraSizeMax),
        J::Field("ExtraSizeVelocityMax", &CrossHairValues::ExtraSizeVelocityMax),
        J::Field("HitIndicatorHideTime", &CrossHairValues::HitIndicatorHideTime),
        J::Field("KillIndicatorHideTime", &CrossHairValues::KillIndicatorHideTime),
        J::Field("HitIndicatorFadeSpeed", &CrossHairValues::HitIndicatorFadeSpeed),
        J::Field("KillIndicatorFadeSpeed", &CrossHairValues::KillIndicatorFadeSpeed),
        J::Field("HitIndicatorFading", &CrossHairValues::HitIndicatorFading),
        J::Field("KillIndicatorFading", &CrossHairValues::KillIndicatorFading),
        J::Field("HitIndicatorInFading", &CrossHairValues::HitIndicatorInFading),
        J::Field("KillIndicatorInFading", &CrossHairValues::KillIndicatorInFading),
        J::Field("_overrideHitIndicatorByCrosshair", &CrossHairValues::_overrideHitIndicatorByCrosshair),
        J::Field("_overrideKillIndicatorByCrosshair", &CrossHairValues::_overrideKillIndicatorByCrosshair),
        J::Field("CrosshairColorFading", &CrossHairValues::CrosshairColorFading),
        J::Field("CrosshairInColorFading", &CrossHairValues::CrosshairInColorFading),
        J::Field("CrossHairInFadeStartTime", &CrossHairValues::CrossHairInFadeStartTime),
        J::Field("CrossHairFadeSpeed", &CrossHairValues::CrossHairFadeSpeed));
}
