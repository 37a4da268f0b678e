/*
 * Exercises the weapon settings object through rosters built in memory, and one camera shake
 * evaluation. The helpers turn short JSON weapons into loaded weapon and skin objects by way of
 * the real roster loader, so the tests start from the same objects that a parsed file would give.
 * The lookups then run over two shared lists, weapons and skins, whose order decides the results.
 * Tests that alter a skin or add one do so before the first skin lookup, because that lookup works
 * from a table built over the list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "combat/CameraShakeSettings.h"
#include "combat/WeaponRosterLoader.h"
#include "combat/WeaponsSettings.h"
#include "core/EventManager.h"
#include "core/events/EventBuyUpgradeComplete.h"
#include "platform/engine/Assets.h"
#include "tests/support/WorldFixture.h"

namespace {

// With no skin list given, the weapon gets the single skin 0. Names derive from the numbers, so
// weapon 7 is "W7" and its skin 1 is "S1".
nlohmann::json Weapon(int id, const char* type, std::vector<int> skinIndices = {0}) {
    nlohmann::json json = {{"ID", id}, {"Name", "W" + std::to_string(id)}, {"WeaponType", type}, {"SlotType", "Primary"}};
    json["Skins"] = nlohmann::json::array();
    for (int index : skinIndices) json["Skins"].push_back({{"Index", index}, {"DisplayName", "S" + std::to_string(index)}});
    return json;
}

// A settings asset with the given weapons (each with its skins) and default arm materials.
WeaponsSettings Roster(const std::vector<nlohmann::json>& weapons) {
    WeaponsSettings settings;
    const engine::Assets assets;  // the authored assets folder
    WeaponRosterLoader loader(assets);
    for (const nlohmann::json& json : weapons) {
        WeaponRosterLoader::LoadedWeapon loaded = loader.ReadWeapon(json, "test");
        settings.AllWeaponData.push_back(loaded.Weapon);
        // Skins are appended weapon by weapon, so the flat list keeps roster order. Weapon 7 with
        // skins 0, 1, 2 followed by weapon 9 with skin 0 puts weapon 9's skin at position 3; tests
        // below index the list on that basis.
        settings.AllSkinData.insert(settings.AllSkinData.end(), loaded.Skins.begin(), loaded.Skins.end());
    }
    // Only the two arm material keys are present, and the lists filled above must survive this
    // call: keys that are absent leave their fields alone.
    JsonHelper::FromJson(nlohmann::json{{"_defaultHandMaterialBlueTeam", "hands/blue"},
                                        {"_defaultHandMaterialRedTeam", "hands/red"}},
                         settings);
    return settings;
}

std::vector<int> Ids(const std::vector<std::shared_ptr<WeaponData>>& weapons) {
    std::vector<int> ids;
    for (const auto& weapon : weapons) ids.push_back(weapon->ID());
    return ids;
}

}  // namespace

WORLD_TEST(WeaponsSettings, WeaponLookupsFollowTheListOrder) {
    WeaponsSettings settings = Roster({Weapon(44, "Rifle"), Weapon(3, "Pistol"), Weapon(7, "Rifle"), Weapon(9, "Melee")});
    EXPECT_EQ(settings.GetWeapon(7)->ID(), 7);
    // 300 and 44 - 256 = -212 both become 44 when cut down to one byte, and weapon 44 exists. A
    // lookup that narrowed the id would find it instead of returning null.
    EXPECT_EQ(settings.GetWeapon(300), nullptr);
    EXPECT_EQ(settings.GetWeapon(44 - 256), nullptr);
    EXPECT_EQ(settings.GetWeapon(5), nullptr);
    EXPECT_EQ(Ids(settings.GetAllWeapons(WeaponTypes::Rifle)), (std::vector<int>{44, 7}));
    // A type asked for twice contributes its weapons twice; nothing removes duplicates.
    EXPECT_EQ(Ids(settings.GetAllWeapons({WeaponTypes::Rifle, WeaponTypes::Rifle})), (std::vector<int>{44, 7, 44, 7}));
    // The requested types set the outer order and the list order applies only within a type, so 9
    // comes before 3 although 3 is listed first.
    EXPECT_EQ(Ids(settings.GetAllWeapons({WeaponTypes::Melee, WeaponTypes::Pistol})), (std::vector<int>{9, 3}));
    EXPECT_TRUE(settings.GetAllWeapons(std::vector<WeaponTypes>{}).empty());
    EXPECT_TRUE(settings.GetAllWeapons(WeaponTypes::Special).empty());

    // Equal by id even as different assets; never equal to a missing one.
    const WeaponsSettings twin = Roster({Weapon(7, "Shotgun")});
    EXPECT_TRUE(*twin.GetWeapon(7) == *settings.GetWeapon(7));
    EXPECT_FALSE(settings.GetWeapon(7)->Equals(settings.GetWeapon(3).get()));
    EXPECT_FALSE(settings.GetWeapon(7)->Equals(nullptr));
}

WORLD_TEST(WeaponsSettings, SkinTableFillsArmMaterialsAndKeepsThem) {
    WeaponsSettings settings = Roster({Weapon(7, "Rifle", {0, 1, 2}), Weapon(9, "Melee", {0})});
    // Set before any skin lookup, so that filling in the defaults meets one skin that already has
    // its own red material. Its blue one stays unset and must take the default.
    settings.AllSkinData[1]->SetHandMaterialRedTeam("hands/own-red");
    EXPECT_EQ(settings.GetWeaponSkinCount(7), 3);
    EXPECT_EQ(settings.GetWeaponSkinCount(8), 0);
    const auto skin = settings.GetSkin(7, 1);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->Index(), 1);
    EXPECT_EQ(skin->HandMaterialBlueTeam(), "hands/blue");
    EXPECT_EQ(skin->HandMaterialRedTeam(), "hands/own-red");
    // Written into the skin itself: a copy of the settings sees the same objects.
    EXPECT_EQ(settings.AllSkinData[0]->HandMaterialRedTeam(), "hands/red");
    const WeaponsSettings copy = settings;
    EXPECT_EQ(copy.AllSkinData[2], settings.AllSkinData[2]);

    EXPECT_EQ(settings.GetSkin(7, 5), nullptr);
    EXPECT_EQ(settings.GetSkin(8, 0), nullptr);
    // Two errors in total, matching the two lookups just above that gave null.
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 2);
    // The list also holds a skin of weapon 9. A pick spread evenly over all four skins would miss
    // it in twenty draws only about 0.3% of the time.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(settings.GetRandomSkin(7)->WeaponData()->ID(), 7);
}

WORLD_TEST(WeaponsSettings, ARepeatedSkinIndexIsReportedAndTheFirstKept) {
    WeaponsSettings settings = Roster({Weapon(7, "Rifle", {0, 1}), Weapon(8, "Rifle", {0})});
    // Same index as skin 1 of weapon 7, added after the loader (which refuses such files).
    auto repeated = std::make_shared<WeaponSkinData>();
    repeated->SetIndex(1);
    repeated->SetWeaponData(settings.GetWeapon(7));
    // Position 2 puts the repeat right after the original and ahead of weapon 8's skin. The checks
    // below can then tell keeping the first from keeping the last, and skipping the repeat from
    // stopping at it.
    settings.AllSkinData.insert(settings.AllSkinData.begin() + 2, repeated);
    EXPECT_EQ(settings.GetSkin(7, 1), settings.AllSkinData[1]);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Skin 1 of weapon 7 is listed twice"));
    // The build went on past the repeat.
    EXPECT_NE(settings.GetSkin(8, 0), nullptr);
}

WORLD_TEST(WeaponsSettings, SelectionsAndTheUpgradeMessage) {
    WeaponsSettings settings;
    // Here the weapons are given as asset paths, so the test depends on those two authored files
    // carrying the ids 8 and 1.
    JsonHelper::FromJson(nlohmann::json{{"AllWeaponData", {"weapons/vanguard_ar.json", "weapons/warden_p9.json"}},
                                        {"_defaultSelectedWeapon", 8}},
                         settings);
    EXPECT_EQ(settings.SelectedWeaponId(), 8);
    settings.SelectedWeaponData = settings.GetWeapon(1);
    EXPECT_EQ(settings.SelectedWeaponId(), 1);

    JsonHelper::FromJson(nlohmann::json{{"_defaultSelectedWeapon", 99}}, settings);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "_defaultSelectedWeapon 99"));
    settings.SelectedWeaponData = nullptr;
    EXPECT_EQ(settings.SelectedWeaponId(), 0);

    int sent = 0;
    struct Listener {
        int* sent;
        // Adds 1 for a null upgrade and 100 for any other, so a total of 1 proves both that one
        // message arrived and that it carried no upgrade. The counter is reached through a pointer
        // because a local struct cannot use the function's variables.
        void On(EventBuyUpgradeComplete& message) { *sent += message.WeaponItemUpgrade() == nullptr ? 1 : 100; }
    } listener{&sent};
    EventManager::RegisterHandler<EventBuyUpgradeComplete>(&listener, &Listener::On);
    settings._BuySelectedUpgrade();
    EventManager::UnregisterHandler<EventBuyUpgradeComplete>(&listener, &Listener::On);
    EXPECT_EQ(sent, 1);
}

TEST(CameraShakeSettings, EvaluateRotationWritesTheSharedAmount) {
    CameraShakeSettings shake;
    shake.RotationXCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 2.0f);
    shake.RotationZCurve = engine::AnimationCurve::Constant(0.0f, 1.0f, -1.0f);
    // Halfway along the line from 0 to 2 gives x = 1, the constant curve gives z = -1, and the y
    // curve, never set, must give 0. The result is stored in the object and read back through
    // RotationAmount.
    shake.EvaluateRotation(0.5f);
    EXPECT_FLOAT_EQ(shake.RotationAmount().x, 1.0f);
    EXPECT_FLOAT_EQ(shake.RotationAmount().y, 0.0f);
    EXPECT_FLOAT_EQ(shake.RotationAmount().z, -1.0f);
}
