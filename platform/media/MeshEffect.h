#pragma once
// A look laid over a renderer (the spawn-protection shimmer): re-targeted onto a renderer, it
// adds its material to that renderer's array. The owner puts the saved materials back to remove
// it. Headless: each re-target is recorded.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/media/MediaRecord.h"
#include "platform/media/Renderer.h"

namespace media {

class MeshEffect : public engine::Component {
public:
    const std::string& Material() const { return m_material; }
    void SetMaterial(std::string material) { m_material = std::move(material); }

    // Adds the effect's material to the renderer's materials (once: a renderer that already ends
    // with it keeps one). A missing renderer is ignored.
    void Retarget(Renderer* target);
    Renderer* Target() const { return m_target.Get(); }

    // The instance ids of the renderers it was put on.
    const MediaRecord<int32_t, 16>& Retargets() const { return m_retargets; }

private:
    std::string m_material = "MeshEffect";
    engine::Ref<Renderer> m_target;
    MediaRecord<int32_t, 16> m_retargets;
};

}  // namespace media
