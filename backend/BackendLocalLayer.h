#pragma once
// The game's own copy of the local player's backend state. Screens read it here and change it
// through its operations; changes apply at once and the ones the backend must learn of wait in
// the request queues below until the write-behind pump sends them. Every read of the local
// player's data replaces the state wholesale, so the backend stays the authority.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/CountryCode.h"
#include "backend/LinkedAccounts.h"
#include "backend/MissionRewardClaim.h"
#include "backend/ProfileData.h"
#include "core/GameEnums.h"
#include "core/SingletonComponent.h"
#include "core/events/BackendLocalLayerUpdateTypes.h"
#include "platform/backend/UserDataRecord.h"
#include "platform/backend/VirtualCurrencyRechargeTime.h"

class WeaponSkinData;

namespace PlayerService::Data {
class CatalogSkinData;
class ChestData;
class PlayerBackendData;
class PlayerWeaponData;
}  // namespace PlayerService::Data

namespace PlayerService::Local {

class BackendLocalLayer : public SingletonComponent<BackendLocalLayer> {
public:
    using PlayerBackendData = ::PlayerService::Data::PlayerBackendData;
    using PlayerWeaponData = ::PlayerService::Data::PlayerWeaponData;
    using CatalogSkinData = ::PlayerService::Data::CatalogSkinData;
    using ChestData = ::PlayerService::Data::ChestData;
    using SkinTable = std::map<uint8_t, std::shared_ptr<CatalogSkinData>>;
    using UserData = std::map<std::string, platform::backend::UserDataRecord>;
    using RechargeTimes = std::map<std::string, platform::backend::VirtualCurrencyRechargeTime>;

    enum class WeaponCustomDataRequestType : int32_t {
        UpgradeRequest = 0,
        SkinEquipRequest = 1,
    };

    class WeaponCustomDataRequest {
    public:
        virtual ~WeaponCustomDataRequest() = default;

        WeaponCustomDataRequestType RequestType = WeaponCustomDataRequestType::UpgradeRequest;
        int32_t WeaponId = 0;
        bool Completed = false;

    protected:
        WeaponCustomDataRequest(WeaponCustomDataRequestType type, int32_t weaponId)
            : RequestType(type), WeaponId(weaponId) {}
    };

    class UpgradeRequest : public WeaponCustomDataRequest {
    public:
        UpgradeRequest(int32_t weaponId, ::CurrencyTypes currencyType, int32_t price)
            : WeaponCustomDataRequest(WeaponCustomDataRequestType::UpgradeRequest, weaponId),
              CurrencyType(currencyType),
              Price(price) {}

        ::CurrencyTypes CurrencyType;
        int32_t Price;
    };

    class SkinEquipRequest : public WeaponCustomDataRequest {
    public:
        SkinEquipRequest(int32_t weaponId, int32_t skinId)
            : WeaponCustomDataRequest(WeaponCustomDataRequestType::SkinEquipRequest, weaponId), SkinId(skinId) {}

        int32_t SkinId;
    };

    struct PlayerCustomDataUpdateRequest {
        PlayerCustomDataUpdateRequest(const std::string& key, const std::string& value)
            : Data(std::make_shared<std::map<std::string, std::string>>()) {
            (*Data)[key] = value;
        }
        explicit PlayerCustomDataUpdateRequest(std::shared_ptr<std::map<std::string, std::string>> data)
            : Data(std::move(data)) {}

        std::shared_ptr<std::map<std::string, std::string>> Data;
    };

    struct CollectMissionRewardRequest {
        MissionRewardClaim Mission;
        bool RewardedVideo = false;
    };

    BackendLocalLayer();
    ~BackendLocalLayer() override;

    // --- state -------------------------------------------------------------------------------

    const std::string& DisplayName() const { return _displayName; }
    void SetDisplayName(std::string value);
    int32_t Elo() const { return _elo; }
    // 2400 or more also saves the preference "Had2400Elo".
    void SetElo(int32_t value);
    bool Had2400Elo() const;
    bool IsPurchaser() const { return TotalValueToDateInUSD > 0; }

    std::string Id;
    int32_t Level = 0;
    int32_t Experience = 0;
    int32_t TotalKillCount = 0;
    int32_t TotalDeathCount = 0;
    int32_t TotalRoundCount = 0;
    int32_t TotalValueToDateInUSD = 0;
    ::PlayerService::Data::CountryCode Country = ::PlayerService::Data::CountryCode::TR;
    bool IsLevelIncreased = false;
    std::map<::CurrencyTypes, int32_t> LastLevelIncreaseRewards;
    std::string CreatedTime;
    std::string AvatarUrl;
    bool IsTutorialFinished = false;
    std::map<::CurrencyTypes, int32_t> PlayerCurrencies;
    std::map<::PlayerService::Data::LinkedAccounts, bool> LinkedAccounts;
    std::map<uint8_t, std::shared_ptr<PlayerWeaponData>> Weapons;
    std::map<uint8_t, SkinTable> WeaponSkins;
    // Read from "ProfileData" at every refresh; a new one when the key is missing or unreadable.
    ProfileData PlayerProfileData;

    // The last record read's own tables; null before the first read.
    const UserData* PlayerCustomData() const;
    const RechargeTimes* VirtualCurrencyRechargeTime() const;
    const std::vector<std::string>& OneTimeOfferPurchases() const { return _oneTimeOfferPurhcases; }
    float LastMatchSoftCurrency() const { return _lastMatchSC; }
    float LastMatchExperience() const { return _lastMatchExp; }

