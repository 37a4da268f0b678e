/*
 * Fills a backend data manager with the weapons of the authored catalog, makes player records that
 * own them all, and assembles a two-player match from both. The catalog entries point at weapon
 * definitions held by the weapon settings, so the settings have to be in place first. The records
 * in turn are made from whatever the current manager's catalog holds at that moment, so the
 * catalog has to be filled before them. BuildCatalogMatch keeps this order: settings, manager,
 * catalog, local record, scene, then the players' stats.
 */
#include "tests/support/AuthoredCatalog.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "backend/BackendDataManager.h"
#include "backend/BackendDataSettings.h"
#include "backend/CatalogWeaponData.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "boot/SceneList.h"
#include "boot/SettingsList.h"
#include "combat/WeaponData.h"
#include "combat/WeaponsSettings.h"
#include "core/Settings.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "network/GameNetworkManager.h"
#include "network/RecordingPlayerNetworkHandler.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"

namespace torvex::test {

using PlayerService::Data::BackendDataManager;
using PlayerService::Data::CatalogWeaponData;
using PlayerService::Data::OwnerProfile;
using PlayerService::Data::PlayerBackendData;
using PlayerService::Data::PlayerWeaponData;

// Entries of another item class, and weapons the settings do not define, are skipped without an
// error. An ItemId that does not start with a number makes std::stoi throw, but only for items of
// class Weapon, since the class is checked first.
void InstallAuthoredCatalog(BackendDataManager& data) {
    const nlohmann::json catalog = engine::Assets::Current()->ReadJson("backend/catalog.json");
    for (const nlohmann::json& item : catalog.at("Catalog")) {
        if (item.at("ItemClass") != "Weapon") continue;
        const int id = std::stoi(item.at("ItemId").get<std::string>());
        const std::shared_ptr<WeaponData> weapon = Settings<WeaponsSettings>::Instance().GetWeapon(id);
        if (!weapon) continue;
        // CustomData is a string that itself contains JSON, so it needs a second parse before its
        // keys can be copied into the table.
        const nlohmann::json levels = nlohmann::json::parse(item.at("CustomData").get<std::string>());
        PlayerService::Data::CustomDataTable table;
        for (const auto& [key, value] : levels.items()) table[key] = value;
        // Assignment by weapon ID means that a repeated ID keeps the last entry read.
        data.WeaponCatalogItems()[weapon->ID()] =
            std::make_shared<CatalogWeaponData>(item.at("DisplayName").get<std::string>(), weapon, std::vector<std::string>{}, table);
    }
}

std::shared_ptr<PlayerBackendData> OwningCatalogRecord(int32_t playerId, const std::string& backendId) {
    auto record = std::make_shared<PlayerBackendData>(backendId);
    // One owner profile is shared by all weapons of the record. The player id is narrowed to 16
    // bits here and below, so test ids should stay within 32767.
    const auto owner = std::make_shared<OwnerProfile>("Player" + std::to_string(playerId), backendId,
                                                      static_cast<int16_t>(playerId));
    // The inventory is keyed by the weapon id as text, so weapon 7 is stored under "7". An empty
    // catalog gives a record without weapons.
    for (const auto& [id, item] : BackendDataManager::Instance()->WeaponCatalogItems())
        record->AddWeaponToInventory(std::to_string(id),
                                     PlayerWeaponData::Create(id, 0, static_cast<int16_t>(playerId), 1, 0, owner));
    return record;
}

MatchSceneObjects BuildCatalogMatch(int32_t localId, int32_t remoteId) {
    SettingsList::AddSettingsInitter();
    SceneList::AddMatchServices();
    auto* data = engine::GameObject::Create("BackendDataManager")->AddComponent<BackendDataManager>();
    data->SetSettings(std::make_shared<BackendDataSettings>());
    InstallAuthoredCatalog(*data);
    BackendDataManager::LocalPlayerBackendID() = "local";
    data->BackendDataList()["local"] = OwningCatalogRecord(localId, "local");
    MatchSceneObjects scene = MatchScene::Build("Harbor");
    GameNetworkManager::Instance().SetLocalPlayerID(localId);
    GameNetworkManager::Instance().SetHandler(std::make_shared<RecordingPlayerNetworkHandler>());
    // The local stats take the same record object that the manager lists under "local", so both
    // see one inventory. The remote record goes to its stats only and is not added to the
    // manager's list.
    PlayerStatManager::Instance()->Add(localId, data->BackendDataList()["local"])->SetPlayerTeamValue(PlayerTeam::BlueTeam);
    PlayerStatManager::Instance()->Add(remoteId, OwningCatalogRecord(remoteId, "remote"))->SetPlayerTeamValue(PlayerTeam::RedTeam);
    return scene;
}

}  // namespace torvex::test
