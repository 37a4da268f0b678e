#pragma once
// The damage rules of a game mode (a data asset; the running mode works on its own copy).
//
// On the shooter's client the copy turns the resolved hits of a local shot into damage requests
// for the players hit; on every client it computes the damage of a received request with one
// fixed rule, so all clients agree on every player's health. Bot-match and training rules derive
// from it and replace some of the virtual operations, which are declared in their contract order.
//
// Requests come from peers: a unique id that is not registered, or a weapon the catalog does not
// know, is a logged error and no damage, and damage is never below 0.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/JsonHelper.h"

class EventRaycastHit;
class PlayerBodyProfile;
class ShootData;

namespace PlayerService::Data {
class PlayerWeaponData;
}

class DamageManager {
public:
    static constexpr const char* kTypeName = "DamageManager";

    // Weapon ids with a rule of their own; their bodyPart argument is a distance (bomb, grenade)
    // or the damage itself (fall).
    static constexpr uint8_t kBombWeaponId = 21;
    static constexpr uint8_t kFallDamageWeaponId = 25;
    static constexpr uint8_t kGrenadeWeaponId = 255;
    // No weapon: the bodyPart argument is the damage.
    static constexpr int64_t kNoWeaponUniqueId = -1;
    // Every shotgun hit is one of this many pellets.
    static constexpr float kShotgunPellets = 7.0f;

    DamageManager() = default;
    // A copy is not registered, whatever the original is.
    DamageManager(const DamageManager& other);
    DamageManager& operator=(const DamageManager& other);
    // Unregisters, so the bus never calls a destroyed copy.
    virtual ~DamageManager();

    // 1. Registers this object's (most derived) OnRaycastHit for EventRaycastHit; once.
    virtual void Init();
    // 2. Removes that registration.
    virtual void Destroy();
    // 3. For the local client's own shots: every PlayerBody hit goes to HandleDamagePlayer.
    virtual void OnRaycastHit(EventRaycastHit& eventData);
    // 4. No friendly fire outside free-for-all; the body part asks for the damage, and a local
    //    shooter's hit is announced with EventEnemyHit (even when the victim takes none).
    virtual void HandleDamagePlayer(PlayerBodyProfile& profile, const ShootData& shootData);
    // 5. Damage of the registered weapon with that unique id (-1: none; the damage is bodyPart).
    virtual std::optional<int32_t> GetDamage(int64_t weaponUniqueId, int32_t bodyPart);
    // 6. Form 5; the shooter is for subclasses.
    virtual std::optional<int32_t> GetDamage(int32_t shooterId, int64_t weaponUniqueId, int32_t bodyPart);
    // 7. Damage of the weapon instance (none: the damage is bodyPart).
    virtual std::optional<int32_t> GetDamage(const std::shared_ptr<PlayerService::Data::PlayerWeaponData>& weapon,
                                             int32_t bodyPart);
    // 8. Form 7; the shooter is for subclasses. Every client's network layer calls this form for
    //    a received damage request.
    virtual std::optional<int32_t> GetDamage(int32_t shooterId,
                                             const std::shared_ptr<PlayerService::Data::PlayerWeaponData>& weapon,
                                             int32_t bodyPart);

    bool IsRegistered() const { return m_registered; }

    // Spawn protection of the mode, in seconds.
    int32_t IlvulTime = 0;

    static auto JsonFields() { return JsonHelper::Fields(JsonHelper::Field("IlvulTime", &DamageManager::IlvulTime)); }

protected:
    // The rule of forms 5 and 7 for an existing instance.
    std::optional<int32_t> DamageOf(const PlayerService::Data::PlayerWeaponData& weapon, int32_t bodyPart);
    // Logs a refused request, once until the text changes.
    void ReportRefused(const std::string& message);

private:
    bool m_registered = false;
    std::string m_lastRefusal;
};
