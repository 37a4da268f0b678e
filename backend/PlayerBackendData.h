#pragma once
// One player's backend record: identity and names, country, currencies, level and experience,
// lifetime totals, Elo, tutorial flag, raw user data, the owned weapon instances, skins and
// chests. One exists for the local player, one per other room member, one per bot.
//
// The record owns its list and tables; the weapon instances in them are shared with the
// registry and the match code, the skins are the catalog's own objects. Every instance in
// Weapons is also in PlayerWeaponDataList; the list may also hold an instance that a second
// AddWeaponToInventory for the same id replaced in Weapons.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/CountryCode.h"
#include "backend/IPlayerCurrencyData.h"
#include "backend/IPlayerInfo.h"
#include "backend/IPlayerInventoryData.h"
#include "platform/backend/UserDataRecord.h"
#include "platform/backend/VirtualCurrencyRechargeTime.h"

class ProfileData;

namespace PlayerService::Data {

class CatalogSkinData;
class ChestData;
class PlayerWeaponData;

class PlayerBackendData : public IPlayerInfo, public IPlayerInventoryData, public IPlayerCurrencyData {
public:
    // The display name cut applied by InitializePlayerInfo, in UTF-16 units.
    static constexpr size_t kDisplayNameLength = 10;

    explicit PlayerBackendData(std::string backendId);
    ~PlayerBackendData() override;

    // IPlayerInfo
    const std::string& ID() const override { return m_id; }
    const std::string& CreatedTime() const override { return m_createdTime; }
    const std::string& UserName() const override { return m_userName; }
    const std::string& DisplayName() const override { return m_displayName; }
    const std::string& AvatarUrl() const override { return m_avatarUrl; }
    uint8_t Level() const override { return m_level; }
    int32_t Experience() const override { return m_experience; }
    int32_t Elo() const override { return m_elo; }
    int32_t TotalRoundCount() const override { return m_totalRoundCount; }
    bool Had2400Elo() const override { return m_had2400Elo; }
    // Sets the fields in order; a display name longer than 10 UTF-16 units keeps its first 10
    // (a character that would be split in half is left out).
    void InitializePlayerInfo(std::string id, std::string createdTime, std::string userName, std::string displayName,
                              std::string avatarUrl, uint8_t level, int32_t experience, int32_t totalKillCount,
                              int32_t totalDeathCount, int32_t totalRoundCount, int32_t elo, bool had2400Elo) override;

    // IPlayerInventoryData
    const std::map<uint8_t, std::shared_ptr<PlayerWeaponData>>& Weapons() const override { return _weapons; }
    // Stores the instance under the decimal weapon id (replacing one stored there) and appends it
    // to PlayerWeaponDataList. Throws std::invalid_argument, changing nothing, for an id text that
    // is not a number from 0 to 255.
    void AddWeaponToInventory(const std::string& weaponIdText, std::shared_ptr<PlayerWeaponData> instance) override;

    // IPlayerCurrencyData
    int32_t HardCurrency() const override { return m_hardCurrency; }
    int32_t SoftCurrency() const override { return m_softCurrency; }
    // "HC", "SC" and "ST" are all required: a missing one throws std::out_of_range and changes
    // nothing.
    void InitializePlayerCurrencyData(const std::map<std::string, int32_t>& currencies) override;

    void SetID(std::string value) { m_id = std::move(value); }
    ::PlayerService::Data::CountryCode CountryCode() const { return m_countryCode; }
    void SetCountryCode(::PlayerService::Data::CountryCode value) { m_countryCode = value; }
    bool IsAI() const { return m_isAI; }
    void SetIsAI(bool value) { m_isAI = value; }
    void SetCreatedTime(std::string value) { m_createdTime = std::move(value); }
    void SetUserName(std::string value) { m_userName = std::move(value); }
    void SetDisplayName(std::string value) { m_displayName = std::move(value); }
    void SetAvatarUrl(std::string value) { m_avatarUrl = std::move(value); }
    const std::shared_ptr<ProfileData>& FakeProfileData() const { return m_fakeProfileData; }
    void SetHardCurrency(int32_t value) { m_hardCurrency = value; }
    void SetSoftCurrency(int32_t value) { m_softCurrency = value; }
    int32_t SpinTicket() const { return m_spinTicket; }
    void SetSpinTicket(int32_t value) { m_spinTicket = value; }
    void SetLevel(uint8_t value) { m_level = value; }
    void SetExperience(int32_t value) { m_experience = value; }
    int32_t TotalKillCount() const { return m_totalKillCount; }
    void SetTotalKillCount(int32_t value) { m_totalKillCount = value; }
    int32_t TotalDeathCount() const { return m_totalDeathCount; }
    void SetTotalDeathCount(int32_t value) { m_totalDeathCount = value; }
    void SetTotalRoundCount(int32_t value) { m_totalRoundCount = value; }
    void SetElo(int32_t value) { m_elo = value; }
    void SetHad2400Elo(bool value) { m_had2400Elo = value; }
    bool IsTutorialsFinished() const { return m_isTutorialsFinished; }
    void SetIsTutorialsFinished(bool value) { m_isTutorialsFinished = value; }
    const std::map<std::string, platform::backend::UserDataRecord>& PlayerCustomData() const { return m_playerCustomData; }
    std::map<std::string, platform::backend::UserDataRecord>& PlayerCustomData() { return m_playerCustomData; }
    void SetPlayerCustomData(std::map<std::string, platform::backend::UserDataRecord> value) { m_playerCustomData = std::move(value); }
    int32_t TotalValueToDateInUSD() const { return m_totalValueToDateInUSD; }
    void SetTotalValueToDateInUSD(int32_t value) { m_totalValueToDateInUSD = value; }
    const std::vector<std::shared_ptr<PlayerWeaponData>>& PlayerWeaponDataList() const { return m_playerWeaponDataList; }
    void SetPlayerWeaponDataList(std::vector<std::shared_ptr<PlayerWeaponData>> value) {
        m_playerWeaponDataList = std::move(value);
    }
    const std::map<std::string, platform::backend::VirtualCurrencyRechargeTime>& VirtualCurrencyRechargeTime() const {
        return m_virtualCurrencyRechargeTime;
    }
    const std::map<uint8_t, std::map<uint8_t, std::shared_ptr<CatalogSkinData>>>& WeaponSkins() const {
        return _weaponSkins;
    }
    const std::map<std::string, std::shared_ptr<ChestData>>& Chests() const { return _chests; }

