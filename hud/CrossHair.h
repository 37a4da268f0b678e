#pragma once
// The match screen's crosshair: shown or hidden, base size by movement state, spread from
// movement and from firing, and its colour. The extra (firing) spread waits out a delay, then
// shrinks back to 0.
#include "core/SingletonComponent.h"
#include "hud/CrossHairStates.h"

class CrossHair : public SingletonComponent<CrossHair> {
public:
    // Shown or hidden; it stays hidden while the local player is dead.
    void ChangeCrossHairActivation(bool active);
    void ChangeCrossHairState(CrossHairStates state) { m_state = state; }
    // isVelocity: the movement spread becomes value, capped at the maximum; otherwise value is
    // added to (absolute: replaces) the extra spread. Starts the shrink delay when none runs.
    void ChangeCrossHairSize(float value, bool absolute, float delayExtraSize, bool isVelocity);
    void ChangeCrossHairImageState(CrossHairImageStates state) { m_imageState = state; }

    bool IsActive() const { return m_active; }
    CrossHairStates State() const { return m_state; }
    CrossHairImageStates ImageState() const { return m_imageState; }
    float MovementSpread() const { return m_movementSpread; }
    float ExtraSpread() const { return m_extraSpread; }
    // Seconds left before the extra spread shrinks; 0 when no delay runs.
    float ExtraSizeDelay() const { return m_delay; }

    float _maxMovementSpread = 40.0f;
    // Extra spread lost per second once the delay is over.
    float _extraSizeShrinkSpeed = 60.0f;

protected:
    void Awake() override { InitSingleton(this, false); }
    void Update() override;

private:
    bool m_active = true;
    CrossHairStates m_state = CrossHairStates::Standing;
    CrossHairImageStates m_imageState = CrossHairImageStates::Normal;
    float m_movementSpread = 0.0f;
    float m_extraSpread = 0.0f;
    float m_delay = 0.0f;
};
