/*
 * Prepares a match with a small roster of five test weapons and hand-made avatars whose network
 * calls are recorded. SetUpWorld installs the settings and weapon definitions and gives each
 * weapon default level values. A test may then change Levels, Mode, Defaults or OnSale, because
 * StartMatch reads them when it builds the catalog, the game mode and the scene. StartMatch also
 * creates the local avatar, and AddRemoteAvatar adds other players to the running match. Each
 * player gets a backend record owning all five weapons, made by the same helper.
 */
#include "tests/support/LoadoutWorld.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/BackendDataManager.h"
#include "backend/BackendDataSettings.h"
#include "backend/BackendGameManager.h"
#include "backend/CatalogWeaponData.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerWeaponData.h"
#include "boot/SceneList.h"
#include "boot/SettingsList.h"
#include "combat/WeaponRosterLoader.h"
#include "combat/WeaponsSettings.h"
#include "match/CharacterPoolingManager.h"
#include "match/GameModeSettings.h"
#include "match/SpawnManagerBase.h"
#include "match/modes/BasicGameMode.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "tests/support/ViewTemplates.h"

namespace torvex::test {

using PlayerService::Data::BackendDataManager;
using PlayerService::Data::CatalogWeaponData;
using PlayerService::Data::CustomDataTable;
using PlayerService::Data::OwnerProfile;
using PlayerService::Data::PlayerBackendData;
using PlayerService::Data::PlayerWeaponData;

void LoadoutWorld::SetUpWorld() {
    // The authored settings, as the loading scene leaves them, with this roster for the authored one.
    SettingsList::AddSettingsInitter();
    // Everything authored is installed first and the weapon settings are then swapped for an empty
    // object, so AddDefinition below appends to a roster holding only the test weapons.
    SceneList::AddMatchServices();
    Settings<WeaponsSettings>::DestroyInstance();
    Settings<WeaponsSettings>::Init(std::make_shared<WeaponsSettings>(), true);
    // Each weapon reads its own tuning file, so a test may rewrite one weapon's curves.
    AddDefinition(kRifle, "Rifle", "Primary", false, "weapons/tuning/fire_rifle.json");
    AddDefinition(kShotgun, "Shotgun", "Primary", false, "weapons/tuning/fire_shotgun.json");
    AddDefinition(kPistol, "Pistol", "Secondary", false, "weapons/tuning/fire_pistol.json");
    // The knife and the bomb pass no tuning file, so their definitions get neither fire nor camera
    // shake settings.
    AddDefinition(kKnife, "Melee", "Melee", true, nullptr);
    AddDefinition(kBomb, "Special", "Special", true, nullptr);
    // Only default values are stored here. They become catalog text in StartMatch, so a change
    // made after that call has no effect on the catalog.
    for (uint8_t id : {kRifle, kShotgun, kPistol, kKnife, kBomb}) Levels[id] = LevelValues{};
    // The definitions above only refer to their view templates; the templates themselves are
    // registered here, before a match can use them.
    Templates = RegisterViewTemplates(World());
}

// Builds the definition as JSON and passes it through the roster loader, so test weapons are read
// by the loader's own parsing. The weapon settings must already be initialised, since the result
// is appended to them.
void LoadoutWorld::AddDefinition(uint8_t id, const char* type, const char* slot, bool unlimited,
                                 const char* fireSettings) {
    WeaponRosterLoader loader(World().GetAssets());
    // The id decides the special cases: the rifle aims with a scope and scopes automatically, the
    // pistol uses CameraOnly, the others do not aim, and only the bomb has the one-instance rule.
    // The crosshair depends on the slot instead, so any weapon in the Special slot goes without
    // one.
    nlohmann::json json = {{"ID", id},
                           {"Name", "Weapon " + std::to_string(id)},
                           {"WeaponType", type},
                           {"SlotType", slot},
                           {"Unlimited", unlimited},
                           {"HasCrosshair", std::string(slot) != "Special"},
                           {"CrosshairFireSize", 2.0},
                           {"AimFOV", 40.0},
                           {"Price", 150},
                           {"AimType", id == kRifle ? "Scope" : id == kPistol ? "CameraOnly" : "None"},
                           {"AutoScope", id == kRifle},
                           {"OneInstanceRule", id == kBomb},
                           {"FPSTemplate", FirstPersonTemplate(id)},
                           {"TPSTemplate", ThirdPersonTemplate(id)},
                           {"Skins", nlohmann::json::array({SkinJson(id, 0, "Factory"), SkinJson(id, 1, "Tiger")})}};
    // A null path leaves both keys out of the JSON altogether instead of writing a null value.
    if (fireSettings) {
        json["WeaponFireSettings"] = fireSettings;
        json["CameraShakeSettings"] = "weapons/tuning/shake_light.json";
    }
    WeaponsSettings& settings = Settings<WeaponsSettings>::Instance();
    const auto loaded = loader.ReadWeapon(json, "loadout test weapon " + std::to_string(id));
    settings.AllWeaponData.push_back(loaded.Weapon);
    settings.AllSkinData.insert(settings.AllSkinData.end(), loaded.Skins.begin(), loaded.Skins.end());
}

std::shared_ptr<WeaponData> LoadoutWorld::Definition(uint8_t weaponId) const {
    return Settings<WeaponsSettings>::Instance().GetWeapon(weaponId);
}

// Writes a catalog entry with a single level, in the text form the catalog uses. The definition is
// looked up by id, so AddDefinition must have run for this weapon.
void LoadoutWorld::AddCatalogWeapon(uint8_t id) {
    const LevelValues& v = Levels[id];
    CustomDataTable table{{"Total_Level_Count", "1"}, {"Price", "100"}};
    // Per-level values carry the level in their key: "Damage" is stored as "L1_Damage" with the
    // value "20". The level count and the overall price stay without the prefix.
    const auto put = [&table](const char* key, const std::string& value) { table[std::string("L1_") + key] = value; };
    put("SC", "0");
    put("HC", "-1");
    put("Damage", "20");
    put("DeployTime", std::to_string(v.DeployTime));
    put("ReloadTime", std::to_string(v.ReloadTime));
    put("AmmoPerClip", std::to_string(v.AmmoPerClip));
    put("MaxAmmo", std::to_string(v.MaxAmmo));
    put("FireRate", std::to_string(v.FireRate));
    put("Range", std::to_string(v.Range));
    put("Spread", std::to_string(v.Spread));
    put("MovementSpeed", "100");
    put("R_PlayerLevel", "1");
    BackendDataManager::Instance()->WeaponCatalogItems()[id] = std::make_shared<CatalogWeaponData>(
        "Weapon " + std::to_string(id), Definition(id), std::vector<std::string>{}, table);
}

// The record lists the five weapons by fixed id and does not look at Levels, so a weapon a test
// adds to Levels reaches the catalog but not this inventory. Each weapon is stored under its id as
// text and shares one owner profile.
std::shared_ptr<PlayerBackendData> LoadoutWorld::OwningRecord(int32_t playerId, const std::string& backendId) {
    auto record = std::make_shared<PlayerBackendData>(backendId);
    const auto owner = std::make_shared<OwnerProfile>("Player" + std::to_string(playerId), backendId,
                                                      static_cast<int16_t>(playerId));
    for (uint8_t id : {kRifle, kShotgun, kPistol, kKnife, kBomb}) {
        record->AddWeaponToInventory(std::to_string(id),
                                     PlayerWeaponData::Create(id, 0, static_cast<int16_t>(playerId), 1, 0, owner));
    }
    return record;
}

// The order matters: the backend manager and its catalog come first, then the records and the game
// mode, then the scene, and last the local avatar, which needs the session, handlers and stats of
// that scene. Changes to the fixture's options must be made before this call.
void LoadoutWorld::StartMatch() {
    auto* manager = engine::GameObject::Create("BackendDataManager")->AddComponent<BackendDataManager>();
    manager->SetSettings(std::make_shared<BackendDataSettings>());
    for (const auto& [id, values] : Levels) AddCatalogWeapon(id);

    // The selected mode is set in the settings and again on the mode object below, so code reading
    // either one sees the same mode.
    Settings<GameModeSettings>::Instance()._selectedGameMode = Mode;

    BackendDataManager::LocalPlayerBackendID() = "local";
    const auto localRecord = OwningRecord(kLocalId, "local");
    manager->BackendDataList()["local"] = localRecord;

    // Defaults set by a test beforehand are kept as they are; only an unset inventory gets the
    // knife, pistol and rifle.
    if (!Defaults) {
        Defaults = std::make_shared<DefaultInventory>();
        Defaults->_melee = Definition(kKnife);
        Defaults->_secondary = Definition(kPistol);
        Defaults->_primary = Definition(kRifle);
    }
    auto mode = std::make_shared<BasicGameMode>();
    mode->_type = Mode;
    mode->_defaultInventory = Defaults;
    mode->_availableWeapons = OnSale;

    m_scene = MatchScene::Build("Harbor", {.Mode = mode});
    // These tests lay their own targets and walls, so the map's geometry leaves; no room to shake
    // hands with either, so the backend bridge stays asleep.
    engine::DestroyImmediate(m_scene.Map);
    m_scene.Map = nullptr;
    m_scene.Bridge->GetGameObject()->SetActive(false);
    // The avatars here are made by hand: the mode's spawns dress nobody from the scene's pool.
    SpawnManagerBase& spawns = *m_scene.Controller->CurrentGameMode()->SpawnManager();
    // Taken by reference, so the reset below empties the spawn manager's own pointer and not a
    // local copy.
    std::shared_ptr<CharacterPoolingManager>& pool = spawns.CharacterPoolingManager;
    pool->Destroy();
    pool.reset();
    m_scene.Session->SetLocalPlayerID(kLocalId);
    // The session and the local avatar get separate recorders, so a test can tell room calls from
    // calls made through the avatar.
    m_roomHandler = std::make_shared<RecordingPlayerNetworkHandler>();
    m_scene.Session->SetHandler(m_roomHandler);
    m_loadout = m_scene.Loadout;
    m_crossHair = m_scene.Crosshair;
    engine::GameObject::Create("FirstPersonViews")->AddComponent<WeaponViewManager>();
    // The stats share the record already listed under "local", so a change to it is visible from
    // both sides.
    m_scene.Stats->Add(kLocalId, localRecord);

    engine::GameObject* avatar = engine::GameObject::Create("LocalAvatar");
    // A child of the avatar, so the view follows when a test moves the avatar.
    engine::GameObject* camera = engine::GameObject::Create("MainCamera", avatar->GetTransform());
    m_localCamera = camera->GetTransform();
    // Identity, ownership, camera and handler are all set before the frame at the end, so the
    // avatar's first update finds it complete.
    PlayerNetwork* network = avatar->AddComponent<PlayerNetwork>();
    network->SetPlayerID(kLocalId);
    network->SetIsMine(true);
    network->SetPlayerMainCameraTransform(camera->GetTransform());
    m_localHandler = std::make_shared<RecordingPlayerNetworkHandler>();
    network->SetHandler(m_localHandler);
    m_localAvatar = network;
    m_localShooter = avatar->AddComponent<PlayerShooter>();
    StepFrames(1);
}

// Needs a started match, since the player is added to its stats. Unlike the local avatar, this one
// is never marked as mine, and its record goes only to the stats, not to the backend manager's
// list.
LoadoutWorld::Remote LoadoutWorld::AddRemoteAvatar(int32_t playerId) {
    const std::string backendId = "remote" + std::to_string(playerId);
    PlayerStats* stats = PlayerStatManager::Instance()->Add(playerId, OwningRecord(playerId, backendId));
    stats->Health = PlayerStats::kFullHealth;  // spawned, as a live avatar's player is
    engine::GameObject* avatar = engine::GameObject::Create("RemoteAvatar" + std::to_string(playerId));
    engine::GameObject* camera = engine::GameObject::Create("Camera", avatar->GetTransform());
    engine::GameObject* weapon = engine::GameObject::Create("TPWeapon", avatar->GetTransform());
    PlayerNetwork* network = avatar->AddComponent<PlayerNetwork>();
    network->SetPlayerID(playerId);
    network->SetPlayerMainCameraTransform(camera->GetTransform());
    network->SetHandler(std::make_shared<RecordingPlayerNetworkHandler>(false));
    // Braced initialisers run from left to right, so the shooter is added before the weapon view
    // manager. The view manager sits on the TPWeapon child, not on the avatar itself.
    Remote remote{network, avatar->AddComponent<PlayerShooter>(), weapon->AddComponent<TPWeaponViewManager>(), stats};
    StepFrames(1);
    return remote;
}

// Changes the inventory in the player's stats directly, without a purchase message or any use of
// the remote handler.
void LoadoutWorld::GiveRemoteWeapon(const Remote& remote, uint8_t weaponId) {
    remote.Stats->Inventory().BoughtWeapon(weaponId, 1);
}

}  // namespace torvex::test
