#include "platform/media/MeshEffect.h"

namespace media {

void MeshEffect::Retarget(Renderer* target) {
    if (!target) return;
    m_target = target;
    const std::vector<std::string>& materials = target->SharedMaterials();
    // Only the last material is compared, so the effect is appended again if another material has
    // followed it.
    if (materials.empty() || materials.back() != m_material) target->AddSharedMaterial(m_material);
    m_retargets.Add(target->GetInstanceID());
}

}  // namespace media
