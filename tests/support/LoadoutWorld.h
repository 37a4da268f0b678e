#pragma once
// A match scene for the loadout and firing tests, as a live match would hold it:
//   weapons 1 rifle (Primary, scoped, re-scoping), 2 shotgun (Primary), 3 pistol (Secondary,
//   camera-only aim), 9 knife (Melee,
//   unlimited), 21 the bomb (Special, unlimited), each with one catalog level whose values a test
//   sets before StartMatch; the local player (room id 1) owns them all;
//   the authored settings with this roster in place of the authored weapons; the match scene
//   (MatchScene::Build of Harbor, without the map's geometry) with a mode whose default inventory
//   is knife, pistol and rifle and whose spawns pool no characters (the avatars are made by
//   hand), its session on a recording handler and its backend bridge asleep;
//   the first-person views, and the local avatar (network body with a recording handler, shooter,
//   main camera). Every weapon has first- and third-person view templates (ViewTemplates.h) and
//   skins 0 and 1. In-match prices: 150 in each definition, 100 in each catalog entry.
// Remote avatars join with AddRemoteAvatar, owning the same weapons under their own id.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "backend/PlayerBackendData.h"
#include "boot/MatchScene.h"
#include "combat/LocalInventoryManager.h"
#include "combat/PlayerShooter.h"
#include "combat/TPWeaponViewManager.h"
#include "combat/WeaponViewManager.h"
#include "core/GameEnums.h"
#include "hud/CrossHair.h"
#include "match/DefaultInventory.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "network/RecordingPlayerNetworkHandler.h"
#include "tests/support/ViewTemplates.h"
#include "tests/support/WorldFixture.h"

class WeaponData;

namespace torvex::test {

class LoadoutWorld : public WorldFixture {
protected:
    static constexpr uint8_t kRifle = 1;
    static constexpr uint8_t kShotgun = 2;
    static constexpr uint8_t kPistol = 3;
    static constexpr uint8_t kKnife = 9;
    static constexpr uint8_t kBomb = 21;
    static constexpr int32_t kLocalId = 1;

    // One catalog level of a weapon.
    struct LevelValues {
        float FireRate = 0.1f;
        float DeployTime = 0.5f;
        float ReloadTime = 1.0f;
        int32_t AmmoPerClip = 30;
        int32_t MaxAmmo = 90;
        float Spread = 1.0f;
        float Range = 100.0f;
    };

    void SetUpWorld() override;

    // The view templates of the weapons (first- and third-person); their clips are shared.
    ViewTemplates Templates;
    // Level values by weapon id, read by StartMatch.
    std::map<uint8_t, LevelValues> Levels;
    GameModeTypes Mode = GameModeTypes::TDM;
    // The mode's default loadout; StartMatch fills the default knife, pistol and rifle when unset.
    std::shared_ptr<DefaultInventory> Defaults;
    // The weapons the mode sells.
    std::vector<int32_t> OnSale{kRifle, kShotgun, kPistol};

    // Builds the catalog, the local record and the match scene; steps one frame so every Start ran.
    void StartMatch();
    // What the scene builder made (by StartMatch).
    const MatchSceneObjects& Scene() const { return m_scene; }

    std::shared_ptr<WeaponData> Definition(uint8_t weaponId) const;
    LocalInventoryManager& Loadout() { return *m_loadout.Get(); }
    PlayerInventory& LocalInventory() { return PlayerStatManager::Instance()->LocalPlayerStats()->Inventory(); }
    PlayerNetwork& LocalAvatar() { return *m_localAvatar.Get(); }
    PlayerShooter& LocalShooter() { return *m_localShooter.Get(); }
    engine::Transform& LocalCamera() { return *m_localCamera.Get(); }
    CrossHair& Crosshair() { return *m_crossHair.Get(); }
    RecordingPlayerNetworkHandler& LocalCalls() { return *m_localHandler; }
    RecordingPlayerNetworkHandler& RoomCalls() { return *m_roomHandler; }

    // A record of another player (owning every weapon under its id) with an avatar: network body,
    // shooter and third-person weapon holder.
    struct Remote {
        PlayerNetwork* Avatar;
        PlayerShooter* Shooter;
        TPWeaponViewManager* ThirdPerson;
        PlayerStats* Stats;
    };
    Remote AddRemoteAvatar(int32_t playerId);
    // Gives the remote player a copy of its owned weapon, as a received purchase would.
    void GiveRemoteWeapon(const Remote& remote, uint8_t weaponId);

    // The owned weapons of a fresh record of that player.
    std::shared_ptr<PlayerService::Data::PlayerBackendData> OwningRecord(int32_t playerId, const std::string& backendId);

private:
    void AddDefinition(uint8_t id, const char* type, const char* slot, bool unlimited, const char* fireSettings);
    void AddCatalogWeapon(uint8_t id);

    MatchSceneObjects m_scene;
    engine::Ref<LocalInventoryManager> m_loadout;
    engine::Ref<PlayerNetwork> m_localAvatar;
    engine::Ref<PlayerShooter> m_localShooter;
    engine::Ref<engine::Transform> m_localCamera;
    engine::Ref<CrossHair> m_crossHair;
    std::shared_ptr<RecordingPlayerNetworkHandler> m_localHandler;
    std::shared_ptr<RecordingPlayerNetworkHandler> m_roomHandler;
};

}  // namespace torvex::test
