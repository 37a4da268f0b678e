#pragma once
// A camera: field of view, clip planes, and an optional render texture it draws into. Headless:
// Render fills the texture's placeholder and is recorded with its frame.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/media/MediaRecord.h"
#include "platform/media/RenderTexture.h"

namespace media {

class Camera : public engine::Component {
public:
    float FieldOfView() const { return m_fieldOfView; }
    // Degrees, kept within 1..179.
    void SetFieldOfView(float degrees);
    float NearClipPlane() const { return m_near; }
    float FarClipPlane() const { return m_far; }
    void SetClipPlanes(float nearPlane, float farPlane);

    const std::shared_ptr<RenderTexture>& TargetTexture() const { return m_target; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { m_target = std::move(texture); }

    // Renders once into the target texture; without one only the request is recorded.
    void Render();
    // The field of view of each render.
    const MediaRecord<float, 16>& Renders() const { return m_renders; }

private:
    float m_fieldOfView = 60.0f;
    float m_near = 0.3f;
    float m_far = 1000.0f;
    std::shared_ptr<RenderTexture> m_target;
    MediaRecord<float, 16> m_renders;
};

}  // namespace media
