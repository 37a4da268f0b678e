/*
 * Checks how weapon definitions in JSON become weapon and skin objects, from a single definition
 * held in memory, through a list of files in a temporary folder, to the authored roster loaded at
 * start-up. The tests on single definitions take a valid knife, change one member and look at the
 * result or at the text of the AssetError. ReadWeapon throws on the first kind of trouble it
 * meets, whereas LoadRoster logs the error, leaves that file out and goes on. The order of the
 * paths matters there, because of two files with the same id the earlier one is kept.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "boot/SettingsList.h"
#include "combat/WeaponFireSettings.h"
#include "combat/WeaponRosterLoader.h"
#include "combat/WeaponsSettings.h"
#include "core/JsonHelper.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "tests/support/WorldFixture.h"

namespace {

// Parsed anew on each call, so callers may edit the result freely. The skin indices 0 and 3 leave
// a gap, which is allowed, and members such as AimType are absent so that their defaults can be
// seen.
nlohmann::json Knife() {
    return nlohmann::json::parse(R"({
        "ID": 9, "Name": "Knife", "WeaponType": "Melee", "SlotType": "Melee",
        "Unlimited": true, "OneInstanceRule": true,
        "Skins": [ { "Index": 0, "DisplayName": "Factory", "IsDefault": true, "SkinCategory": "Common" },
                   { "Index": 3, "DisplayName": "Gold", "SkinCategory": "Legendary", "LockedClickAction": "Promotions" } ]
    })");
}

// Passes the definition in directly; the path only labels the messages, and no file of that name
// is read. Only AssetError is caught, so another exception type ends the calling test as a
// failure.
std::string ErrorOf(const nlohmann::json& json) {
    const engine::Assets assets;  // the authored assets folder
    WeaponRosterLoader loader(assets);
    try {
        loader.ReadWeapon(json, "weapons/test.json");
    } catch (const engine::AssetError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(WeaponRosterLoader, ReadsADefinitionWithItsSkinsAndDefaults) {
    const engine::Assets assets;  // the authored assets folder
    WeaponRosterLoader loader(assets);
    const WeaponRosterLoader::LoadedWeapon loaded = loader.ReadWeapon(Knife(), "weapons/test.json");
    const WeaponData& knife = *loaded.Weapon;
    EXPECT_EQ(knife.ID(), 9);
    EXPECT_EQ(knife.Name(), "Knife");
    EXPECT_EQ(knife.WeaponType(), WeaponTypes::Melee);
    EXPECT_EQ(knife.SlotType(), SlotTypes::Melee);
    EXPECT_TRUE(knife.Unlimited());
    EXPECT_TRUE(knife.OneInstanceRule());
    // The defaults of a new definition.
    EXPECT_TRUE(knife.ShowInWeaponsWindow());
    EXPECT_FLOAT_EQ(knife.RagdollForceMultiplier(), 0.5f);
    EXPECT_EQ(knife.AimType(), AimTypes::None);
    // Naming no tuning file is valid and leaves the pointer null; only a named file that cannot be
    // found is an error.
    EXPECT_EQ(knife.WeaponFireSettings(), nullptr);

    ASSERT_EQ(loaded.Skins.size(), 2u);
    EXPECT_TRUE(loaded.Skins[0]->IsDefault());
    EXPECT_FALSE(loaded.Skins[1]->IsDefault());
    // Index comes from the definition and is not the place in the list: the skin at place 1 has
    // index 3.
    EXPECT_EQ(loaded.Skins[1]->Index(), 3);
    EXPECT_EQ(loaded.Skins[1]->SkinCategory(), SkinCategory::Legendary);
    EXPECT_EQ(loaded.Skins[1]->LockedClickAction(), LockedClickAction::Promotions);
    // The skin refers back to the very object returned as the weapon, not to an equal copy.
    EXPECT_EQ(loaded.Skins[1]->WeaponData(), loaded.Weapon);
}

TEST(WeaponRosterLoader, ErrorsNameTheFileAndTheMember) {
    struct Case {
        const char* name;
        const char* member;
        // Because null stands for removal, this table cannot express a member that is present with
        // the value null.
        nlohmann::json value;  // null: the member is removed
        const char* expected;
    };
    // The row with ID 256, one above the largest byte, must give a text containing both "Asset
    // weapons/test.json: " and "ID: 256 is outside 0 .. 255". The fragments for families stop
    // early, so they do not depend on the whole list of names.
    const Case cases[] = {
        {"missing id", "ID", nullptr, "weapons/test.json: ID: is required"},
        {"id beyond a byte", "ID", 256, "ID: 256 is outside 0 .. 255"},
        {"unknown family", "WeaponType", "Laser", "WeaponType: expected one of Pistol, Shotgun"},
        {"family as a number", "WeaponType", 6, "WeaponType: expected one of"},
        {"flag as text", "Unlimited", "yes", "Unlimited: expected true or false"},
        {"misspelt member", "AimFov", 40, "AimFov: is not a known member"},
        {"missing tuning file", "WeaponFireSettings", "weapons/tuning/none.json", "WeaponFireSettings: Asset weapons/tuning/none.json"},
        {"no skins", "Skins", nlohmann::json::array(), "Skins: a weapon needs a skin of index 0"},
    };
    for (const Case& c : cases) {
        // A fresh definition for each row, so one row's damage cannot cause the error expected
        // from the next.
        nlohmann::json json = Knife();
        if (c.value.is_null()) {
            json.erase(c.member);
        } else {
            // Overwrites a member the knife has, such as ID, and adds one it lacks, such as
            // AimFov.
            json[c.member] = c.value;
        }
        const std::string error = ErrorOf(json);
        EXPECT_NE(error.find("Asset weapons/test.json: "), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }

    nlohmann::json repeated = Knife();
    // The number in Skins[1] is the place in the array, counted from 0; the repeated value is the
    // Index member inside it.
    repeated["Skins"][1]["Index"] = 0;
    EXPECT_NE(ErrorOf(repeated).find("Skins[1].Index: 0 is the index of an earlier skin"), std::string::npos);
    nlohmann::json category = Knife();
    category["Skins"][1]["SkinCategory"] = "Mythic";
    EXPECT_NE(ErrorOf(category).find("Skins[1].SkinCategory: expected one of Common"), std::string::npos);
    nlohmann::json nonDefault = Knife();
    nonDefault["Skins"][1]["IsDefault"] = true;
    EXPECT_NE(ErrorOf(nonDefault).find("Skins[1].IsDefault"), std::string::npos);
}

WORLD_TEST(WeaponRosterLoader, ABadFileIsLeftOutAndTheRestLoads) {
    torvex::test::TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "weapons");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the loader reads it. It does not create folders, hence the call above.
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder.Path() / "weapons" / name) << text;
    };
    nlohmann::json second = Knife();
    second["ID"] = 10;
    write("knife.json", Knife().dump());
    write("broken.json", "{ \"ID\": 3, ");
    write("twin.json", Knife().dump());
    write("second.json", second.dump());
    const engine::Assets assets(folder.Path());
    WeaponRosterLoader loader(assets);
    std::vector<std::shared_ptr<WeaponData>> weapons;
    std::vector<std::shared_ptr<WeaponSkinData>> skins;
    // The twin follows the knife and is therefore the one refused. The good file comes last to
    // show that loading goes on after three failures.
    loader.LoadRoster({"weapons/knife.json", "weapons/broken.json", "weapons/missing.json", "weapons/twin.json",
                       "weapons/second.json"},
                      weapons, skins);
    ASSERT_EQ(weapons.size(), 2u);
    EXPECT_EQ(weapons[0]->ID(), 9);
    EXPECT_EQ(weapons[1]->ID(), 10);
    // Two weapons with two skins each; the refused twin must not leave its skins behind.
    EXPECT_EQ(skins.size(), 4u);
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 3);
    EXPECT_TRUE(Logs().Contains("Asset weapons/broken.json"));
    EXPECT_TRUE(Logs().Contains("Asset weapons/missing.json"));
    EXPECT_TRUE(Logs().Contains("Asset weapons/twin.json: ID: 9 is the id of an earlier weapon"));
}

WORLD_TEST(WeaponRoster, TheAuthoredRosterLoadsAtStartUpWithoutErrors) {
    SettingsList::AddSettingsInitter();
    for (const engine::LogEntry& entry : Logs().Entries()) {
        // Start-up also logs for other settings, so only messages that mention the weapon settings
        // or files are judged.
        const bool ours = entry.message.find("WeaponsSettings") != std::string::npos ||
                          entry.message.find("weapons/") != std::string::npos;
        // Relies on the order of LogType: Warning and whatever ranks above it count as failures.
        EXPECT_FALSE(entry.type >= engine::LogType::Warning && ours) << entry.message;
    }
    WeaponsSettings& settings = Settings<WeaponsSettings>::Instance();

    std::set<WeaponTypes> families;
    for (const auto& weapon : settings.AllWeaponData) families.insert(weapon->WeaponType());
    EXPECT_EQ(families.size(), 8u);
    // Lower bounds, so that weapons can be added to a family without touching the test.
    EXPECT_GE(settings.GetAllWeapons(WeaponTypes::Pistol).size(), 2u);
    EXPECT_GE(settings.GetAllWeapons(WeaponTypes::Submachine).size(), 2u);
    EXPECT_GE(settings.GetAllWeapons(WeaponTypes::Rifle).size(), 3u);
    EXPECT_GE(settings.GetAllWeapons(WeaponTypes::SniperRifle).size(), 2u);

    // The roles the game gives to particular ids.
    EXPECT_EQ(settings.GetWeapon(8)->SlotType(), SlotTypes::Secondary);
    EXPECT_EQ(settings.GetWeapon(9)->WeaponType(), WeaponTypes::Melee);
    EXPECT_EQ(settings.GetWeapon(21)->WeaponType(), WeaponTypes::Special);
    EXPECT_FALSE(settings.GetWeapon(21)->ShowInWeaponsWindow());
    // An id without a weapon gives null and no exception, up to 255, the largest id a definition
    // may have.
    EXPECT_EQ(settings.GetWeapon(25), nullptr);
    EXPECT_EQ(settings.GetWeapon(255), nullptr);
    ASSERT_NE(settings.DefaultSelectedWeapon(), nullptr);

    for (const auto& weapon : settings.AllWeaponData) {
        const int32_t count = settings.GetWeaponSkinCount(weapon->ID());
        EXPECT_GE(count, 3) << weapon->Name();
        EXPECT_LE(count, 6) << weapon->Name();
        EXPECT_TRUE(settings.GetSkin(weapon->ID(), 0)->IsDefault()) << weapon->Name();
        // Weapons of one family share their tuning files.
        for (const auto& other : settings.GetAllWeapons(weapon->WeaponType())) {
            if (weapon->WeaponType() == WeaponTypes::Rifle || weapon->WeaponType() == WeaponTypes::Submachine) {
                // Equal pointers mean that one loaded tuning object is shared, not that two files
                // have like contents.
                EXPECT_EQ(other->WeaponFireSettings(), weapon->WeaponFireSettings());
            }
        }
    }
    // Two null pointers would also pass the comparison above, so one weapon is checked to have
    // tuning at all.
    EXPECT_NE(settings.GetWeapon(1)->WeaponFireSettings(), nullptr);
}
