/*
 * Turns kills and recorded drops into objects lying in the world, and takes them away again on
 * pickup, decay or round end. The list of dropped objects is the shared state: placing adds to it,
 * and lookups and removals search it by the weapon's unique id. Player records are kept separately
 * by PlayerStatManager, so some paths update both. A routine ages the objects once a second, and
 * on the master it sends the removal calls through the network manager.
 */
#include "match/PickupDropManager.h"

#include <algorithm>

#include "backend/OwnerProfile.h"
#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "combat/LocalInventoryManager.h"
#include "combat/WeaponData.h"
#include "core/EventManager.h"
#include "core/MissingManager.h"
#include "core/events/EventGameStateChange.h"
#include "core/events/EventNewPlayerDataUpdate.h"
#include "hud/RoomUI.h"
#include "match/DroppedWeapon.h"
#include "match/EventPlayerKilled.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldLocal.h"
#include "platform/physics/Collider.h"

namespace {

struct InstanceState {
    engine::TypeLookup<PickupDropManager> _instance;
};

constexpr uint8_t kBombId = GameNetworkManager::kBombWeaponId;

// Gives 0 for a null object or one without a weapon record, so callers need no check of their own.
int64_t UniqueIdOf(const DroppedWeapon* dropped) {
    return dropped && dropped->PlayerWeaponData ? dropped->PlayerWeaponData->UniqueId() : 0;
}

}  // namespace

PickupDropManager* PickupDropManager::Instance() {
    // The lookup is keyed by the current world, so each world finds its own manager.
    PickupDropManager* live = engine::WorldLocal<InstanceState>::Get()._instance.Find(engine::World::Get());
    if (!live) MissingManager::Throw(typeid(PickupDropManager));
    return live;
}

void PickupDropManager::Awake() { engine::WorldLocal<InstanceState>::Get()._instance.Set(this); }

void PickupDropManager::Start() { _removeDroppedWeaponEnumerator = StartRoutine(CheckWeaponRemoveStatus()); }

void PickupDropManager::OnEnable() {
    EventManager::RegisterHandler<EventPlayerKilled, &PickupDropManager::OnPlayerKilled>(this);
    EventManager::RegisterHandler<EventGameStateChange, &PickupDropManager::OnGameStateChange>(this);
    EventManager::RegisterHandler<EventNewPlayerDataUpdate, &PickupDropManager::OnNewPlayerDataUpdate>(this);
}

void PickupDropManager::OnDisable() {
    EventManager::UnregisterHandler<EventPlayerKilled>(this, &PickupDropManager::OnPlayerKilled);
    EventManager::UnregisterHandler<EventGameStateChange>(this, &PickupDropManager::OnGameStateChange);
    EventManager::UnregisterHandler<EventNewPlayerDataUpdate>(this, &PickupDropManager::OnNewPlayerDataUpdate);
}

void PickupDropManager::OnDestroy() {
    // Uses Find and tests the result, since the per-world state may not be there at destruction.
    InstanceState* state = engine::WorldLocal<InstanceState>::Find();
    if (state) state->_instance.Forget(this);
}

void PickupDropManager::HidePanel(int64_t weaponUniqueId) {
    if (RoomUI* screen = RoomController::Instance()->ru.Get()) screen->DisablePickupPanel(weaponUniqueId);
}

// ---- placing