    // Reads the flags the game keeps in user data, then keeps the table whole. Absent: nothing
    // changes. "IsTutorialsFinished" is true only for the integer 1; "CustomFlag" replaces the
    // country (a number outside the list is logged and ignored). A value that is not an integer
    // throws std::invalid_argument before anything changes.
    void InitializePlayerCustomData(const std::map<std::string, platform::backend::UserDataRecord>* customData);
    // Replaces the weapons of another room member with the given instances, each getting a new
    // owner (this record's name and id, the room player id). Two instances of one weapon id throw
    // std::invalid_argument before anything changes; the list becomes the given list.
    void EditWeaponInventoryDirectly(std::vector<std::shared_ptr<PlayerWeaponData>> instances, int16_t roomPlayerId);
    // Stores the skin under its weapon id and skin index, replacing one with the same index. No
    // skin: the error "Add skin to inventory is null." and nothing changes.
    void AddSkinToInventory(std::shared_ptr<CatalogSkinData> skin);
    // Empty the weapon table or the skin table; PlayerWeaponDataList keeps its instances.
    void ClearWeapons() { _weapons.clear(); }
    void ClearWeaponSkins() { _weaponSkins.clear(); }
    // Stores the chest under its item id, replacing an existing one.
    void AddChestToInventory(std::shared_ptr<ChestData> chest);
    // Marks the record as a bot's.
    void SetFakeProfileData(std::shared_ptr<ProfileData> profileData);
    void UpdateKill() { ++m_totalKillCount; }
    // Without the cut of InitializePlayerInfo.
    void UpdateDisplayName(std::string displayName) { m_displayName = std::move(displayName); }
    void UpdateTotalValueToDateInUSD(int32_t value) { m_totalValueToDateInUSD = value; }
    void InitializePlayerCurrencyRechargeData(std::map<std::string, platform::backend::VirtualCurrencyRechargeTime> value) {
        m_virtualCurrencyRechargeTime = std::move(value);
    }

private:
    std::string m_id;
    ::PlayerService::Data::CountryCode m_countryCode = ::PlayerService::Data::CountryCode::TR;
    bool m_isAI = false;
    std::string m_createdTime;
    std::string m_userName;
    std::string m_displayName;
    std::string m_avatarUrl;
    std::shared_ptr<ProfileData> m_fakeProfileData;
    int32_t m_hardCurrency = 0;
    int32_t m_softCurrency = 0;
    int32_t m_spinTicket = 0;
    uint8_t m_level = 0;
    int32_t m_experience = 0;
    int32_t m_totalKillCount = 0;
    int32_t m_totalDeathCount = 0;
    int32_t m_totalRoundCount = 0;
    int32_t m_elo = 0;
    bool m_had2400Elo = false;
    bool m_isTutorialsFinished = false;
    std::map<std::string, platform::backend::UserDataRecord> m_playerCustomData;
    int32_t m_totalValueToDateInUSD = 0;
    std::vector<std::shared_ptr<PlayerWeaponData>> m_playerWeaponDataList;
    std::map<std::string, platform::backend::VirtualCurrencyRechargeTime> m_virtualCurrencyRechargeTime;
    std::map<uint8_t, std::shared_ptr<PlayerWeaponData>> _weapons;
    std::map<uint8_t, std::map<uint8_t, std::shared_ptr<CatalogSkinData>>> _weaponSkins;
    std::map<std::string, std::shared_ptr<ChestData>> _chests;
};

}  // namespace PlayerService::Data
