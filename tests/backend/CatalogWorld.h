/*
 * Builds a small consistent catalog through the real loader and record constructors. SetUpWorld
 * first reads the weapon definitions from generated JSON and installs them as the shared
 * WeaponsSettings, then creates the manager, then fills its weapon and skin tables. That order is
 * required, because the catalog helpers look definitions up in the installed settings and write
 * into the manager. Tests reach the tables through Manager() and make their own variants with
 * WeaponCustomData, the generator used for the fixture's weapons.
 */
#pragma once
// A world whose catalog is laid out the way the catalog read leaves it, for the record tests:
//   weapon 7  rifle, 3 levels, skins 0, 1, 2
//   weapon 9  knife, 1 level, one-instance rule, unlimited, skin 0
//   weapon 12 rifle, 2 levels, no catalog skins
//   weapon 21 the bomb, 1 level, one-instance rule, skin 0
// with their definitions in the weapons settings. Level k of a weapon deals 10 * k damage and
// holds 30 rounds per clip and 90 spare.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/BackendDataManager.h"
#include "backend/BackendDataSettings.h"
#include "backend/CatalogSkinData.h"
#include "backend/CatalogWeaponData.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerWeaponData.h"
#include "combat/WeaponRosterLoader.h"
#include "combat/WeaponsSettings.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "tests/support/WorldFixture.h"

namespace torvex::test {

class CatalogWorld : public WorldFixture {
protected:
    using BackendDataManager = PlayerService::Data::BackendDataManager;
    using CatalogSkinData = PlayerService::Data::CatalogSkinData;
    using CatalogWeaponData = PlayerService::Data::CatalogWeaponData;
    using CustomDataTable = PlayerService::Data::CustomDataTable;
    using OwnerProfile = PlayerService::Data::OwnerProfile;
    using PlayerWeaponData = PlayerService::Data::PlayerWeaponData;

    void SetUpWorld() override {
        auto settings = std::make_shared<WeaponsSettings>();
        WeaponRosterLoader loader(World().GetAssets());
        // The two flags are the one-instance rule and then unlimited; the last number is how many
        // skins get a definition.
        AddDefinition(*settings, loader, 7, "Rifle", "Primary", false, false, 3);
        AddDefinition(*settings, loader, 9, "Melee", "Melee", true, true, 1);
        // Weapon 12 gets one skin definition but no catalog skin below, which gives tests a weapon
        // whose catalog skin lookup has nothing to fall back to.
        AddDefinition(*settings, loader, 12, "Rifle", "Primary", false, false, 1);
        AddDefinition(*settings, loader, 21, "Special", "Special", true, true, 1);
        // Has to come before the AddCatalogWeapon calls, which fetch their definitions from this
        // shared instance.
        Settings<WeaponsSettings>::Init(settings, false);

        m_manager = engine::GameObject::Create("BackendDataManager")->AddComponent<BackendDataManager>();
        m_manager->SetSettings(std::make_shared<BackendDataSettings>());
        AddCatalogWeapon(7, 3);
        AddCatalogWeapon(9, 1);
        AddCatalogWeapon(12, 2);
        AddCatalogWeapon(21, 1);
        for (uint8_t index : {0, 1, 2}) AddCatalogSkin(7, index);
        AddCatalogSkin(9, 0);
        AddCatalogSkin(21, 0);
    }

    // Usable only once SetUpWorld has created the manager; the two Add helpers below depend on it
    // as well.
    BackendDataManager& Manager() { return *m_manager.Get(); }

