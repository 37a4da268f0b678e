// The authored catalog against the authored roster: the local backend serves the catalog file as
// it stands, so every weapon and skin of the roster must be there with every key the records read.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/BackendDataManager.h"
#include "backend/BackendDataSettings.h"
#include "backend/CatalogSkinData.h"
#include "backend/CatalogWeaponData.h"
#include "backend/PlayerInventoryHelper.h"
#include "backend/StoreItemData.h"
#include "combat/WeaponsSettings.h"
#include "core/JsonHelper.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "tests/support/WorldFixture.h"

using PlayerService::Data::BackendDataManager;
using PlayerService::Data::CatalogSkinData;
using PlayerService::Data::CatalogWeaponData;
using PlayerService::Data::CustomDataTable;
using PlayerService::Data::StoreItemData;
using PlayerService::Helper::PlayerInventoryHelper;

namespace {

// Holds the catalog file and the weapon settings against each other in both directions. The
// fixture loads both, and the tests build the game's own records from the raw catalog items, then
// compare the collected ids with the roster as sets, so a missing entry fails as surely as an
// extra one. The log is cleared before a weapon or skin record is built and must stay empty, which
// turns a problem that is merely logged into a failure. Level values sit under keys made of a
// level number and one of these suffixes, so a weapon with 3 levels needs 36 of them.
const char* const kLevelSuffixes[] = {"_SC",      "_HC",          "_R_PlayerLevel", "_Damage",
                                      "_DeployTime", "_ReloadTime", "_AmmoPerClip", "_MaxAmmo",
                                      "_FireRate", "_Range",      "_Spread",        "_MovementSpeed"};

CustomDataTable CustomDataOf(const nlohmann::json& item) {
    // CustomData is JSON stored as text inside the item, so it needs a second parse. A missing
    // field or malformed text throws and ends the test.
    const nlohmann::json data = nlohmann::json::parse(item.at("CustomData").get<std::string>());
    CustomDataTable table;
    for (auto it = data.begin(); it != data.end(); ++it) {
        // Numbers have to be written as strings too, as the std::stoi on Total_Level_Count relies
        // on. A wrong type is reported but still copied, so one run lists all the offending keys
        // of an item.
        EXPECT_TRUE(it->is_string()) << item.at("ItemId") << " " << it.key();
        table[it.key()] = it.value();
    }
    return table;
}

class AuthoredCatalog : public torvex::test::WorldFixture {
protected:
    void SetUpWorld() override {
        auto settings = std::make_shared<WeaponsSettings>();
        JsonHelper::FromJson(World().GetAssets().ReadJson("settings/WeaponsSettings.json"), *settings);
        // Has to happen before Weapons() is used, since that returns the instance installed here.
        Settings<WeaponsSettings>::Init(settings, false);
        manager = engine::GameObject::Create("BackendDataManager")->AddComponent<BackendDataManager>();
        auto backendSettings = std::make_shared<BackendDataSettings>();
        JsonHelper::FromJson(World().GetAssets().ReadJson("backend/BackendDataSettings.json"), *backendSettings);
        manager->SetSettings(backendSettings);
        catalog = World().GetAssets().ReadJson("backend/catalog.json");
    }

    WeaponsSettings& Weapons() { return Settings<WeaponsSettings>::Instance(); }
    // An unknown class gives an empty list, and a loop over it would pass without checking a
    // thing. The set comparisons at the end of the tests catch that case.
    std::vector<nlohmann::json> Items(const std::string& itemClass) const {
        std::vector<nlohmann::json> items;
        for (const nlohmann::json& item : catalog.at("Catalog")) {
            if (item.at("ItemClass") == itemClass) items.push_back(item);
        }
        return items;
    }

    BackendDataManager* manager = nullptr;
    nlohmann::json catalog;
};

}  // namespace