DroppedWeapon* PickupDropManager::DropWeapon(const WeaponPtr& weapon, const glm::vec3& position) {
    if (!weapon) return nullptr;
    // The weapon's id selects the definition and prefab; a weapon with no entry in the list is not
    // placed, and the caller gets null.
    const auto found = std::ranges::find_if(_obtainableWeapons, [&weapon](const ObtainableWeapon& obtainable) {
        return obtainable.WeaponData && obtainable.WeaponData->ID() == weapon->WeaponId();
    });
    if (found == _obtainableWeapons.end()) return nullptr;
    engine::GameObject* object =
        GetGameObject()->GetWorld().Instantiate(found->Template, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    auto* dropped = object ? object->GetComponent<DroppedWeapon>() : nullptr;
    if (!dropped) {
        engine::LogError("PickupDropManager: the template \"" + found->Template + "\" holds no dropped weapon");
        // The object already exists in the world, so a prefab without the component must be
        // destroyed here or it would stay there unlisted.
        if (object) engine::Destroy(object);
        return nullptr;
    }
    // The definition is set before Init runs, and the object is listed only after both, so the
    // list holds only initialised drops.
    dropped->_weaponData = found->WeaponData;
    dropped->Init(weapon);
    _currentlyDroppedWeapons.emplace_back(dropped);
    return dropped;
}

void PickupDropManager::DropWeaponFromTargetPlayer(int32_t playerId, bool overrideWeapon, SlotTypes slotType) {
    GameNetworkManager& network = GameNetworkManager::Instance();
    const auto transform = network.AllTransformList.find(playerId);
    if (transform == network.AllTransformList.end() || !transform->second) return;
    PlayerStats* record = PlayerStatManager::Instance()->TryFind(playerId);
    if (!record) return;
    const WeaponPtr weapon = record->Inventory().GetFirstWeaponToBeDropped(overrideWeapon, slotType);
    const glm::vec3 position = transform->second->Position();
    // The drop is recorded for the player whatever its ammo, while the world object below appears
    // only for a weapon whose owned ammo is not 0.
    record->AddDroppedWeapon(weapon, position);
    if (weapon && weapon->AmmoData() && weapon->AmmoData()->CurrentlyOwnedAmmo() != 0) DropWeapon(weapon, position);
}

void PickupDropManager::OnPlayerKilled(EventPlayerKilled& message) {
    const int32_t victim = message.PlayerKillData().VictimID();
    DropWeaponFromTargetPlayer(victim, false, SlotTypes::Primary);
    // The local player's death closes the pickup panel with -1, the value used here when no
    // particular weapon is meant.
    if (victim == GameNetworkManager::Instance().LocalPlayerID()) HidePanel(-1);
}

// Places objects from the drops held in the player records. Weapons and positions are parallel
// lists matched by index, and the shorter one ends the loop.
void PickupDropManager::OnNewPlayerDataUpdate(EventNewPlayerDataUpdate&) {
    for (const auto& record : PlayerStatManager::Instance()->Records()) {
        const auto& weapons = record->DroppedWeapons();
        const auto& positions = record->DroppedWeaponsPositions();
        for (size_t i = 0; i < weapons.size() && i < positions.size(); ++i) DropWeapon(weapons[i], positions[i]);
    }
}

// ---- handing over and removing

DroppedWeapon* PickupDropManager::GetDroppedWeapon(int64_t weaponUniqueId) const {
    for (const auto& dropped : _currentlyDroppedWeapons) {
        // A drop without a record has id 0, so searching for 0 would return such a drop.
        if (dropped && UniqueIdOf(dropped.Get()) == weaponUniqueId) return dropped.Get();
    }
    return nullptr;
}

void PickupDropManager::PickupItem(int64_t weaponUniqueId, int32_t pickerId) {
    DroppedWeapon* dropped = GetDroppedWeapon(weaponUniqueId);
    // The weapon may already be gone, for example when another player took it first; only a panel
    // still offering it is closed.
    if (!dropped) {
        HidePanel(weaponUniqueId);
        return;
    }
    // The player record, and for the local player the inventory, take the weapon from the dropped
    // object, so both must run before RemoveItem destroys it.
    PlayerStatManager::Instance()->PickUpWeapon(pickerId, *dropped);
    if (pickerId == GameNetworkManager::Instance().LocalPlayerID())
        LocalInventoryManager::Instance()->Pickup(dropped->PlayerWeaponData);
    RemoveItem(dropped);
}

// Removes the object and its list entry but leaves the player records alone; the overload taking
// an id also clears the record.
void PickupDropManager::RemoveItem(DroppedWeapon* droppedWeapon) {
    if (!droppedWeapon) return;
    HidePanel(UniqueIdOf(droppedWeapon));
    // The entry is erased before the object is destroyed, so the list does not keep a reference to
    // a dying object.
    std::erase_if(_currentlyDroppedWeapons,
                  [droppedWeapon](const engine::Ref<DroppedWeapon>& listed) { return listed.Get() == droppedWeapon; });
    engine::Destroy(droppedWeapon->GetGameObject());
}

void PickupDropManager::RemoveItem(int64_t weaponUniqueId) {
    // The panel is hidden before the lookup, so it closes even when no such weapon is listed.
    HidePanel(weaponUniqueId);
    DroppedWeapon* dropped = GetDroppedWeapon(weaponUniqueId);
    if (!dropped) return;
    PlayerStatManager::Instance()->RemoveDroppedWeapon(weaponUniqueId);
    RemoveItem(dropped);
}

void PickupDropManager::RemoveBomb() {
    for (const auto& dropped : _currentlyDroppedWeapons) {
        if (dropped && dropped->PlayerWeaponData && dropped->PlayerWeaponData->WeaponId() == kBombId) {
            RemoveItem(dropped.Get());
            // RemoveItem erases from the list being walked, which invalidates the loop, so it must
            // end here. One call removes at most one bomb.
            return;
        }
    }
}

void PickupDropManager::RemoveAllItems() {
    for (const auto& dropped : _currentlyDroppedWeapons) {
        // Destroys the objects directly, because RemoveItem would change the list during the walk;
        // the list is cleared afterwards in one step.
        if (dropped) engine::Destroy(dropped->GetGameObject());
    }
    _currentlyDroppedWeapons.clear();
    HidePanel(-1);
}

bool PickupDropManager::IsWeaponExists(int32_t ownerId) const {
    return std::ranges::any_of(_currentlyDroppedWeapons, [ownerId](const engine::Ref<DroppedWeapon>& dropped) {
        const auto& record = dropped ? dropped->PlayerWeaponData : nullptr;
        // Matches the owner named in the weapon's own profile, so a weapon without a profile
        // counts for nobody.
        return record && record->OwnerProfile() && record->OwnerProfile()->PlayerId == ownerId;
    });
}

float PickupDropManager::PickupReach(const DroppedWeapon& droppedWeapon) const {
    const auto* trigger = droppedWeapon.GetGameObject()->GetComponent<physics::SphereCollider>();
    // A trigger radius of 1.5 gives a reach of 3.5; without a sphere trigger the tolerance of 2
    // remains.
    return (trigger ? trigger->Radius() : 0.0f) + kPickupTolerance;
}

void PickupDropManager::OnGameStateChange(EventGameStateChange& message) {
    if (message.GameStateNew() == GameStates::RoundEnd) RemoveBomb();
}

// ---- decay: the master removes what has lain long enough; the bomb lies on

engine::Routine PickupDropManager::CheckWeaponRemoveStatus() {
    co_await engine::WaitForSeconds(1.0f);
    co_await engine::WaitForSeconds(1.0f);
    while (true) {
        co_await engine::WaitForSeconds(1.0f);
        GameNetworkManager& network = GameNetworkManager::Instance();
        // Read anew on every pass, since the master can change during a match.
        const bool master = network.IsMaster();
        // Sent after the pass: a call applied at once would change the list under it.
        m_expired.clear();
        for (const auto& dropped : _currentlyDroppedWeapons) {
            if (!dropped || !dropped->WeaponData() || dropped->WeaponData()->SlotType() == SlotTypes::Special) continue;
            // Every client counts the age, not just the master, so a client that takes over
            // continues from the time already passed. With the default limit of 5, a weapon
            // expires on its fifth pass.
            dropped->CurrentDecayTime += 1.0f;
            if (master && dropped->CurrentDecayTime >= _droppedWeaponDestroyTime) m_expired.push_back(UniqueIdOf(dropped.Get()));
        }
        for (int64_t id : m_expired) network.RemoveDroppedWeapon(id);
    }
}
