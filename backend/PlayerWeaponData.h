#pragma once
// One weapon instance: a weapon a player owns (from the backend inventory) or a copy of it
// handed out in a match (bought, picked up, dropped, the bomb). It ties weapon id, level and
// skin to their catalog entries, carries its own ammunition counters and its owner.
//
// Match instances carry a 64-bit unique id (owner's room player id + instance id x 10^5 +
// weapon id x 10^9) and are entered in a registry per world, through which remote messages find
// the instance they name. Only an instance with an owner and a non-zero instance id is
// registered; registering an id that is present replaces the stored instance.
//
// Instances are shared (records, the registry, the match code), so every form of construction
// returns a shared pointer.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "backend/CatalogWeaponData.h"
#include "backend/CustomDataTable.h"
#include "backend/WeaponWireRecord.h"

class AmmoData;

namespace PlayerService::Data {

class CatalogSkinData;
class OwnerProfile;

class PlayerWeaponData : public std::enable_shared_from_this<PlayerWeaponData> {
public:
    // What a registration did.
    enum class Registration {
        None,      // not registered: no owner, or instance id 0
        Added,     // the id was free
        Replaced,  // an instance of the same owner, weapon and instance id was replaced
        // The id holds an instance of another owner or weapon (ids that collide, or an owner whose
        // id changed after registration); a received record is not registered then.
        Conflict,
    };

    // Every form below looks the catalog entries up (or copies them), makes new full
    // ammunition counters and sets LevelView. A weapon id missing from the catalog, or a catalog
    // weapon without levels, throws std::out_of_range.

    // An owned instance from inventory custom data ("Level" or 1, "Skin" or 0); instance id 0,
    // not registered. Throws std::invalid_argument for a weapon id text that is not a decimal
    // byte, or a level or skin text that is not one.
    static std::shared_ptr<PlayerWeaponData> FromInventory(const std::string& weaponIdText, int16_t wielderId,
                                                           std::shared_ptr<Data::OwnerProfile> owner,
                                                           const CustomDataTable* customData);
    static std::shared_ptr<PlayerWeaponData> FromInventory(const std::string& weaponIdText, int16_t wielderId,
                                                           std::shared_ptr<Data::OwnerProfile> owner,
                                                           const CustomDataTexts* customData);
    // A copy with the source's next instance id (the source counts its copies); instance id 1
    // for a weapon with the one-instance rule. The owner is shared. Registered. The copy forms
    // throw std::invalid_argument without a source.
    static std::shared_ptr<PlayerWeaponData> Copy(const std::shared_ptr<PlayerWeaponData>& source);
    // A copy with another skin and level (the skin's and level's catalog entries are looked up).
    static std::shared_ptr<PlayerWeaponData> CopyWithSkinAndLevel(const std::shared_ptr<PlayerWeaponData>& source,
                                                                  uint8_t skinId, uint8_t level);
    // A copy with the given instance id (1 under the one-instance rule).
    static std::shared_ptr<PlayerWeaponData> CopyWithInstanceId(const std::shared_ptr<PlayerWeaponData>& source,
                                                                int16_t instanceId);
    // All fields given; a non-zero instance id becomes 1 under the one-instance rule.
    static std::shared_ptr<PlayerWeaponData> Create(uint8_t weaponId, int16_t instanceId, int16_t wielderId,
                                                    uint8_t level, uint8_t skinId, std::shared_ptr<Data::OwnerProfile> owner);

