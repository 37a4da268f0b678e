#pragma once
// The shooter's way to the camera-shake component: one call per local shot. It counts the shakes
// asked for until the platform's camera shake is wired in behind it.
#include <cstdint>

class CameraShakeSettings;

class CameraShakeAdapter {
public:
    void Shake(const CameraShakeSettings& settings) {
        ++m_shakes;
        m_last = &settings;
    }
    int32_t ShakeCount() const { return m_shakes; }
    // The settings of the last shake; valid while the weapon definitions live.
    const CameraShakeSettings* LastSettings() const { return m_last; }

private:
    int32_t m_shakes = 0;
    const CameraShakeSettings* m_last = nullptr;
};
