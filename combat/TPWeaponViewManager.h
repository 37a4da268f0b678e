#pragma once
// The third-person weapon models of one character: made per weapon id on first use, the equipped
// one shown under the weapons parent (melee weapons under their own), dressed with the equipped
// instance's skin, flashing its muzzle and playing its deploy, fire and reload sounds.
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include <glm/vec3.hpp>

#include "combat/ThirdPersonIKHolder.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/media/AudioSource.h"

class PlayerStats;
class TPWeaponView;
class WeaponData;
class WeaponSkinData;

class TPWeaponViewManager : public engine::Script {
public:
    void InitPlayerStats(PlayerStats* stats);
    // The model of the id, made on first use; none for an id no definition has (logged).
    TPWeaponView* GetView(uint8_t weaponId);
    // The in-match switch: a dead player's new model stays hidden until respawn.
    void SwitchWeapon(uint8_t weaponId, bool playerKilled);
    // The menu switch with a chosen skin.
    void SetWeapon(int32_t weaponId, int32_t skinId);
    uint8_t ApplySkin(const WeaponSkinData& skin);
    void HideAllWeapons();
    void SetCurrentWeaponVisibility(bool visible);
    void DoFireProcedures();
    void DoReloadProcedures();
    // Of the equipped model; this object's position and up axis with none.
    glm::vec3 GetMuzzleFlashPosition() const;
    glm::vec3 GetMuzzleFlashForward() const;
    // Equips the default weapon's model (hidden) when nothing is equipped yet.
    TPWeaponView* EquippedWeapon();
    const std::shared_ptr<WeaponData>* EquippedWeaponData();
    // The definition of the model shown or last switched to; none before any (makes nothing).
    const std::shared_ptr<WeaponData>* CurrentWeaponData() const;
    ThirdPersonIKHolder CurrentIKHolder();
    int32_t EquippedSkinID = 0;

    // Replayed shots' fire effects, counted for the shooter's tests.
    int32_t FireProceduresPlayed() const { return m_fireProcedures; }

    uint8_t _defaultWeaponId = 8;
    engine::Ref<engine::Transform> _weaponsParent;
    engine::Ref<engine::Transform> _meleeParent;

protected:
    void Awake() override;

private:
    // The skin of the weapon, or its default skin when the id is not in the roster (logged).
    std::shared_ptr<WeaponSkinData> SkinOrDefault(int32_t weaponId, int32_t skinId);
    void ApplySkinToEquipped(int32_t weaponId, int32_t skinId);

    std::map<int32_t, engine::Ref<TPWeaponView>> m_views;
    engine::Ref<TPWeaponView> m_equipped;
    engine::Ref<media::AudioSource> m_audioSource;
    std::optional<int32_t> m_statsPlayerId;
    int32_t m_fireProcedures = 0;
    std::optional<std::pair<int32_t, int32_t>> m_lastMissingSkin;
    int32_t m_lastMissingView = -1;
};