    // Every key of every level, as the catalog authors write them.
    static CustomDataTable WeaponCustomData(int32_t levels, int32_t price = 100) {
        // These two keys are needed even for a weapon without levels; with levels = 0 the loop
        // adds nothing and the table holds just them.
        CustomDataTable table{{"Total_Level_Count", std::to_string(levels)}, {"Price", std::to_string(price)}};
        for (int32_t k = 1; k <= levels; ++k) {
            const std::string level = "L" + std::to_string(k);
            // Level 1 costs 0, level 2 costs 1000, level 3 costs 2000.
            table[level + "_SC"] = std::to_string(1000 * (k - 1));
            // Level 1 gets -1 and later levels 10 * k, so level 3 costs 30. Tests rely on the
            // negative value to see that it is passed through.
            table[level + "_HC"] = k == 1 ? "-1" : std::to_string(10 * k);
            table[level + "_R_PlayerLevel"] = std::to_string(2 * k);
            // Damage differs per level (level 3 deals 30) while the values below are the same on
            // every level, so damage can tell which level was read.
            table[level + "_Damage"] = std::to_string(10 * k);
            table[level + "_DeployTime"] = "0.5";
            table[level + "_ReloadTime"] = "2.25";
            table[level + "_AmmoPerClip"] = "30";
            table[level + "_MaxAmmo"] = "90";
            table[level + "_FireRate"] = "0.1";
            table[level + "_Range"] = "150";
            table[level + "_Spread"] = "1.5";
            table[level + "_MovementSpeed"] = "95";
        }
        return table;
    }

    void AddCatalogWeapon(uint8_t weaponId, int32_t levels) {
        const auto definition = Settings<WeaponsSettings>::Instance().GetWeapon(weaponId);
        // Every weapon added here gets the same "Rifle" list, the knife and the bomb too; their
        // real type is in the definition. Adding an id again replaces its entry.
        Manager().WeaponCatalogItems()[weaponId] = std::make_shared<CatalogWeaponData>(
            "Weapon " + std::to_string(weaponId), definition, std::vector<std::string>{"Rifle"},
            WeaponCustomData(levels));
    }

    void AddCatalogSkin(uint8_t weaponId, uint8_t index) {
        // The item id joins weapon and index, as in "7_2". The table below repeats both numbers,
        // since the record reads them from there.
        const std::string itemId = std::to_string(weaponId) + "_" + std::to_string(index);
        Manager().SkinCatalogItems()[weaponId][index] = std::make_shared<CatalogSkinData>(
            itemId, "Skin " + itemId, std::map<CurrencyTypes, int32_t>{},
            CustomDataTable{{"Id", std::to_string(index)}, {"WeaponId", std::to_string(weaponId)}});
    }

    static std::shared_ptr<OwnerProfile> Owner(int16_t playerId, const std::string& name = "Tester") {
        // The backend id follows from the name, "Tester" giving "backend-Tester", so two owners
        // that must differ need different names.
        return std::make_shared<OwnerProfile>(name, "backend-" + name, playerId);
    }

private:
    static void AddDefinition(WeaponsSettings& settings, WeaponRosterLoader& loader, int32_t id, const char* type,
                              const char* slot, bool oneInstanceRule, bool unlimited, int32_t skinCount) {
        // Going through JSON and ReadWeapon makes the test definitions take the loader's own path
        // instead of being filled in by hand.
        nlohmann::json json = {{"ID", id},
                               {"Name", "Weapon " + std::to_string(id)},
                               {"WeaponType", type},
                               {"SlotType", slot},
                               {"OneInstanceRule", oneInstanceRule},
                               {"Unlimited", unlimited},
                               {"Skins", nlohmann::json::array()}};
        // Indices run from 0 to skinCount - 1, so a count of 3 gives skins 0, 1 and 2.
        for (int32_t index = 0; index < skinCount; ++index) {
            json["Skins"].push_back({{"Index", index}, {"DisplayName", "Skin " + std::to_string(index)}});
        }
        WeaponRosterLoader::LoadedWeapon loaded = loader.ReadWeapon(json, "test weapon " + std::to_string(id));
        settings.AllWeaponData.push_back(loaded.Weapon);
        // Skins of all weapons share one flat list, so they are appended to keep those of the
        // weapons added before.
        settings.AllSkinData.insert(settings.AllSkinData.end(), loaded.Skins.begin(), loaded.Skins.end());
    }

    engine::Ref<BackendDataManager> m_manager;
};

}  // namespace torvex::test