    int64_t UniqueId() const { return m_uniqueId; }  // 0 while not registered
    int16_t InstanceId() const { return m_instanceId; }
    uint8_t WeaponId() const { return m_weaponId; }
    int16_t WielderId() const { return m_wielderId; }
    void SetWielderId(int16_t value) { m_wielderId = value; }
    uint8_t Level() const { return m_level; }
    uint8_t SkinId() const { return m_skinId; }
    const std::shared_ptr<CatalogWeaponData>& CatalogWeapon() const { return m_catalogWeapon; }
    // The catalog entry's weapon definition; none without an entry or a definition.
    const ::WeaponData* Definition() const { return m_catalogWeapon ? m_catalogWeapon->WeaponData.get() : nullptr; }
    const std::shared_ptr<CatalogWeaponData::LevelData>& LevelData() const { return m_levelData; }
    // None when the catalog has no skins for the weapon.
    const std::shared_ptr<CatalogSkinData>& CatalogSkin() const { return m_catalogSkin; }
    const std::shared_ptr<::AmmoData>& AmmoData() const { return m_ammoData; }
    const std::shared_ptr<Data::OwnerProfile>& OwnerProfile() const { return m_ownerProfile; }
    void SetOwnerProfile(std::shared_ptr<Data::OwnerProfile> value) { m_ownerProfile = std::move(value); }
    const std::string& LevelView() const { return m_levelView; }

    bool CheckUniqueId(int64_t uniqueId) const { return m_uniqueId == uniqueId; }
    // New full counters from the level and the definition's unlimited flag.
    void InitializeAmmoData();
    void ChangeWielderId(int16_t wielderId) { m_wielderId = wielderId; }
    // Removes the instance's unique id from the registry.
    void DeleteData();

    static bool IsExist(int64_t uniqueId);
    // The registered instance; none when the id is not registered.
    static std::shared_ptr<PlayerWeaponData> Find(int64_t uniqueId);
    static void DeleteAllData();

    // The instance's 12 bytes. A missing instance is logged ("Player weapon data is null") and a
    // fresh copy of the local player's weapon 9 is sent instead (none, logged, when there is no
    // such weapon); an instance without owner is logged ("Owner profile is null.") and given the
    // local player as owner for good.
    static std::optional<std::array<uint8_t, WeaponWireRecord::kSize>> Serialize(
        const std::shared_ptr<PlayerWeaponData>& instance);
    // A new instance from a peer's 12 bytes, registered (unless its instance id is 0, or the id
    // is in conflict), with the received ammunition counts. A skin index the catalog does not
    // have keeps its SkinId and takes the weapon's skin 0 entry. Anything that cannot be an
    // instance (not 12 bytes, a weapon missing from the catalog) is a logged error and none; the
    // caller drops the message. registration, when given, tells what the registration did.
    static std::shared_ptr<PlayerWeaponData> Deserialize(std::span<const uint8_t> bytes,
                                                         Registration* registration = nullptr);

private:
    PlayerWeaponData() = default;

    // The all-fields form without registration and ammunition.
    static std::shared_ptr<PlayerWeaponData> Build(uint8_t weaponId, int16_t instanceId, int16_t wielderId, uint8_t level,
                                                   uint8_t skinId, std::shared_ptr<Data::OwnerProfile> owner);
    // Catalog weapon, level record and skin for WeaponId, Level and SkinId.
    void LookUp();
    void LookUpLevel();
    bool HasOneInstanceRule() const;
    void SetLevel(uint8_t level);
    // Enters the instance under its unique id (when it has an owner and a non-zero instance id).
    Registration Register(bool refuseConflict);
    static std::shared_ptr<PlayerWeaponData> CopyOf(const PlayerWeaponData& source);

    // The registered instances of this world, by unique id.
    static std::map<int64_t, std::shared_ptr<PlayerWeaponData>>& _instantiatedPlayerWeaponDataList();
    struct State;

    int64_t m_uniqueId = 0;
    int16_t m_instanceId = 0;
    uint8_t m_weaponId = 0;
    int16_t m_wielderId = 0;
    uint8_t m_level = 1;
    uint8_t m_skinId = 0;
    std::shared_ptr<CatalogWeaponData> m_catalogWeapon;
    std::shared_ptr<CatalogWeaponData::LevelData> m_levelData;
    std::shared_ptr<CatalogSkinData> m_catalogSkin;
    std::shared_ptr<::AmmoData> m_ammoData;
    std::shared_ptr<Data::OwnerProfile> m_ownerProfile;
    std::string m_levelView;
};

}  // namespace PlayerService::Data
