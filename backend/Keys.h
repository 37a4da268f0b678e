/*
 * Gathers the literal texts under which backend data is found, grouped by the table or record they
 * belong to. The constant's name serves the code and its text serves the data: renaming a constant
 * is harmless, while changing a text makes lookups miss what is already stored. The same text can
 * occur in several groups, such as "Level" in PlayerItemCustomData and in Statistic, so the group
 * tells which table is meant.
 */
#pragma once
// The backend data vocabulary: keys of catalog, inventory, user data, statistics, currencies,
// history, the daily chest and title data.
#include <cstdint>

namespace PlayerService::Data {

struct Keys {
    // Keys of the other-player script result.
    static constexpr const char* InfoResultPayload = "InfoResultPayload";
    static constexpr const char* PlayFabId = "PlayFabId";
    static constexpr const char* UserInventory = "UserInventory";
    static constexpr const char* PlayerProfile = "PlayerProfile";
    static constexpr const char* UserData = "UserData";
    static constexpr const char* PlayerStatistics = "PlayerStatistics";
    static constexpr const char* StatisticName = "StatisticName";
    static constexpr const char* Value = "Value";
    static constexpr const char* AccountInfo = "AccountInfo";

    struct PlayerProfileData {
        static constexpr const char* DisplayName = "DisplayName";
    };
    struct AccountInfoData {
        static constexpr const char* Created = "Created";
    };
    // These two-letter codes are what RequestPurchaseItem takes as its currency code, not the
    // longer names used in RewardData.
    struct Currency {
        static constexpr const char* HardCurrency = "HC";
        static constexpr const char* SoftCurrency = "SC";
        static constexpr const char* SpinTicket = "ST";
        static constexpr bool GetAllPlayersCurrency = false;
    };
    // Field names and field values stand side by side here: ClassName is the name of a field,
    // while WeaponSkin is a value that field can hold.
    struct ItemClass {
        static constexpr const char* ClassName = "ItemClass";
        static constexpr const char* ItemId = "ItemId";
        static constexpr const char* CustomData = "CustomData";
        static constexpr const char* ItemInstanceId = "ItemInstanceId";
        static constexpr const char* Weapon = "Weapon";
        static constexpr const char* Store = "Store";
        static constexpr const char* WeaponSkin = "WeaponSkin";
        static constexpr const char* WeaponData = "WeaponData";
        static constexpr const char* Chest = "Chest";
    };
    // Custom data of a catalog weapon: "Total_Level_Count", "Price", and per level k the key
    // LevelPrefix + k + one of the suffixes.
    struct CatalogCustomData {
        static constexpr const char* TotalLevelCount = "Total_Level_Count";
        static constexpr const char* BuyPrice = "Price";
        // The underscore in a level key comes from the suffix, not from the prefix: the
        // soft-currency price of level 3 is under "L3_SC".
        static constexpr const char* LevelPrefix = "L";
        static constexpr const char* SoftCurrencyLevelPrice = "_SC";
        static constexpr const char* HardCurrencyLevelPrice = "_HC";
        static constexpr const char* RequiredPlayerLevel = "_R_PlayerLevel";
        static constexpr const char* Currency = "_Currency";
        // From here to MovementSpeed, LevelData reads the values as floats, except for the two
        // ammo counts, which must be whole numbers: "30.5" is refused there.
        static constexpr const char* Damage = "_Damage";
        static constexpr const char* DeployTime = "_DeployTime";
        static constexpr const char* ReloadTime = "_ReloadTime";
        static constexpr const char* AmmoPerClip = "_AmmoPerClip";
        static constexpr const char* MaxAmmo = "_MaxAmmo";
        static constexpr const char* FireRate = "_FireRate";
        static constexpr const char* Range = "_Range";
        static constexpr const char* Spread = "_Spread";
        static constexpr const char* MovementSpeed = "_MovementSpeed";
        static constexpr const char* ExamplePrefix = "L_1_Price";
    };
    // Custom data of a catalog skin.
    struct CatalogSkinDCustomData {
        // Id is the skin's index within its weapon, not a catalog-wide id, so it identifies a skin
        // only together with WeaponId. Both must be decimal numbers from 0 to 255.
        static constexpr const char* Id = "Id";
        static constexpr const char* WeaponId = "WeaponId";
        static constexpr const char* ExampleValue = "WeaponId_Id";
        // Stands between weapon id and skin index in a skin's item id: "12_3" is skin 3 of weapon
        // 12. It is a char, so adding it to a number or a literal does arithmetic instead of
        // joining text; append it to a std::string.
        static constexpr char SplitValue = '_';
    };
    // Custom data of a weapon in a player's inventory.
    struct PlayerItemCustomData {
        static constexpr const char* Level = "Level";
        static constexpr const char* Skin = "Skin";
    };
    struct PlayerCustomData {
        static constexpr const char* IsTutorialsFinished = "IsTutorialsFinished";
        static constexpr const char* ProfileData = "ProfileData";
        // The stored key differs from the constant's name, so look for "CustomFlag" in the data.
        static constexpr const char* CustomCountry = "CustomFlag";
        static constexpr const char* DailyMissions = "DailyMissions";
        static constexpr const char* MainMissions = "MainMissions";
        static constexpr const char* MissionRewardRecords = "MissionRewardRecords";
    };
    // The endings repeat the currency codes, SC for soft and HC for hard.
    struct History {
        static constexpr const char* MatchRewardSC = "MatchRewardSC";
        static constexpr const char* LevelUpRewardSC = "LevelUpRewardSC";
        static constexpr const char* LevelUpRewardHC = "LevelUpRewardHC";
    };
    struct Statistic {
        static constexpr const char* Death = "Death";
        static constexpr const char* Kill = "Kill";
        static constexpr const char* Round = "Round";
        static constexpr const char* Experience = "Experience";
        static constexpr const char* Level = "Level";
        static constexpr const char* Elo = "Elo";
    };
    // Currencies are spelled out in full here, so these keys cannot be exchanged with the codes
    // "HC" and "SC" of Currency.
    struct RewardData {
        static constexpr const char* HardCurrency = "HardCurrency";
        static constexpr const char* SoftCurrency = "SoftCurrency";
        static constexpr const char* Experience = "Experience";
    };
    // "ST" repeats Currency::SpinTicket, so the two must change together. "RC" is defined only in
    // this group.
    struct DailyChest {
        static constexpr const char* ItemID = "DailyChest";
        static constexpr int32_t Price = 1;
        static constexpr const char* SpinTicket = "ST";
        static constexpr const char* RewardedFreeChest = "RC";
        static constexpr int32_t ResultReward = 2000;
    };
    struct UnlockChest {
        static constexpr const char* StandardChest = "StandardChest";
        static constexpr const char* PremiumChest = "PremiumChest";
    };
    struct TitleData {
        // The version ending is part of the key, so a lookup without it asks for a different
        // entry. The match-end key carries none.
        static constexpr const char* NetworkLobbySettings = "NetworkLobbySettings_v5.5";
        static constexpr const char* EloSettings = "EloSettings_v5.5";
        static constexpr const char* MatchEndRewards = "MatchEndRewards";
    };
};

}  // namespace PlayerService::Data
