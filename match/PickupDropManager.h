#pragma once
// The match scene's dropped weapons. Every client places, hands over and removes them itself from
// the same kills and calls; the master alone decides when one has lain long enough.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/GameEnums.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

namespace PlayerService::Data {
class PlayerWeaponData;
}
class DroppedWeapon;
class EventGameStateChange;
class EventNewPlayerDataUpdate;
class EventPlayerKilled;
class WeaponData;

class PickupDropManager : public engine::Script {
public:
    using WeaponPtr = std::shared_ptr<PlayerService::Data::PlayerWeaponData>;

    // A weapon that can lie in the world: its definition and the prefab of its dropped object.
    struct ObtainableWeapon {
        std::shared_ptr<::WeaponData> WeaponData;
        std::string Template;
    };

    // The match scene's manager; throws std::logic_error when the scene has none.
    static PickupDropManager* Instance();

    DroppedWeapon* DropWeapon(const WeaponPtr& weapon, const glm::vec3& position);
    void DropWeaponFromTargetPlayer(int32_t playerId, bool overrideWeapon, SlotTypes slotType);
    void PickupItem(int64_t weaponUniqueId, int32_t pickerId);
    void RemoveItem(int64_t weaponUniqueId);
    void RemoveItem(DroppedWeapon* droppedWeapon);
    DroppedWeapon* GetDroppedWeapon(int64_t weaponUniqueId) const;
    void RemoveBomb();
    void RemoveAllItems();
    bool IsWeaponExists(int32_t ownerId) const;
    // How far from a dropped weapon a picker may stand: its trigger plus the travel of a call.
    float PickupReach(const DroppedWeapon& droppedWeapon) const;
    static constexpr float kPickupTolerance = 2.0f;
    const std::vector<engine::Ref<DroppedWeapon>>& CurrentlyDroppedWeapons() const { return _currentlyDroppedWeapons; }

    float _droppedWeaponDestroyTime = 5.0f;
    std::vector<ObtainableWeapon> _obtainableWeapons;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnPlayerKilled(EventPlayerKilled& message);
    void OnGameStateChange(EventGameStateChange& message);
    void OnNewPlayerDataUpdate(EventNewPlayerDataUpdate& message);
    engine::Routine CheckWeaponRemoveStatus();
    void HidePanel(int64_t weaponUniqueId);

    std::vector<engine::Ref<DroppedWeapon>> _currentlyDroppedWeapons;
    engine::RoutineHandle _removeDroppedWeaponEnumerator;
    std::vector<int64_t> m_expired;  // kept between passes
};
