#include "platform/media/MeshEffect.h"

namespace media {

void MeshEffect::Retarget(Renderer* target) {
    if (!target) return;
    m_target = target;
    std::vector<std::string> materials = target->SharedMaterials();
    if (materials.empty() || materials.back() != m_material) {
        materials.push_back(m_material);
        target->SetSharedMaterials(std::move(materials));
    }
    m_retargets.Add(target->GetInstanceID());
}

}  // namespace media
