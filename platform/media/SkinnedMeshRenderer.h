#pragma once
// A renderer of a skinned (boned) mesh; it may keep updating its pose while off screen.
#include "platform/media/Renderer.h"

namespace media {

class SkinnedMeshRenderer : public Renderer {
public:
    bool UpdateWhenOffscreen() const { return m_updateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool value) { m_updateWhenOffscreen = value; }

private:
    bool m_updateWhenOffscreen = false;
};

}  // namespace media