    // --- operations --------------------------------------------------------------------------

    void UpdatePlayerBackendDataValues(const std::shared_ptr<PlayerBackendData>& data);
    void UpdateLinkedAccounts(::PlayerService::Data::LinkedAccounts account, bool linked);
    void SendUpdateEvent(BackendLocalLayerUpdateTypes type);

    // Spending more than the balance is refused with "Not Enough Money".
    void ModifyCurrency(::CurrencyTypes currency, int32_t amount);
    // A count never goes below zero: such a change is refused with "No Chests to Open".
    void ModifyChestCount(const std::string& chestItemId, int32_t amount);
    // The stored record, or a new one with 0 uses that is not stored.
    std::shared_ptr<ChestData> GetChest(const std::string& chestItemId) const;

    std::shared_ptr<PlayerWeaponData> GetPlayerWeaponData(uint8_t weaponId) const;
    uint8_t GetCurrentSkinID(uint8_t weaponId) const;
    bool HasSkin(const ::WeaponSkinData& skin) const;
    void ReceiveSkinOnLocal(const ::WeaponSkinData& skin);
    bool EquipSkin(uint8_t weaponId, uint8_t skinIndex);
    bool UpgradeWeapon(uint8_t weaponId, ::CurrencyTypes currency, int32_t price);

    // A mission whose reward is already collected is refused and logged.
    void CollectMissionReward(MissionRewardClaim& mission, bool rewardedVideo);
    void AddMatchRewardAndStatisticsToLocalLayer(::MatchResult result, int32_t kills, int32_t deaths);
    void RewardedVideoPrice();
    bool CanPlayerBuyOneTimePurhcase(const std::string& itemId) const;

    void FinishTutorial(const std::string& tutorialKey);
    void UpdatePlayerCustomData(const std::string& key, const std::string& value);
    void UpdatePlayerCustomData(std::shared_ptr<std::map<std::string, std::string>> data);
    bool IsPlayerCustomDataQueue() const { return !_playerCustomDataUpdateRequestQueue.empty(); }

    // --- write-behind queues -----------------------------------------------------------------
    // Pumped once per frame: each weapon's requests go one after another in the order made, the
    // weapons side by side; user-data writes and mission claims share one slot, writes first.
    // Nothing is retried; a refused change is undone by the next read of the player's data.

    void AddRequest(std::shared_ptr<WeaponCustomDataRequest> request);
    const std::deque<PlayerCustomDataUpdateRequest>& PlayerCustomDataUpdateRequests() const {
        return _playerCustomDataUpdateRequestQueue;
    }
    const std::vector<int32_t>& AllRequestKeys() const { return _allRequestKeys; }
    const std::map<int32_t, std::deque<std::shared_ptr<WeaponCustomDataRequest>>>& AllRequests() const {
        return _allRequests;
    }
    const std::deque<CollectMissionRewardRequest>& CollectMissionRewardRequests() const {
        return _collectMissionRewardRequests;
    }
    // The request in flight of each busy weapon id.
    const std::map<int32_t, std::shared_ptr<WeaponCustomDataRequest>>& ProcessingRequests() const {
        return _processingRequests;
    }
    // A user-data write or a mission claim is in flight.
    bool IsPlayerCustomDataUpdating() const { return _isPlayerCustomDataUpdating; }

    void CheckCustomDataRequests();
    void ProcessRequest(int32_t weaponId);

    void OnResultEquipSkin(int32_t weaponId, const std::string& resultCode);
    void OnErrorEquipSkin(int32_t weaponId, const std::string& error);
    void OnResultUpgradeWeapon(int32_t weaponId, const std::string& resultCode);
    void OnErrorUpgradeWeapon(int32_t weaponId, const std::string& error);
    void OnResultPlayerCustomDataUpdate(const std::string& dataVersion);
    void OnErrorPlayerCustomDataUpdate(const std::string& error);
    void OnResultCollectMissionReward(const std::optional<std::string>& result);
    void OnErrorCollectMissionReward(const std::string& error);

protected:
    void Awake() override;
    void Update() override;

private:
    void SendPlayerCustomDataUpdate();
    void SendCollectMissionReward();
    // Frees the weapon; a refusal code re-reads the player's data, which undoes the change here.
    void OnWeaponRequestAnswered(const char* operation, int32_t weaponId, const std::string& resultCode);
    void CheckLevel();
    void GrantLevelRewards(int32_t level);
    int32_t Balance(::CurrencyTypes currency) const;

    std::string _displayName;
    int32_t _elo = 0;
    std::shared_ptr<PlayerBackendData> _record;
    std::map<std::string, std::shared_ptr<ChestData>> _chests;
    std::vector<std::string> _oneTimeOfferPurhcases;
    float _lastMatchSC = 0.0f;
    float _lastMatchExp = 0.0f;

    std::deque<PlayerCustomDataUpdateRequest> _playerCustomDataUpdateRequestQueue;
    bool _isPlayerCustomDataUpdating = false;
    std::vector<int32_t> _allRequestKeys;
    std::map<int32_t, std::deque<std::shared_ptr<WeaponCustomDataRequest>>> _allRequests;
    std::map<int32_t, std::shared_ptr<WeaponCustomDataRequest>> _processingRequests;
    std::deque<CollectMissionRewardRequest> _collectMissionRewardRequests;
};

}  // namespace PlayerService::Local
