/*
 * Puts a skin's materials on renderers, picking the first- or third-person one by view. The arms
 * and list overloads both go through the single-renderer one, so its null and empty checks cover
 * them.
 */
#include "combat/WeaponSkinData.h"

#include "platform/media/Renderer.h"

void WeaponSkinData::ApplySkinToRenderer(media::Renderer* renderer, ViewType viewType) const {
    if (!renderer) return;
    std::vector<std::string> materials = renderer->SharedMaterials();
    if (materials.empty()) return;
    // Works on a local list that is written back whole: [A, B] with skin S becomes [S, B].
    materials.front() = viewType == ViewType::FirstPerson ? _firstPersonMaterial : _thirdPersonMaterial;
    renderer->SetSharedMaterials(std::move(materials));
}

void WeaponSkinData::ApplySkinToRenderer(media::Renderer* armsRenderer, media::Renderer* renderer, ViewType viewType,
                                         PlayerTeam team) const {
    ApplySkinToRenderer(renderer, viewType);
    if (armsRenderer)
        armsRenderer->SetSharedMaterial(team == PlayerTeam::BlueTeam ? _handMaterialBlueTeam : _handMaterialRedTeam);
}

void WeaponSkinData::ApplySkinToRenderer(const std::vector<media::Renderer*>& renderers, ViewType viewType) const {
    for (media::Renderer* renderer : renderers) ApplySkinToRenderer(renderer, viewType);
}
