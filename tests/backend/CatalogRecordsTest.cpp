/*
 * Checks how raw catalog tables become typed weapon, skin and store records, and how those records
 * are looked up again. Most cases run on the CatalogWorld fixture: the static lookups answer from
 * the same manager that Manager() returns, so expected values can be read from its maps. Records
 * outside those maps are built directly from small key tables. Log entries count as results too,
 * and they add up within a test, so each count covers the whole test up to that line. Cases marked
 * plain TEST use no world and check no log.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "backend/BackendDataSettings.h"
#include "backend/BackendLobbyManager.h"
#include "backend/CatalogSkinData.h"
#include "backend/CatalogWeaponData.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerInventoryHelper.h"
#include "backend/StoreItemData.h"
#include "network/NetworkPlayer.h"
#include "tests/backend/CatalogWorld.h"

using PlayerService::Data::CatalogSkinData;
using PlayerService::Data::CatalogWeaponData;
using PlayerService::Data::CustomDataTable;
using PlayerService::Data::CustomDataTexts;
using PlayerService::Data::StoreItemData;
using PlayerService::Helper::PlayerInventoryHelper;

// Adds nothing to CatalogWorld; it gives these tests a suite name of their own on the shared
// setup.
class CatalogRecords : public torvex::test::CatalogWorld {};

WORLD_TEST_F(CatalogRecords, WeaponEntryReadsEveryLevelFromItsKeys) {
    CustomDataTable table = WeaponCustomData(10, 2700);
    // The generated damage for level 10 would be 100, so reading 77.5 later proves that the
    // two-digit key is used and is not confused with "L1_Damage".
    table["L10_Damage"] = "77.5";
    table["L3_HC"] = 45;  // a number rather than a text reads by its text form
    const CatalogWeaponData weapon("Vanguard", nullptr, {"Rifle"}, table);
    EXPECT_EQ(weapon.Price, 2700);
    // ASSERT stops the test here, because the at() calls below would throw on a shorter table.
    ASSERT_EQ(weapon.Levels.size(), 10u);
    EXPECT_EQ(weapon.Levels.begin()->first, 1);
    const auto& third = *weapon.Levels.at(3);
    EXPECT_EQ(third.Level, 3);
    // The fixture writes 1000 * (k - 1) as the soft price, so level 3 costs 2000.
    EXPECT_EQ(third.SoftCurrencyPrice(), 2000);
    EXPECT_EQ(third.HardCurrencyPrice(), 45);
    // Level 1 is written with "-1" as its hard price, and the negative value comes through
    // unchanged instead of being clamped to 0.
    EXPECT_EQ(weapon.Levels.at(1)->HardCurrencyPrice(), -1);
    // The key "L3_R_PlayerLevel" holds 2 * 3 = 6 and ends up in the requirement map under
    // PlayerLevel.
    EXPECT_EQ(third.BuyRequirements.at(Requirements::PlayerLevel), 6);
    EXPECT_FLOAT_EQ(third.Damage, 30.0f);
    EXPECT_FLOAT_EQ(third.ReloadTime, 2.25f);
    EXPECT_EQ(third.AmmoPerClip, 30);
    EXPECT_EQ(third.MaxAmmo, 90);
    EXPECT_FLOAT_EQ(third.FireRate, 0.1f);
    EXPECT_FLOAT_EQ(third.Range, 150.0f);
    EXPECT_FLOAT_EQ(third.Spread, 1.5f);
    EXPECT_FLOAT_EQ(third.MovementSpeed, 95.0f);
    EXPECT_FLOAT_EQ(weapon.Levels.at(10)->Damage, 77.5f);
    // A complete table must read silently; the next test shows that each absent level value would
    // leave a warning.
    EXPECT_TRUE(Logs().Entries().empty()) << Logs().Dump();

    // With a count of 0 no level keys are looked for, so the two required keys are enough and the
    // level map stays empty.
    EXPECT_TRUE(CatalogWeaponData("None", nullptr, {}, CustomDataTable{{"Total_Level_Count", "0"}, {"Price", "1"}})
                    .Levels.empty());
}

WORLD_TEST_F(CatalogRecords, MissingLevelValuesAreZeroWithAWarning) {
    CustomDataTable table = WeaponCustomData(2);
    table.erase("L2_HC");
    table.erase("L2_Damage");
    const CatalogWeaponData weapon("Vanguard", nullptr, {}, table);
    // An absent price reads as 0, which differs from the written -1 of level 1.
    EXPECT_EQ(weapon.Levels.at(2)->HardCurrencyPrice(), 0);
    EXPECT_FLOAT_EQ(weapon.Levels.at(2)->Damage, 0.0f);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Warning, "There is no data for : L2_HC"));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Warning, "There is no data for : L2_Damage"));
    // Exactly one warning per removed key; the keys still present in both levels must add none.
    EXPECT_EQ(Logs().Count(engine::LogType::Warning), 2);
}

WORLD_TEST_F(CatalogRecords, RequiredKeysAndNumberFormsAreEnforced) {
    struct Case {
        const char* name;
        const char* key;
        const char* value;  // nullptr: the key is removed
    };
    // A missing count or price throws, while a missing level value only warns. The limits are
    // those of the target types: 300 does not fit a byte (at most 255), 3000000000 does not fit a
    // signed 32-bit integer (at most 2147483647), and "30.5" is refused for an integer rather than
    // cut to 30.
    const Case cases[] = {
        {"no level count", "Total_Level_Count", nullptr},
        {"no price", "Price", nullptr},
        {"level count not a number", "Total_Level_Count", "three"},
        {"level count beyond a byte", "Total_Level_Count", "300"},
        {"integer with a fraction", "L1_AmmoPerClip", "30.5"},
        {"float that is text", "L2_FireRate", "fast"},
        {"float that is not finite", "L1_Range", "inf"},
        {"integer out of range", "L1_SC", "3000000000"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh valid table, so the one changed key is the only possible
        // cause of the exception.
        CustomDataTable table = WeaponCustomData(2);
        if (c.value) {
            table[c.key] = c.value;
        } else {
            table.erase(c.key);
        }
        EXPECT_ANY_THROW(CatalogWeaponData("Broken", nullptr, {}, table)) << c.name;
    }
    // Decimal texts as the backend writes them: surrounding space and a plus sign are fine.
    CustomDataTable table = WeaponCustomData(1);
    table["L1_MaxAmmo"] = " +90 ";
    table["L1_Spread"] = "-0.25";
    const CatalogWeaponData weapon("Spaced", nullptr, {}, table);
    EXPECT_EQ(weapon.Levels.at(1)->MaxAmmo, 90);
    EXPECT_FLOAT_EQ(weapon.Levels.at(1)->Spread, -0.25f);
}

WORLD_TEST_F(CatalogRecords, GetLevelFallsBackToLevelOne) {
    const CatalogWeaponData weapon("Five", nullptr, {}, WeaponCustomData(5));
    EXPECT_EQ(PlayerInventoryHelper::GetLevel(weapon, 5)->Level, 5);
    // A level above the last one does not clamp to the highest: asking for 7 of 5 gives level 1,
    // as asking for 0 does.
    EXPECT_EQ(PlayerInventoryHelper::GetLevel(weapon, 7)->Level, 1);
    EXPECT_EQ(PlayerInventoryHelper::GetLevel(weapon, 0)->Level, 1);
    const CatalogWeaponData empty("None", nullptr, {}, CustomDataTable{{"Total_Level_Count", "0"}, {"Price", "0"}});
    // The fallback needs a level 1; a weapon without levels gives null, which callers have to
    // check.
    EXPECT_EQ(PlayerInventoryHelper::GetLevel(empty, 1), nullptr);
    // The suffix comes first and the level second, and the result puts "L" and the level in front:
    // "_Damage" with "10" gives "L10_Damage".
    EXPECT_EQ(PlayerInventoryHelper::LevelKey("_Damage", "10"), "L10_Damage");
}

WORLD_TEST_F(CatalogRecords, CatalogWeaponLookupNeedsTheId) {
    // Compares pointers: the lookup has to return the very record in the manager's table, not an
    // equal copy.
    EXPECT_EQ(CatalogWeaponData::GetCatalogWeaponData(7), Manager().WeaponCatalogItems().at(7));
    EXPECT_EQ(CatalogWeaponData::GetCatalogWeaponData(7)->WeaponData->ID(), 7);
    // An unknown weapon throws here, whereas the skin lookup by weapon and index returns null.
    EXPECT_THROW(CatalogWeaponData::GetCatalogWeaponData(99), std::out_of_range);
}

WORLD_TEST_F(CatalogRecords, SkinEntriesFromTheCatalogAndFromTheCache) {
    // Index and weapon are taken from the "Id" and "WeaponId" values, not from the item id; the
    // "7_x" case below has no usable index in its id and still builds.
    const CatalogSkinData skin("7_2", "Weapon 7 Ember", {{CurrencyTypes::SoftCurrency, 0}},
                               CustomDataTable{{"Id", "2"}, {"WeaponId", "7"}});
    EXPECT_EQ(skin.SkinIndex, 2);
    EXPECT_EQ(skin.WeaponId, 7);
    // A price map was passed, so Currencies is set even though the price itself is 0; the cached
    // form below leaves it unset.
    ASSERT_TRUE(skin.Currencies);
    ASSERT_NE(skin.WeaponSkinData, nullptr);
    EXPECT_EQ(skin.WeaponSkinData->Index(), 2);
    EXPECT_EQ(skin.WeaponSkinData->WeaponData()->ID(), 7);

    // No "Id": skin 0 of its weapon, with the warning.
    const CatalogSkinData noId("7_x", "No id", {}, CustomDataTable{{"WeaponId", "7"}});
    EXPECT_EQ(noId.SkinIndex, 0);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Warning, "There is no data for : Id"));

    // A skin index that only another weapon has finds no definition.
    const CatalogSkinData foreign("9_2", "Foreign", {}, CustomDataTable{{"Id", "2"}, {"WeaponId", "9"}});
    // The fixture defines weapon 9 with skin 0 only. The record is still built, with a null
    // definition instead of an exception.
    EXPECT_EQ(foreign.WeaponSkinData, nullptr);

    const CatalogSkinData cached("7_1", "Cached", CustomDataTexts{{"Id", "1"}, {"WeaponId", "7"}});
    EXPECT_FALSE(cached.Currencies);
    EXPECT_EQ(cached.SkinIndex, 1);
    // The text form is stricter than the catalog form: without "Id" it throws, where the catalog
    // form warns and takes skin 0.
    EXPECT_THROW(CatalogSkinData("7_1", "Cached", CustomDataTexts{{"WeaponId", "7"}}), std::out_of_range);
    // 256 is one above the largest byte value, and it is rejected rather than wrapped to 0.
    EXPECT_THROW(CatalogSkinData("7_1", "Bad", {}, CustomDataTable{{"Id", "256"}, {"WeaponId", "7"}}),
                 std::invalid_argument);
}

WORLD_TEST_F(CatalogRecords, FindSkinFallsBackToTheDefaultSkin) {
    EXPECT_EQ(CatalogSkinData::GetCatalogSkinData(7, 2), Manager().SkinCatalogItems()[7][2]);
    // Weapon 7 has catalog skins 0 to 2, so index 9 falls back to skin 0.
    EXPECT_EQ(CatalogSkinData::GetCatalogSkinData(7, 9), Manager().SkinCatalogItems()[7][0]);
    // Weapon 12 has no catalog skins at all, hence no skin 0 to fall back to.
    EXPECT_EQ(CatalogSkinData::GetCatalogSkinData(12, 0), nullptr);
    // The text form takes the whole item id, weapon first: "7_2" means weapon 7, skin 2. Malformed
    // ids give null instead of throwing.
    EXPECT_EQ(CatalogSkinData::GetCatalogSkinData("7_2"), Manager().SkinCatalogItems()[7][2]);
    EXPECT_EQ(CatalogSkinData::GetCatalogSkinData("7_x"), nullptr);
    EXPECT_EQ(CatalogSkinData::GetCatalogSkinData("7"), nullptr);
    // Three lookups above return null but only two errors are logged, so a null result does not
    // guarantee a log entry.
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 2);
}

TEST(InventoryHelper, CurrencyCodesAndStoreCategories) {
    EXPECT_EQ(PlayerInventoryHelper::ToKey(CurrencyTypes::HardCurrency), "HC");
    EXPECT_EQ(PlayerInventoryHelper::ToKey(CurrencyTypes::SpinTicket), "ST");
    // The cast value 9 comes out as "SC", matching the reverse direction, where the unknown code
    // "RC" becomes soft currency.
    EXPECT_EQ(PlayerInventoryHelper::ToKey(static_cast<CurrencyTypes>(9)), "SC");
    EXPECT_EQ(PlayerInventoryHelper::ToCurrency("RC"), CurrencyTypes::SoftCurrency);
    EXPECT_EQ(PlayerInventoryHelper::ToCurrency("ST"), CurrencyTypes::SpinTicket);
    EXPECT_EQ(PlayerInventoryHelper::ToStoreItemType("Gold"), StoreCategory::Gold);
    EXPECT_EQ(PlayerInventoryHelper::ToStoreItemType("Case"), StoreCategory::Case);
    // Matching is case-sensitive, and a text that matches no category becomes CurrencyExchange
    // rather than an error.
    EXPECT_EQ(PlayerInventoryHelper::ToStoreItemType("gold"), StoreCategory::CurrencyExchange);
    EXPECT_EQ(PlayerInventoryHelper::ToStoreItemType(""), StoreCategory::CurrencyExchange);
    const std::vector<uint8_t> parts = PlayerInventoryHelper::SplitToByte("7_2_255", '_');
    // Each part has to fit a byte, so 255 is the largest that can appear here.
    EXPECT_EQ(parts, (std::vector<uint8_t>{7, 2, 255}));
    // The empty part between two separators is not skipped; it fails as a number.
    EXPECT_THROW(PlayerInventoryHelper::SplitToByte("7__2", '_'), std::invalid_argument);
}

WORLD_TEST(InventoryHelper, GetCurrenciesKeepsOnePricePerCurrency) {
    const auto both = PlayerInventoryHelper::GetCurrencies({{"SC", 100}, {"HC", 5}});
    EXPECT_EQ(both, (std::map<CurrencyTypes, int32_t>{{CurrencyTypes::HardCurrency, 5}, {CurrencyTypes::SoftCurrency, 100}}));
    EXPECT_TRUE(Logs().Entries().empty());
    // "RC" sorts before "SC" but must not take the soft-currency price.
    const auto unknown = PlayerInventoryHelper::GetCurrencies({{"SC", 100}, {"RC", 1}});
    EXPECT_EQ(unknown, (std::map<CurrencyTypes, int32_t>{{CurrencyTypes::SoftCurrency, 100}}));
    // "RC" maps to soft currency and so collides with "SC"; the clash is reported once and the
    // price of 100 stays.
    EXPECT_EQ(Logs().CountContaining("Double currency type was entered"), 1);
}

TEST(StoreItem, CategoryAndPriceFollowTheFirstTagAndHardCurrency) {
    const StoreItemData gold("gold_100", "100 Gold", "", "store/gold", {"Gold", "Case"}, {{"SC", 20000}});
    // Both tags name a category, and the first one decides.
    EXPECT_EQ(gold.StoreItemType, StoreCategory::Gold);
    EXPECT_EQ(gold.MainTag(), "Gold");
    EXPECT_EQ(gold.GetCurrencyType(), "SC");
    EXPECT_EQ(gold.GetPrice(), 20000);
    // Asking for a currency the item has no price in gives 0, so 0 alone does not mean that the
    // item is free.
    EXPECT_EQ(gold.GetPrice(CurrencyTypes::HardCurrency), 0);

    const StoreItemData second("x", "X", "", "", {"Other", "Gold"}, {{"SC", 10}, {"HC", 3}});
    // Only the first tag counts: "Other" matches no category, and the "Gold" behind it is not
    // considered.
    EXPECT_EQ(second.StoreItemType, StoreCategory::CurrencyExchange);
    EXPECT_EQ(second.GetCurrencyType(), "HC");
    // With both prices present, hard currency wins: 3 is returned, not 10.
    EXPECT_EQ(second.GetPrice(), 3);
    EXPECT_EQ(second.GetPrice(CurrencyTypes::SoftCurrency), 10);

    EXPECT_THROW(StoreItemData("untagged", "U", "", "", {}, {{"SC", 1}}), std::invalid_argument);
}

WORLD_TEST_F(CatalogRecords, BackendDataSettingsLookups) {
    BackendDataSettings settings;
    settings._defaultSprite = "store/default";
    settings._storeSprites = {{"gold_100", "store/first"}, {"gold_100", "store/second"}, {"Case", "store/case"}};
    // The key is listed twice and the first entry in list order is taken.
    EXPECT_EQ(settings.GetStoreSprite("gold_100"), "store/first");
    // Keys compare case-sensitively, and a key without an entry gets the default sprite.
    EXPECT_EQ(settings.GetStoreSprite("GOLD_100"), "store/default");
    // This local object was given only sprites, so the weapon definitions come from what the
    // fixture installed.
    EXPECT_EQ(settings.GetWeaponData(7)->ID(), 7);
    EXPECT_EQ(settings.GetWeaponData(99), nullptr);
    EXPECT_EQ(settings.GetWeaponSkinData(7, 2)->Index(), 2);
    EXPECT_EQ(settings.GetWeaponSkinData(9, 2), nullptr);

    auto* lobby = engine::GameObject::Create("Lobby")->AddComponent<BackendLobbyManager>();
    // Adding the component is enough to make it the shared instance.
    EXPECT_EQ(BackendLobbyManager::Instance(), lobby);
    EXPECT_EQ(lobby->FindNetworkPlayer("a"), nullptr);
    lobby->NetworkPlayers = {std::make_shared<NetworkPlayer>(false, false, 1, "a", 0), std::make_shared<NetworkPlayer>(false, false, 2, "b", 0),
                             std::make_shared<NetworkPlayer>(false, false, 3, "b", 0)};
    // Players 2 and 3 share the id "b"; the search returns the first in list order.
    EXPECT_EQ(lobby->FindNetworkPlayer("b")->PlayerID(), 2);
    EXPECT_EQ(lobby->FindNetworkPlayer("B"), nullptr);
}

WORLD_TEST_F(CatalogRecords, GatewayTablesAndLocalRecord) {
    EXPECT_EQ(Manager().LocalPlayerData(), nullptr);
    BackendDataManager::LocalPlayerBackendID() = "me";
    // CheckDictionary creates a record for an id that has none. The local record is then found
    // through the static local id set above.
    Manager().CheckDictionary("me");
    Manager().CheckDictionary("other");
    const auto mine = Manager().LocalPlayerData();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->ID(), "me");
    Manager().CheckDictionary("me");
    // A second CheckDictionary for the same id must keep the existing record, so pointers already
    // handed out still refer to the stored one.
    EXPECT_EQ(Manager().LocalPlayerData(), mine);
    EXPECT_TRUE(Manager().RemoveBackendData("other"));
    // The return value tells whether something was removed, so repeating the call gives false.
    EXPECT_FALSE(Manager().RemoveBackendData("other"));
    Manager().ClearDatas();
    EXPECT_EQ(Manager().LocalPlayerData(), nullptr);
    // The id is static and not part of the manager's tables, so ClearDatas is not relied on to
    // reset it; clearing it keeps "me" from reaching later tests.
    BackendDataManager::LocalPlayerBackendID().clear();
}
