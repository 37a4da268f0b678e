/*
 * Checks how item lists and script results become PlayerBackendData records, and the small helper
 * functions around that. Typed items model the local player's inventory and JSON models another
 * player's; both go through PlayerInventoryHelper, which resolves weapons and skins against the
 * catalog that CatalogWorld sets up. Room player ids for other players and bots come from a finder
 * callback held statically by the helper, so a test installs it with FindMember and the fixture
 * removes it afterwards. Bot inventories draw from the world's random generator, which is seeded
 * first to make the results repeatable.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "backend/BackendLocalLayer.h"
#include "backend/CatalogSkinData.h"
#include "backend/ChestData.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerInventoryHelper.h"
#include "backend/PlayerWeaponData.h"
#include "network/NetworkPlayer.h"
#include "platform/engine/Random.h"
#include "tests/backend/CatalogWorld.h"

using PlayerService::Data::PlayerBackendData;
using PlayerService::Data::PlayerWeaponData;
using PlayerService::Helper::PlayerInventoryHelper;
using Json = nlohmann::json;

namespace torvex::test {
namespace {

// Builds the typed form of an inventory item. Leaving uses out keeps RemainingUses unset rather
// than zero, which is how the weapon and skin items below are passed.
platform::backend::ItemInstance Item(const std::string& id, const std::string& itemClass, std::map<std::string, std::string> data = {},
                           std::optional<int32_t> uses = std::nullopt) {
    platform::backend::ItemInstance item;
    item.ItemId = id;
    item.ItemClass = itemClass;
    item.CustomData = std::move(data);
    item.RemainingUses = uses;
    return item;
}

// Another player's script result as the backend answers it.
Json OtherPlayer(Json statistics, Json inventory) {
    // Just the statistics and the inventory vary between tests. The display name is longer than
    // ten characters on purpose, so that the cut to "Rival With" shows up in the record.
    return {{"PlayFabId", "F00D"},
            {"InfoResultPayload",
             {{"AccountInfo", {{"Created", "2024-06-12T12:00:00.000Z"}}},
              {"PlayerProfile", {{"PlayerId", "F00D"}, {"DisplayName", "Rival With A Long Name"}}},
              {"PlayerStatistics", std::move(statistics)},
              {"UserInventory", std::move(inventory)},
              {"UserData", Json::object()}}}};
}

class InventoryFill : public CatalogWorld {
protected:
    // The finder is static state of the helper and would outlive the test that set it, so it is
    // removed before the world itself is taken down.
    void TearDownWorld() override {
        PlayerInventoryHelper::SetNetworkPlayerFinder(nullptr);
        CatalogWorld::TearDownWorld();
    }

    void FindMember(const std::string& backendId, int16_t roomPlayerId) {
        // The lambda captures by value because it is called long after FindMember has returned and
        // its parameters are gone. A backend id other than the given one yields null, which stands
        // for a player who is not in the room.
        PlayerInventoryHelper::SetNetworkPlayerFinder([=](const std::string& id) {
            return id == backendId ? std::make_shared<NetworkPlayer>(false, false, roomPlayerId, id, 0) : nullptr;
        });
    }
};

WORLD_TEST_F(InventoryFill, TheLocalInventoryFillsWeaponsSkinsAndChests) {
    PlayerBackendData record("LOCAL");
    record.SetDisplayName("Me");
    // One fill covers each branch: two weapons that differ, a repeated weapon, a skin the catalog
    // has, a skin it lacks, a chest, and two items whose class is not handled and which leave no
    // trace in the record.
    PlayerInventoryHelper::FillInventory(
        record, std::vector<platform::backend::ItemInstance>{Item("7", "Weapon", {{"Level", "2"}, {"Skin", "1"}}),
                                                   Item("9", "Weapon", {{"Level", "1"}, {"Skin", "0"}}),
                                                   Item("9", "Weapon", {{"Level", "1"}, {"Skin", "0"}}),
                                                   Item("7_2", "WeaponSkin"), Item("99_1", "WeaponSkin"),
                                                   Item("PremiumChest", "Chest", {}, 3), Item("gold_100", "Store"),
                                                   Item("12", "")});
    ASSERT_EQ(record.Weapons().size(), 2u);
    // The table is keyed by weapon id and so ends with 7 and 9, while the list gains an entry per
    // weapon item: 7, 9 and 9 again.
    EXPECT_EQ(record.PlayerWeaponDataList().size(), 3u) << "a second weapon 9 replaces the first in the table only";
    const auto& rifle = record.Weapons().at(7);
    EXPECT_EQ(rifle->Level(), 2);
    EXPECT_EQ(rifle->SkinId(), 1);
    // No finder is set in this test, yet wielder and owner are 1. A record built from another
    // player's JSON gets -1 in the same situation.
    EXPECT_EQ(rifle->WielderId(), 1);
    // Weapons from an inventory are templates with instance id 0; numbered instances come from
    // copying them.
    EXPECT_EQ(rifle->InstanceId(), 0);
    ASSERT_NE(rifle->OwnerProfile(), nullptr);
    EXPECT_EQ(rifle->OwnerProfile()->DisplayName, "Me");
    EXPECT_EQ(rifle->OwnerProfile()->BackendId, "LOCAL");
    EXPECT_EQ(rifle->OwnerProfile()->PlayerId, 1);
    EXPECT_EQ(record.Weapons().at(9)->OwnerProfile(), rifle->OwnerProfile()) << "one owner for the whole fill";

    ASSERT_EQ(record.WeaponSkins().size(), 1u);
    // The item id "7_2" splits into weapon 7 and skin 2, which become the outer and inner keys of
    // the skin table.
    EXPECT_EQ(record.WeaponSkins().at(7).at(2)->ItemId, "7_2");
    // This error comes from "99_1", whose weapon the catalog lacks. The item is skipped and the
    // fill carries on, since the chest listed after it still arrives.
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Add skin to inventory is null."));
    ASSERT_EQ(record.Chests().size(), 1u);
    EXPECT_EQ(record.Chests().at("PremiumChest")->RemainingUses, 3);

    // The two failures differ in kind: 300 does not fit the one-byte weapon id and fails while the
    // text is read, whereas 8 is a valid id that fails at the catalog lookup. Both exceptions
    // reach the caller of FillInventory.
    PlayerBackendData broken("LOCAL");
    EXPECT_THROW(PlayerInventoryHelper::FillInventory(broken, std::vector<platform::backend::ItemInstance>{Item("300", "Weapon")}),
                 std::invalid_argument);
    EXPECT_THROW(PlayerInventoryHelper::FillInventory(broken, std::vector<platform::backend::ItemInstance>{Item("8", "Weapon")}),
                 std::out_of_range)
        << "weapon 8 is not in the catalog";
}

WORLD_TEST_F(InventoryFill, AFillReplacesTheWeaponAndSkinTablesAndKeepsTheChests) {
    PlayerBackendData record("LOCAL");
    // Weapon 12, skin 2 of weapon 7 and a chest are put in by hand, so that whatever survives the
    // fill can be told apart from what it adds.
    const auto old12 = PlayerWeaponData::Create(12, 0, 1, 1, 0, Owner(1));
    record.AddWeaponToInventory("12", old12);
    record.AddSkinToInventory(CatalogSkinData::GetCatalogSkinData(7, 2));
    record.AddChestToInventory(std::make_shared<PlayerService::Data::ChestData>("StandardChest", 1));

    PlayerInventoryHelper::FillInventory(
        record, std::vector<platform::backend::ItemInstance>{Item("7", "Weapon"), Item("7_1", "WeaponSkin")});
    EXPECT_EQ(record.Weapons().size(), 1u);
    EXPECT_TRUE(record.Weapons().contains(7));
    ASSERT_EQ(record.WeaponSkins().size(), 1u);
    EXPECT_EQ(record.WeaponSkins().at(7).size(), 1u);
    // Skin 2 of weapon 7 was there before and is gone, even though the new fill also has a skin
    // for weapon 7: the table is rebuilt, not merged.
    EXPECT_TRUE(record.WeaponSkins().at(7).contains(1));
    EXPECT_TRUE(record.Chests().contains("StandardChest"));
    // The list is only appended to: the old weapon 12 plus the new weapon 7 make two, although the
    // table holds just weapon 7.
    EXPECT_EQ(record.PlayerWeaponDataList().size(), 2u) << "the list keeps what it had";

    // Another player's fill empties the weapons and leaves the skins alone.
    PlayerInventoryHelper::FillInventory(record, Json::array({{{"ItemId", "9"}, {"ItemClass", "Weapon"}}}));
    EXPECT_EQ(record.Weapons().size(), 1u);
    EXPECT_TRUE(record.Weapons().contains(9));
    EXPECT_EQ(record.WeaponSkins().size(), 1u);
}

WORLD_TEST_F(InventoryFill, AnotherPlayersResultBecomesARecordWithItsWeapons) {
    // The last entry has a value but no name. It must be passed over without costing the player
    // the rest of the record.
    const Json statistics = {{{"StatisticName", "Level"}, {"Value", 12}},
                             {{"StatisticName", "Experience"}, {"Value", 340}},
                             {{"StatisticName", "Kill"}, {"Value", 55}},
                             {{"StatisticName", "Death"}, {"Value", 40}},
                             {{"StatisticName", "Elo"}, {"Value", 1500}},
                             {{"Value", 3}}};
    // Weapon 9 carries no custom data and so falls back to level 1. The skin and the chest are
    // included to show that this path takes weapons alone.
    const Json inventory = {{{"ItemId", "7"}, {"ItemClass", "Weapon"}, {"CustomData", {{"Level", "3"}, {"Skin", "2"}}}},
                            {{"ItemId", "9"}, {"ItemClass", "Weapon"}},
                            {{"ItemId", "7_1"}, {"ItemClass", "WeaponSkin"}},
                            {{"ItemId", "PremiumChest"}, {"ItemClass", "Chest"}, {"RemainingUses", 2}}};

    // Outside a match no member is known.
    const auto alone = PlayerInventoryHelper::GetPlayerBackendData(OtherPlayer(statistics, inventory));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->ID(), "F00D");
    // Names are cut to ten characters: "Rival" is five, the space is the sixth and "With" fills
    // the rest.
    EXPECT_EQ(alone->DisplayName(), "Rival With");
    EXPECT_EQ(alone->Level(), 12);
    EXPECT_EQ(alone->Experience(), 340);
    EXPECT_EQ(alone->TotalKillCount(), 55);
    EXPECT_EQ(alone->TotalDeathCount(), 40);
    EXPECT_EQ(alone->TotalRoundCount(), 0);
    EXPECT_EQ(alone->Elo(), 1200) << "the Elo is not read";
    ASSERT_EQ(alone->Weapons().size(), 2u);
    EXPECT_TRUE(alone->WeaponSkins().empty());
    EXPECT_TRUE(alone->Chests().empty());
    EXPECT_EQ(alone->Weapons().at(7)->Level(), 3);
    EXPECT_EQ(alone->Weapons().at(7)->SkinId(), 2);
    EXPECT_EQ(alone->Weapons().at(9)->Level(), 1);
    // With no finder there is no room id to give, so both the wielder and the owner profile get
    // -1.
    EXPECT_EQ(alone->Weapons().at(7)->WielderId(), -1);
    EXPECT_EQ(alone->Weapons().at(7)->OwnerProfile()->PlayerId, -1);

    // The same payload now resolves "F00D" to room player 4, and that id reaches the weapons and
    // their shared owner details.
    FindMember("F00D", 4);
    const auto inMatch = PlayerInventoryHelper::GetPlayerBackendData(OtherPlayer(statistics, inventory));
    ASSERT_NE(inMatch, nullptr);
    EXPECT_EQ(inMatch->Weapons().at(7)->WielderId(), 4);
    EXPECT_EQ(inMatch->Weapons().at(9)->OwnerProfile()->PlayerId, 4);
    EXPECT_EQ(inMatch->Weapons().at(9)->OwnerProfile()->DisplayName, "Rival With");
}

WORLD_TEST_F(InventoryFill, AResultOfAnotherShapeGivesNoRecord) {
    // Starts from a well-formed result and removes one key, so a null record can be blamed on the
    // missing statistics and nothing else.
    Json withoutStatistics = OtherPlayer(Json::array(), Json::array());
    withoutStatistics["InfoResultPayload"].erase("PlayerStatistics");
    // Weapon 8 makes a direct fill throw; here the failure ends as a null record and a log entry
    // instead of an exception.
    Json unknownWeapon = OtherPlayer(Json::array(), {{{"ItemId", "8"}, {"ItemClass", "Weapon"}}});
    const Json shapes[] = {withoutStatistics, unknownWeapon, Json::array(), Json("text"),
                           Json{{"PlayFabId", "F00D"}}};
    for (const Json& shape : shapes) {
        EXPECT_EQ(PlayerInventoryHelper::GetPlayerBackendData(shape), nullptr) << shape.dump();
    }
    // The log is not cleared inside the loop, so this counts one message for each of the five
    // shapes.
    EXPECT_EQ(Logs().CountContaining("cannot be read"), 5);

    // A single statistic of the wrong type is milder than a wrong shape: the record is still made
    // and its level stays 0. The empty inventory is accepted too.
    const auto unreadableLevel =
        PlayerInventoryHelper::GetPlayerBackendData(OtherPlayer({{{"StatisticName", "Level"}, {"Value", "x"}}}, Json::array()));
    ASSERT_NE(unreadableLevel, nullptr);
    EXPECT_EQ(unreadableLevel->Level(), 0);
}

// The catalog of the world has weapons 7 (3 levels, skins 0 to 2), 9, 12 (no skins) and 21.
WORLD_TEST_F(InventoryFill, SeededBotInventoriesFollowTheLevelSplit) {
    FindMember("BOT-1", 6);
    // A fixed seed makes the whole run repeatable, so the share checks below cannot pass on one
    // run and fail on the next.
    World().GetRandom().Seed(20240612);
    std::map<int32_t, int32_t> levels;
    std::set<int32_t> riflesSkins;
    constexpr int32_t kBots = 2000;
    for (int32_t bot = 0; bot < kBots; ++bot) {
        PlayerBackendData record("BOT-1");
        PlayerInventoryHelper::FillInventorRandom(record);
        // A bot gets one weapon for each of the four in the catalog.
        ASSERT_EQ(record.Weapons().size(), 4u);
        for (const auto& [weaponId, instance] : record.Weapons()) {
            // Levels are tallied over all weapons because the draw ignores how many levels a
            // weapon has: weapon 7 has three and can still be dealt level 5.
            ++levels[instance->Level()];
            EXPECT_EQ(instance->InstanceId(), 0);
            EXPECT_EQ(instance->UniqueId(), 0);
            EXPECT_EQ(instance->WielderId(), 6);
            if (weaponId == 7) riflesSkins.insert(instance->SkinId());
            if (weaponId == 12) {
                EXPECT_EQ(instance->SkinId(), 0);
            }
            // A level past the catalog's last one reads the first level's data.
            if (weaponId == 7 && instance->Level() > 3) {
                EXPECT_EQ(instance->LevelData()->Level, 1);
            }
        }
    }
    // Four weapons for 2000 bots give 8000 draws. For independent draws the share of level 1 has a
    // standard deviation of about 0.0056, so the tolerance of 0.02 leaves ample room.
    const double total = 4.0 * kBots;
    const std::map<int32_t, double> expected{{1, 0.5}, {2, 0.2}, {3, 0.1}, {4, 0.1}, {5, 0.1}};
    // Indexing the map inserts a zero for a level that was not dealt, which fails the share check
    // here. The size check after it therefore catches levels outside 1 to 5.
    for (const auto& [level, share] : expected) EXPECT_NEAR(levels[level] / total, share, 0.02) << "level " << level;
    EXPECT_EQ(levels.size(), 5u);
    EXPECT_EQ(riflesSkins, (std::set<int32_t>{0, 1})) << "the weapon's last skin is never dealt";

    // The same seed deals the same inventory.
    const auto deal = [&] {
        // Seeding inside the lambda restarts the sequence on each call; seeded once outside, the
        // second deal would continue where the first stopped.
        World().GetRandom().Seed(7);
        PlayerBackendData record("BOT-1");
        PlayerInventoryHelper::FillInventorRandom(record);
        std::vector<std::pair<int32_t, int32_t>> dealt;
        for (const auto& [weaponId, instance] : record.Weapons()) dealt.emplace_back(instance->Level(), instance->SkinId());
        return dealt;
    };
    EXPECT_EQ(deal(), deal());

    PlayerBackendData fixedOwner("BOT-2");
    // The finder does not know "BOT-2", so the ids can only come from the argument 9. This
    // overload also gives level 1 to each weapon instead of drawing one.
    PlayerInventoryHelper::FillInventorRandom(fixedOwner, 9);
    for (const auto& [weaponId, instance] : fixedOwner.Weapons()) {
        EXPECT_EQ(instance->Level(), 1);
        EXPECT_EQ(instance->WielderId(), 9);
        EXPECT_EQ(instance->OwnerProfile()->PlayerId, 9);
    }
}

TEST(InventoryHelperFunctions, BotLevelsSplitAtTheirBounds) {
    // Each pair sits on either side of a bound. Draws from 0 to 99 split into 50 for level 1, 20
    // for level 2 and 10 each for levels 3, 4 and 5.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1},  {49, 1}, {50, 2}, {69, 2}, {70, 3},
                                                 {79, 3}, {80, 4}, {89, 4}, {90, 5}, {99, 5}};
    for (const auto& [draw, level] : cases) EXPECT_EQ(PlayerInventoryHelper::BotLevel(draw), level) << draw;
}

WORLD_TEST(InventoryHelperFunctions, OnlyUnmetPlayerLevelsOfTheLocalPlayerAreLacking) {
    const std::map<Requirements, int32_t> requirements{{Requirements::PlayerLevel, 10}};
    // Without a local layer nothing can be judged as met, so the whole set comes back as lacking
    // and an error is logged.
    EXPECT_EQ(PlayerInventoryHelper::GetLackRequirements(requirements), requirements);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "without the local player's data"));

    auto* layer = engine::GameObject::Create("BackendLocalLayer")->AddComponent<PlayerService::Local::BackendLocalLayer>();
    // The bound is inclusive: level 9 lacks a requirement of 10, and level 10 meets it.
    layer->Level = 9;
    EXPECT_EQ(PlayerInventoryHelper::GetLackRequirements(requirements), requirements);
    layer->Level = 10;
    EXPECT_TRUE(PlayerInventoryHelper::GetLackRequirements(requirements).empty());
    EXPECT_TRUE(PlayerInventoryHelper::GetLackRequirements({}).empty());
}

TEST(InventoryHelperFunctions, TextsSplitIntoIntegers) {
    // The minus sign belongs to the number, so "-4" survives the split at underscores.
    EXPECT_EQ(PlayerInventoryHelper::SplitToInt("3_-4_1000", '_'), (std::vector<int32_t>{3, -4, 1000}));
    EXPECT_EQ(PlayerInventoryHelper::SplitToInt("12", '_'), (std::vector<int32_t>{12}));
    // An empty part between two separators is an error, neither skipped nor read as 0.
    EXPECT_THROW(PlayerInventoryHelper::SplitToInt("3__4", '_'), std::invalid_argument);
    EXPECT_THROW(PlayerInventoryHelper::SplitToInt("3_x", '_'), std::invalid_argument);
}

}  // namespace
}  // namespace torvex::test