WORLD_TEST_F(AuthoredCatalog, ItemsHaveTheBackendsShape) {
    EXPECT_EQ(catalog.at("CatalogVersion"), "OfflineCatalog");
    std::set<std::string> ids;
    const std::set<std::string> classes = {"Weapon", "WeaponSkin", "Store", "Chest"};
    for (const nlohmann::json& item : catalog.at("Catalog")) {
        const std::string id = item.at("ItemId").get<std::string>();
        // insert reports false in its second value when the id is already there. The other tests
        // collect ids in sets or maps, where a duplicate would vanish unnoticed.
        EXPECT_TRUE(ids.insert(id).second) << id << " is listed twice";
        EXPECT_TRUE(classes.contains(item.at("ItemClass").get<std::string>())) << id;
        EXPECT_EQ(item.at("CatalogVersion"), "OfflineCatalog") << id;
        EXPECT_TRUE(item.at("DisplayName").is_string()) << id;
        EXPECT_TRUE(item.at("Description").is_string() || item.at("Description").is_null()) << id;
        EXPECT_TRUE(item.at("Tags").is_array()) << id;
        EXPECT_TRUE(item.at("IsStackable").is_boolean()) << id;
        for (auto price = item.at("VirtualCurrencyPrices").begin(); price != item.at("VirtualCurrencyPrices").end(); ++price) {
            // The parser stores whole numbers from zero up as unsigned, so -1, 2.5 and "20" all
            // fail here. An item without prices passes.
            EXPECT_TRUE(price->is_number_unsigned()) << id << " " << price.key();
        }
        EXPECT_TRUE(nlohmann::json::parse(item.at("CustomData").get<std::string>()).is_object()) << id;
    }
}

WORLD_TEST_F(AuthoredCatalog, EveryWeaponHasItsLevelTable) {
    std::set<int> catalogIds;
    for (const nlohmann::json& item : Items("Weapon")) {
        const std::string id = item.at("ItemId").get<std::string>();
        const int weaponId = std::stoi(id);
        // std::stoi stops at the first character that is no digit and drops leading zeros, so "7b"
        // and "07" would both read as 7. Converting back lets just the plain form through.
        ASSERT_EQ(std::to_string(weaponId), id);
        catalogIds.insert(weaponId);
        const auto definition = Weapons().GetWeapon(weaponId);
        // Asserted, not merely expected, because the definition is dereferenced from here on.
        ASSERT_NE(definition, nullptr) << "catalog weapon " << id << " has no definition";
        EXPECT_EQ(item.at("DisplayName"), definition->Name());

        const CustomDataTable table = CustomDataOf(item);
        const int levels = std::stoi(table.at("Total_Level_Count").get<std::string>());
        EXPECT_GE(levels, 1) << id;
        // Levels count from 1 up to and including the total. The key's layout is left to LevelKey,
        // so the test does not repeat it.
        for (int k = 1; k <= levels; ++k) {
            for (const char* suffix : kLevelSuffixes) {
                const std::string key = PlayerInventoryHelper::LevelKey(suffix, std::to_string(k));
                EXPECT_TRUE(table.contains(key)) << id << " lacks " << key;
            }
        }
        // Drops entries from the previous weapon, so whatever is logged afterwards belongs to this
        // record.
        Logs().Clear();
        const CatalogWeaponData weapon(item.at("DisplayName"), definition, item.at("Tags"), table);
        EXPECT_TRUE(Logs().Entries().empty()) << id << "\n" << Logs().Dump();
        EXPECT_EQ(weapon.Price, definition->Price()) << id;
        for (const auto& [k, level] : weapon.Levels) {
            // Counts travel as one byte each.
            EXPECT_GT(level->AmmoPerClip, 0) << id;
            // The comparison is strict, so 254 is the highest count allowed and 255 stays out of
            // use, although a byte could hold it.
            EXPECT_LT(level->AmmoPerClip, 255) << id;
            EXPECT_LT(level->MaxAmmo, 255) << id;
            // A weapon with unlimited ammunition is exempt; for the others the maximum must cover
            // at least one full clip.
            if (!definition->Unlimited()) {
                EXPECT_GE(level->MaxAmmo, level->AmmoPerClip) << id;
            }
            EXPECT_GT(level->FireRate, 0.0f) << id;
            EXPECT_GT(level->Range, 0.0f) << id;
            EXPECT_GT(level->MovementSpeed, 0.0f) << id;
            // Level 1 has no predecessor. From level 2 on the price must rise strictly, while
            // damage and the required player level may stay the same. The at() throws if the level
            // numbers have a gap.
            if (k > 1) {
                const auto& previous = *weapon.Levels.at(k - 1);
                EXPECT_GT(level->SoftCurrencyPrice(), previous.SoftCurrencyPrice()) << id << " level " << k;
                EXPECT_GE(level->Damage, previous.Damage) << id << " level " << k;
                EXPECT_GE(level->BuyRequirements.at(Requirements::PlayerLevel),
                          previous.BuyRequirements.at(Requirements::PlayerLevel)) << id << " level " << k;
            }
        }
    }
    std::set<int> rosterIds;
    for (const auto& weapon : Weapons().AllWeaponData) rosterIds.insert(weapon->ID());
    // Equality covers both sides: a roster weapon without a catalog item and a catalog item
    // without a roster weapon.
    EXPECT_EQ(catalogIds, rosterIds);
}

