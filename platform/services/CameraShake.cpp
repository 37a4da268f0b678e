/*
 * Moves a transform by the sum of its running shakes and puts it back when they end. Shake checks,
 * records and starts a request; each LateUpdate ages the running ones, sums what Evaluate gives
 * for them and passes the sum to Apply. Apply adds it to a rest pose captured when the first shake
 * starts, and keeps the pose and offset it last wrote to notice moves made elsewhere.
 */
#include "platform/services/CameraShake.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform::services {
namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

const char* Problem(const ShakeRequest& r) {
    if (r.kind != ShakeKind::CameraMatrix && r.kind != ShakeKind::LocalPosition) return "its kind is neither 0 nor 1";
    if (r.numberOfShakes < 1) return "it has no shakes";
    if (!Finite(r.shakeAmount) || !Finite(r.rotationAmount) || !std::isfinite(r.uiModifier) || !std::isfinite(r.decay)) {
        return "an amount is not a finite number";
    }
    // The negated comparison also refuses NaN. Evaluate divides by speed and then by distance /
    // speed, so neither may be zero.
    if (!(r.distance > 0.0f) || !std::isfinite(r.distance)) return "its distance is not positive";
    if (!(r.speed > 0.0f) || !std::isfinite(r.speed)) return "its speed is not positive";
    return nullptr;
}

}  // namespace

void CameraShake::Shake(const ShakeRequest& request) {
    if (const char* problem = Problem(request)) {
        engine::LogError("Camera shake on '" + GetGameObject()->Name() + "' dropped: " + problem);
        return;
    }
    // The slot is the running count modulo the capacity, so a full record overwrites its oldest
    // entry.
    m_records[static_cast<size_t>(m_shakeCount % static_cast<int64_t>(kRecordCapacity))] = {request,
                                                                                             GetWorld().GetTime().time};
    ++m_shakeCount;
    // Captured only when nothing is running: during a shake the local pose already contains an
    // offset.
    if (m_active.empty()) {
        // Starting from rest.
        engine::Transform* t = GetTransform();
        m_restPosition = m_writtenPosition = t->LocalPosition();
        m_restRotation = m_writtenRotation = t->LocalRotation();
        m_appliedPosition = m_appliedEuler = glm::vec3(0.0f);
    }
    if (m_active.size() >= kMaxActiveShakes) m_active.erase(m_active.begin());
    Active shake{request, 0.0f};
    // Keeps 1 - decay within 0 to 1, so later swings never grow. The record above keeps the
    // request as given.
    shake.request.decay = std::clamp(request.decay, 0.0f, 1.0f);
    m_active.push_back(shake);
}

void CameraShake::CancelShake() {
    const bool wasShaking = !m_active.empty();
    m_active.clear();
    if (wasShaking) Apply(glm::vec3(0.0f), glm::vec3(0.0f));
    m_uiOffset = glm::vec3(0.0f);
}

std::vector<CameraShake::Record> CameraShake::Recorded() const {
    const size_t count = static_cast<size_t>(std::min<int64_t>(m_shakeCount, kRecordCapacity));
    std::vector<Record> out;
    out.reserve(count);
    // Oldest first: with a capacity of 4 and 6 shakes, first is 2 and the slots read are 2, 3, 0,
    // 1.
    const int64_t first = m_shakeCount - static_cast<int64_t>(count);
    for (int64_t i = first; i < m_shakeCount; ++i) out.push_back(m_records[static_cast<size_t>(i % kRecordCapacity)]);
    return out;
}

bool CameraShake::Evaluate(const Active& shake, glm::vec3& position, glm::vec3& euler) {
    const ShakeRequest& r = shake.request;
    // With distance 0.2, speed 2 and decay 0.25, a swing lasts 0.1 s. At 0.15 s progress is 1.5:
    // index 1, phase 0.5, side -1, amplitude 0.75, so s is -0.75.
    const float swing = r.distance / r.speed;  // seconds per swing
    const float progress = shake.elapsed / swing;
    if (progress >= static_cast<float>(r.numberOfShakes)) return false;
    const int32_t index = static_cast<int32_t>(progress);
    const float phase = progress - static_cast<float>(index);
    // Out and back along a half sine; odd swings go the other way.
    const float side = (index % 2 == 0) ? 1.0f : -1.0f;
    const float amplitude = std::pow(1.0f - r.decay, static_cast<float>(index));
    const float s = side * amplitude * std::sin(phase * glm::pi<float>());
    position = r.shakeAmount * r.distance * s;
    euler = r.kind == ShakeKind::CameraMatrix ? r.rotationAmount * s : glm::vec3(0.0f);
    return true;
}

void CameraShake::LateUpdate() {
    if (m_active.empty()) return;
    const engine::TimeState& time = GetWorld().GetTime();
    glm::vec3 position(0.0f);
    glm::vec3 euler(0.0f);
    glm::vec3 ui(0.0f);
    for (size_t i = 0; i < m_active.size();) {
        Active& shake = m_active[i];
        shake.elapsed += shake.request.multiplyByTimeScale ? time.deltaTime : time.unscaledDeltaTime;
        glm::vec3 p(0.0f);
        glm::vec3 e(0.0f);
        if (!Evaluate(shake, p, e)) {
            // The next shake slides into this index, so i stays. When the last one ends, the sums
            // are zero and Apply below restores the rest pose.
            m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        position += p;
        euler += e;
        ui += p * shake.request.uiModifier;
        ++i;
    }
    Apply(position, euler);
    m_uiOffset = ui;
}

void CameraShake::Apply(const glm::vec3& position, const glm::vec3& euler) {
    engine::Transform* t = GetTransform();
    // The rest pose is what the transform would be without the shake: kept exactly while nothing
    // else moves it, else taken from its new pose less the last offset.
    if (t->LocalPosition() != m_writtenPosition) m_restPosition = t->LocalPosition() - m_appliedPosition;
    t->SetLocalPosition(m_restPosition + position);
    m_writtenPosition = t->LocalPosition();
    // The second test allows one more write after the rotation offset returns to zero, which
    // restores the rest rotation.
    if (euler != glm::vec3(0.0f) || m_appliedEuler != glm::vec3(0.0f)) {
        if (t->LocalRotation() != m_writtenRotation) {
            // The offset was multiplied on the right, so its inverse must be too.
            m_restRotation = t->LocalRotation() * glm::inverse(engine::Transform::FromEuler(m_appliedEuler));
        }
        t->SetLocalRotation(euler == glm::vec3(0.0f) ? m_restRotation
                                                     : m_restRotation * engine::Transform::FromEuler(euler));
        m_writtenRotation = t->LocalRotation();
    }
    m_appliedPosition = position;
    m_appliedEuler = euler;
}

// Without this the last offset would stay on the transform.
void CameraShake::OnDisable() { CancelShake(); }

}  // namespace platform::services
