/*
 * Stores the material names a renderer is given and holds the array to kMaxMaterials entries; each
 * material setter ends by adding the resulting array to m_writes, so the record shows what was
 * kept, not what was asked for.
 */
#include "platform/media/Renderer.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace media {

bool Renderer::WithinLimit(size_t count) const {
    if (count <= kMaxMaterials) return true;
    engine::LogError("Renderer on \"" + GetGameObject()->Name() + "\": more than " + std::to_string(kMaxMaterials) +
                     " materials, the rest dropped");
    return false;
}

void Renderer::SetSharedMaterials(const std::vector<std::string>& materials) {
    const size_t kept = WithinLimit(materials.size()) ? materials.size() : kMaxMaterials;
    // A vector may not be assigned from its own iterators, so a caller passing back
    // SharedMaterials() gets a resize in place.
    if (&materials == &m_materials) {
        m_materials.resize(kept);
    } else {
        m_materials.assign(materials.begin(), materials.begin() + static_cast<std::ptrdiff_t>(kept));
    }
    m_writes.Add(m_materials);
}

void Renderer::SetSharedMaterials(std::vector<std::string>&& materials) {
    if (!WithinLimit(materials.size())) materials.resize(kMaxMaterials);
    m_materials = std::move(materials);
    m_writes.Add(m_materials);
}

void Renderer::AddSharedMaterial(const std::string& material) {
    // The size after the add is tested: with 16 held, 17 is refused and logged, yet the unchanged
    // array is still recorded.
    if (WithinLimit(m_materials.size() + 1)) m_materials.push_back(material);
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