WORLD_TEST_F(AuthoredCatalog, EverySkinMatchesARosterSkin) {
    std::set<std::pair<int, int>> catalogSkins;
    for (const nlohmann::json& item : Items("WeaponSkin")) {
        const std::string id = item.at("ItemId").get<std::string>();
        Logs().Clear();
        const CatalogSkinData skin(id, item.at("DisplayName"),
                                   PlayerInventoryHelper::GetCurrencies(item.at("VirtualCurrencyPrices")),
                                   CustomDataOf(item));
        EXPECT_TRUE(Logs().Entries().empty()) << id << "\n" << Logs().Dump();
        // Rebuilds the id from the parsed numbers: "12_3" must give weapon 12 and skin 3. An id
        // such as "12_03" would come back as "12_3" and fail.
        EXPECT_EQ(id, std::to_string(skin.WeaponId) + "_" + std::to_string(skin.SkinIndex));
        ASSERT_NE(skin.WeaponSkinData, nullptr) << id << " has no skin definition";
        EXPECT_EQ(skin.DisplayName, skin.WeaponSkinData->WeaponData()->Name() + " " + skin.WeaponSkinData->DisplayName());
        // Compares the whole array, so the category has to be the item's single tag.
        EXPECT_EQ(item.at("Tags"), nlohmann::json::array({ToString(skin.WeaponSkinData->SkinCategory())})) << id;
        catalogSkins.insert({skin.WeaponId, skin.SkinIndex});
    }
    // Weapon and index are kept as a pair, because an index alone does not say which weapon the
    // skin belongs to.
    std::set<std::pair<int, int>> rosterSkins;
    for (const auto& skin : Weapons().AllSkinData) rosterSkins.insert({skin->WeaponData()->ID(), skin->Index()});
    EXPECT_EQ(catalogSkins, rosterSkins);
}

WORLD_TEST_F(AuthoredCatalog, ChestsAndStoreItemsAreThereWithTheirPrices) {
    std::map<std::string, nlohmann::json> byId;
    for (const nlohmann::json& item : catalog.at("Catalog")) byId[item.at("ItemId")] = item;
    const auto price = [&](const std::string& id, const char* code) {
        // A currency the item lacks gives -1, so the expected price of 0 below cannot be met by a
        // missing entry. An unknown item id throws.
        return byId.at(id).at("VirtualCurrencyPrices").value(code, -1);
    };
    EXPECT_EQ(byId.at("StandardChest").at("ItemClass"), "Chest");
    EXPECT_EQ(byId.at("PremiumChest").at("ItemClass"), "Chest");
    EXPECT_EQ(price("StandardChest", "SC"), 20000);
    EXPECT_EQ(price("StandardChestx5", "SC"), 100000);
    // Five chests cost five times the single price, but twelve cost as much as ten: 200000 instead
    // of 240000. The premium chests follow the same pattern with 2000 instead of 2400.
    EXPECT_EQ(price("StandardChestx12", "SC"), 200000);
    EXPECT_EQ(price("PremiumChest", "HC"), 200);
    EXPECT_EQ(price("PremiumChestx5", "HC"), 1000);
    EXPECT_EQ(price("PremiumChestx12", "HC"), 2000);
    EXPECT_EQ(price("DailyChest", "ST"), 1);
    EXPECT_EQ(price("DailyChest", "RC"), 1);
    EXPECT_EQ(price("nonpurchaser_pack", "HC"), 0);
    // The bundle lists each chest as its own entry, so the size is the number of chests.
    EXPECT_EQ(byId.at("PremiumChestx12").at("Bundle").at("BundledItems").size(), 12u);
    EXPECT_EQ(byId.at("DailyChest").at("Bundle").at("BundledVirtualCurrencies").at("SC"), 2000);

    std::set<StoreCategory> categories;
    for (const nlohmann::json& item : Items("Store")) {
        const StoreItemData store(item.at("ItemId"), item.at("DisplayName"), item.value("Description", ""),
                                  manager->Settings()->GetStoreSprite(item.at("ItemId")), item.at("Tags"),
                                  item.at("VirtualCurrencyPrices"));
        EXPECT_GT(store.GetPrice(), 0) << store.Id;
        // "store/default" is the picture that stands for no entry in the backend settings, so a
        // store item must not end up with it.
        EXPECT_NE(store.Sprite, "store/default") << store.Id << " has no picture of its own";
        categories.insert(store.StoreItemType);
    }
    // Each of the three categories needs at least one store item, and an item of another category
    // fails the comparison too.
    EXPECT_EQ(categories, (std::set<StoreCategory>{StoreCategory::CurrencyExchange, StoreCategory::Gold, StoreCategory::Case}));
}
