/*
 * Turns the local shooter's raycast hits into damage requests, and computes how much a request
 * deals. The first path runs from OnRaycastHit through HandleDamagePlayer to the body part's
 * Damage call, and is fed by the event bus between Init and Destroy. The second enters at a
 * GetDamage overload and, for an existing weapon, ends in DamageOf, where the weapon id picks the
 * rule. An empty result means a refused request, whereas 0 is a valid amount.
 */
#include "combat/DamageManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "backend/CatalogWeaponData.h"
#include "backend/PlayerWeaponData.h"
#include "combat/ObjectProfile.h"
#include "combat/PlayerBodyProfile.h"
#include "combat/WeaponData.h"
#include "core/EventManager.h"
#include "core/Utility.h"
#include "core/events/EventEnemyHit.h"
#include "core/events/EventRaycastHit.h"
#include "platform/engine/Log.h"

#include "match/GameModeSettings.h"
#include "match/PlayerStats.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"

using PlayerService::Data::CatalogWeaponData;
using PlayerService::Data::PlayerWeaponData;

namespace {

// Rounded half to even in single precision, never below 0; a result that is not a number deals none.
int32_t ToDamage(float value) {
    if (!std::isfinite(value) || value <= 0.0f) return 0;
    constexpr float kMaxDamage = 1.0e6f;
    // The cap keeps the cast inside the range of int32_t. In the default rounding mode 2.5 becomes
    // 2 and 3.5 becomes 4.
    return static_cast<int32_t>(std::nearbyint(std::min(value, kMaxDamage)));
}

// Falloff with distance, clamped at both ends so a distance outside the range never heals.
float Falloff(int32_t distance, float range, float nearDamage, float farDamage) {
    const float clamped = std::clamp(static_cast<float>(distance), 0.0f, range);
    return Utility::Remap(clamped, 0.0f, range, nearDamage, farDamage);
}

}  // namespace

DamageManager::DamageManager(const DamageManager& other) : IlvulTime(other.IlvulTime) {}

// The registration flag is left alone, because the bus holds this object's address and assigning
// new values does not change that.
DamageManager& DamageManager::operator=(const DamageManager& other) {
    IlvulTime = other.IlvulTime;
    return *this;
}

DamageManager::~DamageManager() {
    // Destroy is virtual, and a call from here would not reach an override, so the handler is
    // removed directly. After an earlier Destroy the flag is false and nothing happens.
    if (m_registered) EventManager::UnregisterHandler<EventRaycastHit>(this, &DamageManager::OnRaycastHit);
}

void DamageManager::Init() {
    if (m_registered) return;
    // Through the member pointer of the virtual operation, so the most derived one is called.
    EventManager::RegisterHandler<EventRaycastHit, &DamageManager::OnRaycastHit>(this);
    m_registered = true;
}

void DamageManager::Destroy() {
    if (!m_registered) return;
    EventManager::UnregisterHandler<EventRaycastHit>(this, &DamageManager::OnRaycastHit);
    m_registered = false;
}

void DamageManager::OnRaycastHit(EventRaycastHit& eventData) {
    const HitData& hitData = eventData.HitData();
    // Only the shooter's client asks for damage.
    if (!hitData.ShootData().IsLocal()) return;
    for (ObjectProfile* profile : hitData.ObjectProfileList()) {
        // One shot can list several body parts, and each is handled separately.
        if (profile == nullptr || profile->ObjectCategory != ObjectCategories::PlayerBody) continue;
        HandleDamagePlayer(profile->Player, hitData.ShootData());
    }
}

void DamageManager::HandleDamagePlayer(PlayerBodyProfile& profile, const ShootData& shootData) {
    PlayerNetwork* victim = profile.PlayerNetwork();
    const PlayerStats* victimStats = victim != nullptr ? victim->Stats() : nullptr;
    const bool freeForAll = Settings<GameModeSettings>::IsLoaded() &&
                            GameModeSettings::Instance().SelectedGameModeType() == GameModeTypes::FFA;
    // Until the mode settings are loaded the team rule applies. A victim without stats has no team
    // to compare, so the request goes ahead.
    if (!freeForAll && victimStats != nullptr && victimStats->PlayerTeamValue() == shootData.ShooterTeam()) return;
    profile.Damage(shootData);
    if (shootData.ShooterID() == GameNetworkManager::Instance().LocalPlayerID()) {
        EventManager::Send(EventEnemyHit::Create(EnemyHitData(shootData.ShooterID(), profile.PlayerId)));
    }
}

