#include "platform/media/Renderer.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace media {

void Renderer::SetSharedMaterials(std::vector<std::string> materials) {
    if (materials.size() > kMaxMaterials) {
        engine::LogError("Renderer on \"" + GetGameObject()->Name() + "\": more than " + std::to_string(kMaxMaterials) +
                         " materials, the rest dropped");
        materials.resize(kMaxMaterials);
    }
    m_materials = std::move(materials);
    m_writes.Add(m_materials);
}

void Renderer::SetSharedMaterial(const std::string& material) {
    if (m_materials.empty())
        m_materials.push_back(material);
    else
        m_materials.front() = material;
    m_writes.Add(m_materials);
}

bool Renderer::IsVisible() const { return m_onScreen && IsActiveAndEnabled(); }

}  // namespace media
