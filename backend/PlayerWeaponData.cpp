/*
 * Creates weapon instances from inventory text, from other instances or from network records, and
 * keeps a registry of them by unique id. The factories follow one order: set the fields, look up
 * the catalog entries, build the ammo from the level data, then register; Deserialize registers
 * before it adds the ammo. An instance enters the registry only with an owner and a non-zero
 * instance id. Local factories overwrite an entry under the same id, while a received record may
 * not displace another owner's or another weapon's entry. Serialize and Deserialize turn an
 * instance into a fixed-size record and back.
 */
#include "backend/PlayerWeaponData.h"

#include <stdexcept>
#include <utility>

#include "backend/BackendDataManager.h"
#include "backend/BackendGameManager.h"
#include "backend/CatalogSkinData.h"
#include "backend/DecimalText.h"
#include "backend/Keys.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerInventoryHelper.h"
#include "combat/AmmoData.h"
#include "combat/WeaponData.h"
#include "platform/engine/Log.h"
#include "platform/engine/WorldLocal.h"

namespace PlayerService::Data {

using Helper::PlayerInventoryHelper;

namespace {

// Serialize looks for this weapon among the local player's own when it is given no instance.
constexpr uint8_t kFallbackWeaponId = 9;

// Shared by both FromInventory overloads, whose tables differ only in type. A null table or a
// missing key leaves level 1 and skin 0.
template <class Table>
std::shared_ptr<PlayerWeaponData> OwnedInstance(const std::string& weaponIdText, int16_t wielderId,
                                                std::shared_ptr<OwnerProfile> owner, const Table* customData) {
    using ItemKeys = Keys::PlayerItemCustomData;
    const uint8_t weaponId = DecimalText::ToByte(weaponIdText, "The weapon id");
    uint8_t level = 1;
    uint8_t skinId = 0;
    if (customData) {
        if (customData->contains(ItemKeys::Level)) {
            level = DecimalText::ToByte(PlayerInventoryHelper::GetValue(*customData, ItemKeys::Level), ItemKeys::Level);
        }
        if (customData->contains(ItemKeys::Skin)) {
            skinId = DecimalText::ToByte(PlayerInventoryHelper::GetValue(*customData, ItemKeys::Skin), ItemKeys::Skin);
        }
    }
    // Instance id 0: an owned instance is never registered.
    return PlayerWeaponData::Create(weaponId, 0, wielderId, level, skinId, std::move(owner));
}

// Counts in unsigned arithmetic so the step wraps around: 32767 is followed by -32768, and -1 by
// 0.
int16_t NextInstanceId(int16_t instanceId) {
    return static_cast<int16_t>(static_cast<uint16_t>(instanceId) + 1u);
}

}  // namespace

std::shared_ptr<PlayerWeaponData> PlayerWeaponData::FromInventory(const std::string& weaponIdText, int16_t wielderId,
                                                                  std::shared_ptr<Data::OwnerProfile> owner,
                                                                  const CustomDataTable* customData) {
    return OwnedInstance(weaponIdText, wielderId, std::move(owner), customData);
}

std::shared_ptr<PlayerWeaponData> PlayerWeaponData::FromInventory(const std::string& weaponIdText, int16_t wielderId,
                                                                  std::shared_ptr<Data::OwnerProfile> owner,
                                                                  const CustomDataTexts* customData) {
    return OwnedInstance(weaponIdText, wielderId, std::move(owner), customData);
}

// Copies the identity and shares the catalog, level and owner data, but leaves out the ammo and
// the registry id. Each caller therefore has to call InitializeAmmoData and Register once it has
// settled the copy's final ids.
std::shared_ptr<PlayerWeaponData> PlayerWeaponData::CopyOf(const PlayerWeaponData& source) {
    std::shared_ptr<PlayerWeaponData> copy(new PlayerWeaponData());
    copy->m_instanceId = source.m_instanceId;
    copy->m_weaponId = source.m_weaponId;
    copy->m_wielderId = source.m_wielderId;
    copy->m_skinId = source.m_skinId;
    copy->m_catalogWeapon = source.m_catalogWeapon;
    copy->m_levelData = source.m_levelData;
    copy->m_catalogSkin = source.m_catalogSkin;
    copy->m_ownerProfile = source.m_ownerProfile;
    // Goes through SetLevel so that the level's text is set along with the number.
    copy->SetLevel(source.m_level);
    return copy;
}

std::shared_ptr<PlayerWeaponData> PlayerWeaponData::Copy(const std::shared_ptr<PlayerWeaponData>& source) {
    if (!source) throw std::invalid_argument("There is no weapon instance to copy");
    // The source's own counter is advanced before copying, so repeated copies of one source get
    // different ids: from 0, the first copy gets 1 and the second gets 2. This changes the source
    // object as well.
    source->m_instanceId = NextInstanceId(source->m_instanceId);
    std::shared_ptr<PlayerWeaponData> copy = CopyOf(*source);
    // For a one-instance weapon the copy's id is fixed at 1, however far the source has counted.
    if (copy->HasOneInstanceRule()) copy->m_instanceId = 1;
    copy->InitializeAmmoData();
    copy->Register(false);
    return copy;
}

// Unlike Copy, this leaves the source and its instance id unchanged; the copy takes over that id
// unless the one-instance rule makes it 1.
std::shared_ptr<PlayerWeaponData> PlayerWeaponData::CopyWithSkinAndLevel(const std::shared_ptr<PlayerWeaponData>& source,
                                                                         uint8_t skinId, uint8_t level) {
    if (!source) throw std::invalid_argument("There is no weapon instance to copy");
    std::shared_ptr<PlayerWeaponData> copy = CopyOf(*source);
    copy->m_skinId = skinId;
    copy->SetLevel(level);
    // The level data was copied from the source, so it has to be looked up again for the new level
    // before the ammo is sized from it.
    copy->LookUpLevel();
    // The skin's entry follows the new skin id, so the copy never shows its source's skin.
    copy->m_catalogSkin = CatalogSkinData::GetCatalogSkinData(copy->m_weaponId, skinId);
    if (copy->HasOneInstanceRule()) copy->m_instanceId = 1;
    copy->InitializeAmmoData();
    copy->Register(false);
    return copy;
}

std::shared_ptr<PlayerWeaponData> PlayerWeaponData::CopyWithInstanceId(const std::shared_ptr<PlayerWeaponData>& source,
                                                                       int16_t instanceId) {
    if (!source) throw std::invalid_argument("There is no weapon instance to copy");
    std::shared_ptr<PlayerWeaponData> copy = CopyOf(*source);
    // The requested id gives way to 1 for a one-instance weapon, so callers should read the id
    // from the result.
    copy->m_instanceId = copy->HasOneInstanceRule() ? int16_t{1} : instanceId;
    copy->InitializeAmmoData();
    copy->Register(false);
    return copy;
}

// Stops short of ammo and registration, so that Create can register freely while Deserialize can
// refuse a conflict. It throws if the catalog weapon has no level data.
std::shared_ptr<PlayerWeaponData> PlayerWeaponData::Build(uint8_t weaponId, int16_t instanceId, int16_t wielderId,
                                                          uint8_t level, uint8_t skinId,
                                                          std::shared_ptr<Data::OwnerProfile> owner) {
    std::shared_ptr<PlayerWeaponData> instance(new PlayerWeaponData());
    instance->m_weaponId = weaponId;
    instance->m_instanceId = instanceId;
    instance->m_wielderId = wielderId;
    instance->m_skinId = skinId;
    instance->m_ownerProfile = std::move(owner);
    instance->SetLevel(level);
    instance->LookUp();
    // Id 0 is left alone because it marks an instance that must stay out of the registry. Any
    // other id of a one-instance weapon becomes 1, so 7 turns into 1.
    if (instance->m_instanceId != 0 && instance->HasOneInstanceRule()) instance->m_instanceId = 1;
    return instance;
}

std::shared_ptr<PlayerWeaponData> PlayerWeaponData::Create(uint8_t weaponId, int16_t instanceId, int16_t wielderId,
                                                           uint8_t level, uint8_t skinId,
                                                           std::shared_ptr<Data::OwnerProfile> owner) {
    std::shared_ptr<PlayerWeaponData> instance = Build(weaponId, instanceId, wielderId, level, skinId, std::move(owner));
    instance->InitializeAmmoData();
    instance->Register(false);
    return instance;
}

// Keeps the number and its text in step; writing m_level directly would leave m_levelView
// outdated.
void PlayerWeaponData::SetLevel(uint8_t level) {
    m_level = level;
    m_levelView = std::to_string(level);
}

void PlayerWeaponData::LookUp() {
    m_catalogWeapon = CatalogWeaponData::GetCatalogWeaponData(m_weaponId);
    m_catalogSkin = CatalogSkinData::GetCatalogSkinData(m_weaponId, m_skinId);
    // Comes after the catalog weapon is set, because LookUpLevel dereferences it.
    LookUpLevel();
}

void PlayerWeaponData::LookUpLevel() {
    m_levelData = PlayerInventoryHelper::GetLevel(*m_catalogWeapon, m_level);
    // Throwing here spares InitializeAmmoData a null check, as it reads m_levelData directly.
    if (!m_levelData) throw std::out_of_range("Catalog weapon " + std::to_string(m_weaponId) + " has no levels");
}

bool PlayerWeaponData::HasOneInstanceRule() const {
    // Missing catalog or weapon data counts as no rule, so the instance keeps the id it was given.
    return m_catalogWeapon && m_catalogWeapon->WeaponData && m_catalogWeapon->WeaponData->OneInstanceRule();
}

// Makes a new ammo object from the clip size and maximum of the current level, so a copy never
// shares ammo with its source. Needs m_levelData, and therefore has to follow any level lookup.
void PlayerWeaponData::InitializeAmmoData() {
    const bool unlimited = m_catalogWeapon && m_catalogWeapon->WeaponData && m_catalogWeapon->WeaponData->Unlimited();
    m_ammoData = std::make_shared<::AmmoData>(m_levelData->AmmoPerClip, m_levelData->MaxAmmo, unlimited);
}

// The map holds shared pointers, so an entry keeps its weapon alive even when nobody else does.
struct PlayerWeaponData::State {
    std::map<int64_t, std::shared_ptr<PlayerWeaponData>> _instantiatedPlayerWeaponDataList;
};

std::map<int64_t, std::shared_ptr<PlayerWeaponData>>& PlayerWeaponData::_instantiatedPlayerWeaponDataList() {
    return engine::WorldLocal<State>::Get()._instantiatedPlayerWeaponDataList;
}

// Reports Added for a free id, Replaced for the same owner, weapon and instance, and Conflict when
// the id belongs to something else. With refuseConflict a conflict leaves the registry as it was;
// without it the old entry is overwritten, though Conflict is still returned.
PlayerWeaponData::Registration PlayerWeaponData::Register(bool refuseConflict) {
    if (!m_ownerProfile || m_instanceId == 0) return Registration::None;
    const int64_t uniqueId = PlayerInventoryHelper::CalculateUniqueId(*this);
    Registration registration = Registration::Added;
    const auto present = _instantiatedPlayerWeaponDataList().find(uniqueId);
    if (present != _instantiatedPlayerWeaponDataList().end()) {
        const PlayerWeaponData& old = *present->second;
        // Owners are compared by player id, not by pointer, because Deserialize makes a new
        // profile object for each record.
        const bool sameOwner = old.m_ownerProfile && old.m_ownerProfile->PlayerId == m_ownerProfile->PlayerId;
        const bool sameWeapon = old.m_weaponId == m_weaponId && old.m_instanceId == m_instanceId;
        registration = sameOwner && sameWeapon ? Registration::Replaced : Registration::Conflict;
        if (registration == Registration::Conflict && refuseConflict) return registration;
    }
    // Stored only once registration goes ahead, so a refused instance does not take on the id of
    // the entry it clashed with.
    m_uniqueId = uniqueId;
    // The registry keeps the object alive until it is emptied.
    _instantiatedPlayerWeaponDataList().insert_or_assign(uniqueId, shared_from_this());
    return registration;
}

void PlayerWeaponData::DeleteData() {
    // Uses the id saved at registration instead of calculating it again, since Copy may have
    // advanced this instance's id in the meantime.
    _instantiatedPlayerWeaponDataList().erase(m_uniqueId);
}

bool PlayerWeaponData::IsExist(int64_t uniqueId) {
    return _instantiatedPlayerWeaponDataList().contains(uniqueId);
}

std::shared_ptr<PlayerWeaponData> PlayerWeaponData::Find(int64_t uniqueId) {
    const auto it = _instantiatedPlayerWeaponDataList().find(uniqueId);
    // Gives null for an unknown id; the caller otherwise shares ownership with the registry.
    return it == _instantiatedPlayerWeaponDataList().end() ? nullptr : it->second;
}

void PlayerWeaponData::DeleteAllData() {
    _instantiatedPlayerWeaponDataList().clear();
}

std::optional<std::array<uint8_t, WeaponWireRecord::kSize>> PlayerWeaponData::Serialize(
    const std::shared_ptr<PlayerWeaponData>& instance) {
    // A null instance is replaced by a copy of the local player's fallback weapon. If there is no
    // local player or no such weapon, the result is empty and callers must send nothing.
    std::shared_ptr<PlayerWeaponData> weapon = instance;
    if (!weapon) {
        engine::LogError("Player weapon data is null");
        BackendDataManager* manager = BackendDataManager::Instance();
        const std::shared_ptr<PlayerBackendData> local = manager ? manager->LocalPlayerData() : nullptr;
        std::shared_ptr<PlayerWeaponData> fallback;
        if (local) {
            const auto owned = local->Weapons().find(kFallbackWeaponId);
            if (owned != local->Weapons().end()) fallback = owned->second;
        }
        if (!fallback) {
            engine::LogError("The local player has no weapon " + std::to_string(kFallbackWeaponId) +
                             " to send in its place; nothing is sent");
            return std::nullopt;
        }
        // Sends a copy, not the owned weapon itself. Copy also advances the owned weapon's
        // instance id, so a further fallback gets a new one.
        weapon = Copy(fallback);
    }
    if (!weapon->m_ownerProfile) {
        // The room player id is the network layer's; it stays unknown (-1) here.
        weapon->m_ownerProfile =
            std::make_shared<Data::OwnerProfile>("Player", BackendDataManager::LocalPlayerBackendID(), int16_t{-1});
        engine::LogError("Owner profile is null.");
    }
    WeaponWireRecord record;
    record.WeaponId = weapon->m_weaponId;
    record.Level = weapon->m_level;
    record.SkinId = weapon->m_skinId;
    // One byte each on the wire: the low 8 bits travel.
    record.AmmoInClip = weapon->m_ammoData ? static_cast<uint8_t>(weapon->m_ammoData->CurrentAmmoInClip() & 0xFF) : 0;
    record.OwnedAmmo = weapon->m_ammoData ? static_cast<uint8_t>(weapon->m_ammoData->CurrentlyOwnedAmmo() & 0xFF) : 0;
    record.OwnerId = weapon->m_ownerProfile->PlayerId;
    record.InstanceId = weapon->m_instanceId;
    record.WielderId = weapon->m_wielderId;
    return record.Encode();
}

// Rebuilds a weapon from a record, returning null when the size is wrong, the catalog is not
// there, the weapon is not in it or a lookup throws. A registry conflict is milder: the weapon is
// still returned and usable, but Find will not give it back, so callers that care should check the
// registration result.
std::shared_ptr<PlayerWeaponData> PlayerWeaponData::Deserialize(std::span<const uint8_t> bytes,
                                                                Registration* registration) {
    // Set first, so the early returns below report None instead of leaving the caller's old value.
    if (registration) *registration = Registration::None;
    if (bytes.size() != WeaponWireRecord::kSize) {
        engine::LogError("A weapon record has " + std::to_string(bytes.size()) + " bytes instead of " +
                         std::to_string(WeaponWireRecord::kSize) + "; it is dropped");
        return nullptr;
    }
    // The result is dereferenced without a test, relying on the size check just above.
    const WeaponWireRecord record = *WeaponWireRecord::Decode(bytes);
    const std::string what = "A weapon record of weapon " + std::to_string(record.WeaponId);

    // Check against the catalog first: the constructors treat these as caller errors.
    BackendDataManager* manager = BackendDataManager::Instance();
    if (!manager) {
        engine::LogError(what + " arrived before the catalog; it is dropped");
        return nullptr;
    }
    const auto catalogWeapon = manager->WeaponCatalogItems().find(record.WeaponId);
    // An entry without levels is turned away here too, because its level lookup would throw.
    if (catalogWeapon == manager->WeaponCatalogItems().end() || !catalogWeapon->second ||
        catalogWeapon->second->Levels.empty()) {
        engine::LogError(what + " names a weapon the catalog does not have; it is dropped");
        return nullptr;
    }
    // A skin this catalog does not list (a peer on a newer catalog) is no reason to lose the
    // weapon: the lookup shows the weapon's skin 0 instead.

    std::string ownerName = "Player";
    BackendGameManager* game = BackendGameManager::Instance();
    // The record carries just the owner's id, so the name comes from the player data known here
    // and stays "Player" if there is none.
    if (game && game->IsPlayerBackendDataExist(record.OwnerId)) {
        if (const std::shared_ptr<PlayerBackendData> data = game->FindPlayerBackendData(record.OwnerId)) {
            ownerName = data->DisplayName();
        }
    }
    auto owner = std::make_shared<Data::OwnerProfile>(ownerName, "", record.OwnerId);

    std::shared_ptr<PlayerWeaponData> instance;
    // Building can still throw despite the checks above; catching it costs one record and does not
    // let received data break the caller.
    try {
        instance = Build(record.WeaponId, record.InstanceId, record.WielderId, record.Level, record.SkinId, std::move(owner));
    } catch (const std::exception& e) {
        engine::LogError(what + " cannot be read: " + e.what() + "; it is dropped");
        return nullptr;
    }
    // Passing true keeps a received record from pushing out an entry of another owner or weapon. A
    // repeated record for the same one replaces the earlier object, and code holding that object
    // keeps the old one.
    const Registration registered = instance->Register(true);
    if (registration) *registration = registered;
    if (registered == Registration::Conflict) {
        engine::LogWarning(what + " would replace the registered instance of another owner or weapon under id " +
                           std::to_string(PlayerInventoryHelper::CalculateUniqueId(*instance)) + "; it is not registered");
    }
    // Build made no ammo, so it is created from the catalog limits first and then given the
    // received counts. The registry holds this same object, so a registered weapon gets them too.
    instance->InitializeAmmoData();
    instance->m_ammoData->ChangeAmmoSettings(record.AmmoInClip, record.OwnedAmmo);
    return instance;
}

}  // namespace PlayerService::Data