std::optional<int32_t> DamageManager::GetDamage(int64_t weaponUniqueId, int32_t bodyPart) {
    // With no weapon, a bodyPart of 35 deals 35 and one of -5 deals 0.
    if (weaponUniqueId == kNoWeaponUniqueId) return ToDamage(static_cast<float>(bodyPart));
    const std::shared_ptr<PlayerWeaponData> weapon = PlayerWeaponData::Find(weaponUniqueId);
    if (!weapon) {
        ReportRefused("DamageManager: no weapon is registered under unique id " + std::to_string(weaponUniqueId) +
                      "; no damage");
        return std::nullopt;
    }
    return DamageOf(*weapon, bodyPart);
}

std::optional<int32_t> DamageManager::GetDamage(int32_t /*shooterId*/, int64_t weaponUniqueId, int32_t bodyPart) {
    // Goes through the virtual form, so a subclass that replaces only that one changes this one
    // too.
    return GetDamage(weaponUniqueId, bodyPart);
}

std::optional<int32_t> DamageManager::GetDamage(const std::shared_ptr<PlayerWeaponData>& weapon, int32_t bodyPart) {
    if (!weapon) return ToDamage(static_cast<float>(bodyPart));
    return DamageOf(*weapon, bodyPart);
}

std::optional<int32_t> DamageManager::GetDamage(int32_t /*shooterId*/, const std::shared_ptr<PlayerWeaponData>& weapon,
                                                int32_t bodyPart) {
    return GetDamage(weapon, bodyPart);
}

std::optional<int32_t> DamageManager::DamageOf(const PlayerWeaponData& weapon, int32_t bodyPart) {
    const uint8_t weaponId = weapon.WeaponId();
    switch (weaponId) {
        case kBombWeaponId:
            return ToDamage(Falloff(bodyPart, 30.0f, 120.0f, 20.0f));
        case kFallDamageWeaponId:
            return ToDamage(static_cast<float>(bodyPart));
        case kGrenadeWeaponId:
            // A grenade 20 away is treated as 12 away, the end of its range.
            return ToDamage(Falloff(bodyPart, 12.0f, 110.0f, 10.0f));
        default:
            break;
    }
    const std::shared_ptr<CatalogWeaponData::LevelData>& level = weapon.LevelData();
    std::shared_ptr<CatalogWeaponData> catalog;
    // The lookup throws for an id outside the catalog; catching it here turns that into a logged
    // refusal.
    try {
        catalog = CatalogWeaponData::GetCatalogWeaponData(weaponId);
    } catch (const std::out_of_range&) {
        catalog = nullptr;
    }
    if (!level || !catalog || !catalog->WeaponData) {
        ReportRefused("DamageManager: weapon " + std::to_string(weaponId) + " is not a known weapon; no damage");
        return std::nullopt;
    }
    const float pellets = catalog->WeaponData->WeaponType() == WeaponTypes::Shotgun ? kShotgunPellets : 1.0f;
    // A byte that is no body part keeps the factor 1.
    const float multiplier = Utility::GetDamageMultiplier(static_cast<BodyParts>(bodyPart));
    // Rounding is done per pellet: at factor 1 a shotgun level with damage 100 gives 14 for each
    // hit, so seven pellets deal 98.
    return ToDamage(level->Damage * multiplier / pellets);
}

void DamageManager::ReportRefused(const std::string& message) {
    // Only the latest text is remembered, so the sequence A, A, B, A logs three times.
    if (message == m_lastRefusal) return;
    m_lastRefusal = message;
    engine::LogError(message);
}
