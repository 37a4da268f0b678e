/*
 * Holds the fixed values shared by the code that sends cloud scripts and the code that reads their
 * answers. ExecutionSettings applies to every call, FunctionNames and FunctionParameters supply
 * the texts that go out, and FunctionResultCodes lists the texts that come back. The members are
 * compile-time constants, so no object is needed and there is no start-up order to respect. The
 * script side knows only the texts and numbers, so a change to one of them has to be matched
 * there.
 */
#pragma once
// The constants of the cloud scripts: how every script is run, their names, argument and result
// keys, the level limit, chest prices, duplicate-skin compensation and the result codes of the
// weapon, skin and chest scripts.
#include <cstdint>

#include "platform/backend/CloudScriptRequest.h"

namespace PlayerService::Data {

struct CloudScript {
    struct ExecutionSettings {
        static constexpr const char* CatalogVersion = "OfflineCatalog";
        static constexpr platform::backend::CloudScriptRequest::RevisionSelection RevisionSelection =
            platform::backend::CloudScriptRequest::RevisionSelection::Specific;
        // Goes with the Specific selection above; Live and Latest choose the revision by
        // themselves.
        static constexpr int32_t SpecificRevision = 360;
        // The revision option's name ("Specific").
        static constexpr const char* RevisionSelectionName() {
            // There is no default case, so a compiler that checks enum switches can point out an
            // option added later. With the present constant the result is "Specific".
            switch (RevisionSelection) {
                case platform::backend::CloudScriptRequest::RevisionSelection::Live: return "Live";
                case platform::backend::CloudScriptRequest::RevisionSelection::Latest: return "Latest";
                case platform::backend::CloudScriptRequest::RevisionSelection::Specific: return "Specific";
            }
            return "Specific";
        }
    };

    struct Limits {
        static constexpr int32_t Level = 50;
    };

    // A constant may be renamed freely, but its text must stay exactly the name of the script,
    // including case.
    struct FunctionNames {
        static constexpr const char* RequestPlayfabData = "RequestPlayfabData";
        static constexpr const char* RequestAllPlayfabData = "RequestAllPlayfabData";
        static constexpr const char* RequestUpdateMatchRewardSoftCurrency = "RequestUpdateMatchRewardSoftCurrency";
        static constexpr const char* RequestUpdateMatchRewardExperience = "RequestUpdateMatchRewardExperience";
        static constexpr const char* RequestMultiplyReward = "RequestMultiplyReward";
        static constexpr const char* RequestRewardCounts = "RequestRewardCounts";
        static constexpr const char* RequestEquipSkin = "RequestEquipSkin";
        static constexpr const char* RequestUpgradeWeapon = "RequestUpgradeWeapon";
        static constexpr const char* RequestUpdatePlayerStatistics = "RequestUpdatePlayerStatistics";
        static constexpr const char* RequestRewardedFreeChest = "RequestRewardedFreeChest";
        static constexpr const char* RequestIsLevelIncreased = "RequestIsLevelIncreased";
        static constexpr const char* RequestUnlockChest = "RequestUnlockChest";
        static constexpr const char* RequestBuyChest = "RequestBuyChest";  // a name only
        static constexpr const char* RequestCollectMissionReward = "RequestCollectMissionReward";
    };

    struct FunctionParameters {
        static constexpr const char* OldLevel = "OldLevel";
        static constexpr const char* TargetExperience = "TargetExperience";
        static constexpr const char* LevelIncrease = "LevelIncrease";
        static constexpr const char* HistoryKey = "HistoryKey";
        static constexpr const char* Multiplier = "Multiplier";
    };

    // A pack of five costs five single chests, while a pack of twelve costs ten: 5 x 20000 =
    // 100000 and 10 x 20000 = 200000. The premium prices keep the same ratio, with 200, 1000 and
    // 2000.
    struct ChestPrices {
        static constexpr int32_t StandardChest = 20000;
        static constexpr int32_t StandardChestx5 = 100000;
        static constexpr int32_t StandardChestx12 = 200000;
        static constexpr int32_t PremiumChest = 200;
        static constexpr int32_t PremiumChestx5 = 1000;
        static constexpr int32_t PremiumChestx12 = 2000;
    };

    // The amount doubles from Common to Epic and then grows by half: 25, 50, 100, 150. The
    // currency is not part of these constants.
    struct DuplicateItemRewards {
        static constexpr int32_t Common = 25;
        static constexpr int32_t Rare = 50;
        static constexpr int32_t Epic = 100;
        static constexpr int32_t Legendary = 150;
    };

    // The codes are texts, so compare them by content, for example as std::string; == between two
    // char pointers compares addresses. Success is "5", and "0" is a failure, so the usual test
    // for zero would read the answer the wrong way round.
    struct FunctionResultCodes {
        static constexpr const char* InsufficentLevel = "0";
        static constexpr const char* TagetLevelPriceNotFound = "1";
        static constexpr const char* WeaponNotFound = "2";
        static constexpr const char* PlayerDontHaveSkin = "3";
        static constexpr const char* UnknownError = "4";
        static constexpr const char* Success = "5";
        static constexpr const char* InsufficentCurrency = "6";
        static constexpr const char* TotalLevelCountIsNotEnough = "7";
        static constexpr const char* PlayerDontHaveChestButAttemptedToOpen = "8";
        static constexpr const char* InvalidCatalogItem = "9";
    };
};

}  // namespace PlayerService::Data
