/*
 * Runs the server scripts for upgrading a weapon and equipping a skin, and checks both the code
 * they answer and the player's stored state. Each test first sets levels, currencies or items
 * directly on the server, then runs the script as the player would. A snapshot taken between the
 * two shows whether a refused request left everything as it was. Code "5" is the answer to a
 * request that was carried out; the other codes here are refusals.
 */
#include "tests/platform/backend/ScriptTestSupport.h"

namespace torvex::test {
namespace {

using Json = nlohmann::json;

class WeaponScripts : public ::testing::Test {
protected:
    platform::backend::BackendResult<Json> Upgrade(int32_t weaponId, const std::string& currency,
                                         const std::string& catalog = "OfflineCatalog") {
        return server.Run(player, "RequestUpgradeWeapon",
                          {{"WeaponId", weaponId}, {"CurrencyType", currency}, {"CatalogVersion", catalog}});
    }

    // Must stay above player, whose initialiser logs in through it.
    ScriptServer server;
    std::string player = server.Login("TX-weapons");
};

// Weapon 1 of the shipped catalog: level 2 costs 4000 "SC" or 30 "HC" and needs player level 5;
// it has 5 levels.
TEST_F(WeaponScripts, AnUpgradeThatIsRefusedAnswersItsCodeAndChangesNothing) {
    struct Case {
        const char* what;
        int32_t weaponId;
        const char* currency;
        const char* weaponLevel;
        int32_t playerLevel;
        int32_t softCurrency;
        int32_t hardCurrency;
        const char* catalog;
        const char* code;
    };
    // Each row fails one condition and meets the others amply, so the code can only come from that
    // one: 3999 coins against a price of 4000, or player level 4 where 5 is needed. An empty
    // weaponLevel stands for a weapon the player does not have.
    const Case cases[] = {
        {"too little soft currency", 1, "SC", "1", 5, 3999, 100, "OfflineCatalog", "6"},
        {"too little hard currency", 1, "HC", "1", 5, 100000, 29, "OfflineCatalog", "6"},
        {"below the required player level", 1, "SC", "1", 4, 100000, 100, "OfflineCatalog", "0"},
        {"beyond the last level", 1, "SC", "5", 40, 1000000, 1000, "OfflineCatalog", "7"},
        {"a currency the level is not sold for", 1, "ST", "1", 5, 100000, 100, "OfflineCatalog", "1"},
        {"a weapon not owned", 2, "SC", "", 40, 100000, 100, "OfflineCatalog", "2"},
        {"a weapon not in the catalog", 99, "SC", "", 40, 100000, 100, "OfflineCatalog", "2"},
        {"another catalog version", 1, "SC", "1", 5, 100000, 100, "OtherCatalog", "9"},
    };
    for (const Case& c : cases) {
        // The rows share one player, so weapon 1 stays owned in later rows; those for missing
        // weapons use ids 2 and 99.
        if (*c.weaponLevel) server.SetWeapon(player, std::to_string(c.weaponId), c.weaponLevel, "0");
        server.SetStatistic(player, "Level", c.playerLevel);
        server.SetCurrency(player, "SC", c.softCurrency);
        server.SetCurrency(player, "HC", c.hardCurrency);
        // Taken after the setup, so only the script's own changes can make a difference.
        const Json before = server.Snapshot(player);
        const auto result = Upgrade(c.weaponId, c.currency, c.catalog);
        EXPECT_EQ(CodeOf(result), c.code) << c.what;
        EXPECT_EQ(server.Snapshot(player), before) << c.what;
    }
}

TEST_F(WeaponScripts, AnUpgradePaysTheCatalogPriceOfTheNextLevelOnly) {
    // Skin "3" is there to show that an upgrade rewrites the level and leaves the skin alone.
    server.SetWeapon(player, "1", "1", "3");
    server.SetStatistic(player, "Level", 5);
    server.SetCurrency(player, "SC", 4000);
    EXPECT_EQ(CodeOf(Upgrade(1, "SC")), "5");
    EXPECT_EQ(server.Weapon(player, "1"), (std::map<std::string, std::string>{{"Level", "2"}, {"Skin", "3"}}));
    EXPECT_EQ(server.Currencies(player).at("SC"), 0) << "exactly the price, leaving 0";

    // Level 3 costs 10000 "SC" or 75 "HC" and needs player level 8.
    server.SetCurrency(player, "HC", 75);
    // The 75 "HC" are enough, but player level 5 is below 8. The refusal takes nothing, which lets
    // the same 75 pay for the upgrade once the level is raised.
    EXPECT_EQ(CodeOf(Upgrade(1, "HC")), "0");
    server.SetStatistic(player, "Level", 8);
    EXPECT_EQ(CodeOf(Upgrade(1, "HC")), "5");
    EXPECT_EQ(server.Weapon(player, "1").at("Level"), "3");
    EXPECT_EQ(server.Currencies(player).at("HC"), 0);
}

TEST_F(WeaponScripts, OnlyAnOwnedSkinCanBeEquippedOnAnOwnedWeapon) {
    // The item id joins weapon and skin: "1_2" is skin 2 of weapon 1. Nothing grants the weapon
    // here, since a new player already has it.
    server.Grant(player, "1_2", "WeaponSkin");
    const auto equip = [&](int32_t weapon, int32_t skin) {
        return CodeOf(server.Run(player, "RequestEquipSkin", {{"WeaponId", weapon}, {"SkinId", skin}}));
    };
    const Json before = server.Snapshot(player);
    EXPECT_EQ(equip(1, 3), "3");
    EXPECT_EQ(equip(1, -1), "3");
    // Skin 0 needs no grant, so this refusal is about the weapon alone.
    EXPECT_EQ(equip(2, 0), "2") << "weapon 2 is not owned";
    EXPECT_EQ(server.Snapshot(player), before);

    EXPECT_EQ(equip(1, 2), "5");
    EXPECT_EQ(server.Weapon(player, "1").at("Skin"), "2");
    EXPECT_EQ(equip(1, 0), "5") << "the default skin comes with the weapon";
    EXPECT_EQ(server.Weapon(player, "1").at("Skin"), "0");
}

}  // namespace
}  // namespace torvex::test
