/*
 * Validates lens settings and records renders, filling the target texture if there is one.
 */
#include "platform/media/Camera.h"

#include <algorithm>
#include <cmath>

namespace media {

void Camera::SetFieldOfView(float degrees) {
    if (!std::isfinite(degrees)) return;
    m_fieldOfView = std::clamp(degrees, 1.0f, 179.0f);
}

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
    // Written as negated comparisons so that NaN fails them too and both planes stay unchanged.
    if (!(nearPlane > 0.0f) || !(farPlane > nearPlane)) return;
    m_near = nearPlane;
    m_far = farPlane;
}

void Camera::Render() {
    if (m_target) m_target->FillPlaceholder(static_cast<uint32_t>(GetInstanceID()), CurrentFrame());
    m_renders.Add(m_fieldOfView);
}

}  // namespace media
