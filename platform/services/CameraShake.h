#pragma once
// Shakes the object it sits on (a camera, or a UI root): each shake swings its local position (and,
// for the camera-matrix kind, its local rotation) out and back, alternating sides, smaller each
// time by the decay, and leaves it at rest when the last swing ends. Shakes add up while they
// overlap. The offset is applied as a change on top of whatever else moves the transform, so a
// camera that follows a player keeps following it. Headless: every request is recorded for tests.
#include "platform/engine/Script.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace platform::services {

enum class ShakeKind : int32_t { CameraMatrix = 0, LocalPosition = 1 };

struct ShakeRequest {
    ShakeKind kind = ShakeKind::LocalPosition;
    int32_t numberOfShakes = 2;
    glm::vec3 shakeAmount{0.1f};     // position swing per unit of distance
    glm::vec3 rotationAmount{0.0f};  // rotation swing in degrees (camera-matrix kind)
    float distance = 1.0f;           // how far one swing goes, scaling shakeAmount
    float speed = 50.0f;             // distance per second: one swing lasts distance / speed
    float decay = 0.2f;              // 0..1: each swing is (1 - decay) times the last
    float uiModifier = 1.0f;         // scales the offset reported for UI that shakes with the camera
    bool multiplyByTimeScale = true; // false: the shake runs on unscaled time
};

class CameraShake : public engine::Script {
public:
    struct Record {
        ShakeRequest request;
        float time = 0.0f;  // game time of the request
    };
    static constexpr size_t kRecordCapacity = 32;
    static constexpr size_t kMaxActiveShakes = 16;

    // Starts a shake. A request with a count below 1, a non-positive speed or distance, or a value
    // that is not a finite number is logged and dropped; beyond kMaxActiveShakes at once the
    // oldest gives way.
    void Shake(const ShakeRequest& request);
    // Ends every shake at once and puts the transform back at rest.
    void CancelShake();

    bool IsShaking() const { return !m_active.empty(); }
    // The offset applied right now, relative to rest.
    glm::vec3 PositionOffset() const { return m_appliedPosition; }
    glm::vec3 RotationOffset() const { return m_appliedEuler; }  // degrees
    // The position offset scaled by each shake's UI modifier, for a UI that shakes along.
    glm::vec3 UiOffset() const { return m_uiOffset; }

    // The last kRecordCapacity requests accepted, oldest first, and the count since added.
    std::vector<Record> Recorded() const;
    int64_t ShakeCount() const { return m_shakeCount; }

    void LateUpdate() override;

protected:
    void OnDisable() override;

private:
    struct Active {
        ShakeRequest request;
        float elapsed = 0.0f;
    };
    // The offset of one shake after `elapsed` seconds; false once it has ended.
    static bool Evaluate(const Active& shake, glm::vec3& position, glm::vec3& euler);
    void Apply(const glm::vec3& position, const glm::vec3& euler);

    std::vector<Active> m_active;
    std::array<Record, kRecordCapacity> m_records{};
    int64_t m_shakeCount = 0;
    glm::vec3 m_appliedPosition{0.0f};
    glm::vec3 m_appliedEuler{0.0f};
    glm::vec3 m_uiOffset{0.0f};
    glm::vec3 m_restPosition{0.0f};
    glm::vec3 m_writtenPosition{0.0f};
    glm::quat m_restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat m_writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace platform::services

