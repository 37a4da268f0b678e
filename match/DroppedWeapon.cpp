#include "match/DroppedWeapon.h"

#include "backend/PlayerWeaponData.h"
#include "combat/ViewType.h"
#include "combat/WeaponSkinData.h"
#include "combat/WeaponsSettings.h"
#include "platform/media/Renderer.h"

void DroppedWeapon::Init(std::shared_ptr<PlayerService::Data::PlayerWeaponData> playerWeaponData) {
    PlayerWeaponData = std::move(playerWeaponData);
    // The decay time restarts before the early returns, so a drop without instance data or without
    // a skin still counts from zero; those returns only leave the renderers as they are.
    CurrentDecayTime = 0.0f;
    if (!PlayerWeaponData || PlayerWeaponData->SkinId() == 255) return;
    const auto skin = WeaponsSettings::Instance().GetSkin(PlayerWeaponData->WeaponId(), PlayerWeaponData->SkinId());
    if (!skin) return;
    for (const auto& renderer : _renderers) skin->ApplySkinToRenderer(renderer.Get(), ViewType::ThirdPerson);
}
