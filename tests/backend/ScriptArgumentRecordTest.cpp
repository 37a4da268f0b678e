/*
 * Pins down the JSON text of the request records. One table pairs each serialized record with the
 * full string it must produce, and a single loop compares them. Since whole strings are compared,
 * a change in key spelling, key order or number format fails the test, as does an added or dropped
 * field.
 */
#include <gtest/gtest.h>

#include <string>

#include "backend/RequestAllBackendDataRequestParameter.h"
#include "backend/RequestBackendDataParameter.h"
#include "backend/RequestCollectMissionRewardParameter.h"
#include "backend/RequestEquipSkinParameter.h"
#include "backend/RequestIsLevelIncreasedParameter.h"
#include "backend/RequestMultiplyRewardParameter.h"
#include "backend/RequestUnlockChestParameter.h"
#include "backend/RequestUpdateMatchRewardParameter.h"
#include "backend/RequestUpdatePlayerStatisticsParameter.h"
#include "backend/RequestUpgradeParameter.h"
#include "core/JsonHelper.h"

namespace {

using namespace PlayerService::Data;

TEST(ScriptArgumentRecords, EachRecordIsWrittenWithItsExactKeys) {
    // The serialized text is owned by the case, because Serialize's result would otherwise be gone
    // after its row; expected can be a plain pointer to a literal.
    struct Case {
        std::string json;
        const char* expected;
    };
    // Some values are derived rather than copied. The mission id gets its step appended, so
    // "killTen" with step 2 becomes "killTen_2". Currencies become two-letter codes, and the cast
    // value 9 is written as "SC". A whole multiplier keeps its decimal, 2.0, and an empty id list
    // is written as [] rather than left out. The id key is spelled "PlayfabId" in the match reward
    // record but "PlayFabId" in the others that carry one, so the two spellings must not be
    // unified.
    const Case cases[] = {
        {JsonHelper::Serialize(RequestUpdatePlayerStatisticsParameter("A1B2", 3, 2, 1, 1040)),
         R"({"PlayFabId":"A1B2","Kill":3,"Death":2,"Round":1,"Elo":1040})"},
        {JsonHelper::Serialize(RequestUpdateMatchRewardParameter("A1B2", true, 7)),
         R"({"PlayfabId":"A1B2","IsWon":true,"KillCount":7})"},
        {JsonHelper::Serialize(RequestMultiplyRewardParameter("MatchRewardSC", 1.5f)),
         R"({"HistoryKey":"MatchRewardSC","Multiplier":1.5})"},
        {JsonHelper::Serialize(RequestMultiplyRewardParameter("MatchRewardSC", 2.0f)),
         R"({"HistoryKey":"MatchRewardSC","Multiplier":2.0})"},
        {JsonHelper::Serialize(RequestEquipSkinParameter(11, 4)), R"({"WeaponId":11,"SkinId":4})"},
        {JsonHelper::Serialize(RequestUpgradeParameter(7, CurrencyTypes::HardCurrency)),
         R"({"WeaponId":7,"CurrencyType":"HC","CatalogVersion":"OfflineCatalog"})"},
        {JsonHelper::Serialize(RequestUpgradeParameter(7, CurrencyTypes::SpinTicket)),
         R"({"WeaponId":7,"CurrencyType":"ST","CatalogVersion":"OfflineCatalog"})"},
        {JsonHelper::Serialize(RequestUpgradeParameter(7, static_cast<CurrencyTypes>(9))),
         R"({"WeaponId":7,"CurrencyType":"SC","CatalogVersion":"OfflineCatalog"})"},
        {JsonHelper::Serialize(RequestUnlockChestParameter("PremiumChest", true)),
         R"({"ChestId":"PremiumChest","IsTutorialChest":true,"CatalogVersion":"OfflineCatalog"})"},
        {JsonHelper::Serialize(RequestUnlockChestParameter("StandardChest", false)),
         R"({"ChestId":"StandardChest","IsTutorialChest":false,"CatalogVersion":"OfflineCatalog"})"},
        {JsonHelper::Serialize(RequestCollectMissionRewardParameter("killTen", "Battle", 2, true)),
         R"({"MissionId":"killTen_2","MissionType":"Battle","MissionStep":2,"RewardedVideo":true,"CatalogVersion":"OfflineCatalog"})"},
        {JsonHelper::Serialize(RequestBackendDataParameter("A1B2")), R"({"PlayFabId":"A1B2"})"},
        {JsonHelper::Serialize(RequestAllBackendDataRequestParameter({"A1", "B2"}, 2)),
         R"({"PlayFabIdList":["A1","B2"],"Length":2})"},
        {JsonHelper::Serialize(RequestAllBackendDataRequestParameter({}, 0)), R"({"PlayFabIdList":[],"Length":0})"},
        {JsonHelper::Serialize(RequestIsLevelIncreasedParameter("A1B2")), R"({"PlayFabId":"A1B2"})"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run shows all the
    // records that differ.
    for (const Case& c : cases) EXPECT_EQ(c.json, c.expected);
}

}  // namespace
