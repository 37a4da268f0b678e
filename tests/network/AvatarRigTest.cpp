// The avatar as the match scene builds it: the authored template's first-person rig, shooter and
// sounds on the local player's copy, the remote copies' rigs that never wake, and the roster's
// view templates that the rigs and the characters' hands make their weapons from.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "backend/BackendDataManager.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "boot/MatchScene.h"
#include "combat/CameraShakeSettings.h"
#include "combat/LocalInventoryManager.h"
#include "combat/MuzzleFlashQualiltyApplier.h"
#include "combat/PlayerNetworkSettings.h"
#include "combat/PlayerShooter.h"
#include "combat/PlayerSoundManager.h"
#include "combat/TPWeaponView.h"
#include "combat/WeaponData.h"
#include "combat/WeaponFireSettings.h"
#include "combat/WeaponSkinData.h"
#include "combat/WeaponView.h"
#include "combat/WeaponViewC4.h"
#include "combat/WeaponViewManager.h"
#include "combat/WeaponViewShotgun.h"
#include "combat/WeaponViewTemplates.h"
#include "combat/WeaponsSettings.h"
#include "core/Settings.h"
#include "match/CharacterPoolingManager.h"
#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "match/CharacterTemplateLoader.h"
#include "match/PlayerStatManager.h"
#include "match/SpawnManagerBase.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "network/RecordingPlayerNetworkHandler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/media/Animation.h"
#include "platform/services/CameraShake.h"
#include "tests/support/AuthoredCatalog.h"
#include "tests/support/WorldFixture.h"

namespace torvex::test {
namespace {

using PlayerService::Data::BackendDataManager;
using PlayerService::Data::PlayerBackendData;
using PlayerService::Data::PlayerWeaponData;

constexpr int32_t kLocalId = 1;
constexpr int32_t kRemoteId = 2;
constexpr uint8_t kRifle = 1;  // the mode's default primary

// The authored settings and catalog, the match scene of Harbor, and records for a local and a
// remote player that own every catalog weapon.
class AvatarRig : public WorldFixture {
protected:
    // Both players exist in the scene's records before the first frame runs, so a test body can
    // place either of them at once.
    void SetUpWorld() override {
        scene = BuildCatalogMatch(kLocalId, kRemoteId);
        StepFrames(1);
    }

    // A pooled avatar placed for the player, as the session places one; a remote player holds
    // the rifle, as his announced purchase gives it.
    PlayerNetwork& Place(int32_t playerId) {
        // The purchase goes into the remote player's record before his avatar leaves the pool and
        // is initialised. The local player gets none, since the rifle is already his default
        // primary.
        if (playerId != kLocalId) PlayerStatManager::Instance()->Find(playerId)->Inventory().BoughtWeapon(kRifle, 1);
        CharacterPoolingManager& pool = *InGameController::Instance()->CurrentGameMode()->SpawnManager()->CharacterPoolingManager;
        engine::GameObject* object = pool.GetPlayerFromPool(playerId);
        // The method returns a reference, and gtest's ASSERT macros work only in functions that
        // return void, so this has to be an EXPECT.
        EXPECT_NE(object, nullptr);
        auto* avatar = object->GetComponent<PlayerNetwork>();
        // The handler is attached before Init, and both are told the same thing about ownership:
        // true only for kLocalId. The recording handler stands where a room adapter would, so
        // these tests need no room.
        avatar->SetHandler(std::make_shared<RecordingPlayerNetworkHandler>(playerId == kLocalId));
        avatar->Init(playerId, playerId == kLocalId);
        return *avatar;
    }

    // Searches depth first with a stack of its own, starting at the avatar's root, which can match
    // too. The last child is visited first, so of two objects with the same name the one in the
    // later sibling's branch is found. Active state is not looked at, which is why the rig of a
    // remote copy is found while it sleeps.
    static engine::Transform* Child(PlayerNetwork& avatar, const char* name) {
        std::vector<engine::Transform*> open{avatar.GetTransform()};
        while (!open.empty()) {
            engine::Transform* at = open.back();
            open.pop_back();
            if (at->GetGameObject()->Name() == name) return at;
            for (int i = 0; i < at->ChildCount(); ++i) open.push_back(at->GetChild(i));
        }
        return nullptr;
    }

    // Climbs the parent chain. A transform counts as being under itself, and a null transform or a
    // null ancestor gives false.
    static bool IsUnder(const engine::Transform* transform, const engine::Transform* ancestor) {
        for (const engine::Transform* at = transform; at; at = at->Parent())
            if (at == ancestor) return true;
        return false;
    }

    // Rest is the identity rotation, so the angle of the local quaternion is the whole distance
    // from rest, whatever the axis. Being local, it leaves out any turn of the parents: the avatar
    // may face anywhere and still read 0.
    static float AngleFromRest(const engine::Transform& transform) {
        return glm::degrees(glm::angle(transform.LocalRotation()));
    }

    // Filled anew for each test by SetUpWorld.
    MatchSceneObjects scene;
};

WORLD_TEST_F(AvatarRig, ALocalShotShakesTheEyeCameraKicksTheRecoilParentsAndPlaysTheFirstPersonView) {
    // A copy placed for a remote player first: its rig stays asleep, so the local one is the rig.
    PlayerNetwork& remote = Place(kRemoteId);
    PlayerNetwork& local = Place(kLocalId);
    LocalInventoryManager& loadout = *scene.Loadout;
    // The first equip takes several frames. The shot below must not fall into the switch, so wait
    // until a weapon is in hand and the switch is over.
    ASSERT_TRUE(StepUntil([&] { return loadout.EquippedWeapon() && !loadout.Switching(); }));
    StepFrames(2);

    WeaponViewManager* rig = WeaponViewManager::Instance();
    // The remote avatar was placed first, so a rig that woke on it would have had the first chance
    // to become the instance. The instance must belong to the local avatar all the same.
    EXPECT_EQ(rig->GetTransform(), Child(local, CharacterTemplateLoader::kWeaponRig));
    EXPECT_FALSE(remote.FirstPersonView()->ActiveSelf());
    ASSERT_NE(Child(remote, CharacterTemplateLoader::kWeaponRig), nullptr) << "a woken second rig removes itself";
    EXPECT_TRUE(local.FirstPersonView()->ActiveInHierarchy());

    // The chain is first-person view, camera recoil, camera. Recoil turns the parent while the
    // shake component sits on the camera object itself, so the two effects work on separate
    // transforms.
    engine::Transform* camera = local.PlayerMainCameraTransform();
    engine::Transform* cameraRecoil = Child(local, CharacterTemplateLoader::kCameraRecoil);
    engine::Transform* weaponRecoil = Child(local, CharacterTemplateLoader::kWeaponRecoil);
    engine::Transform* pivot = Child(local, CharacterTemplateLoader::kWeaponRecoilPivot);
    ASSERT_NE(cameraRecoil, nullptr);
    ASSERT_NE(weaponRecoil, nullptr);
    ASSERT_NE(pivot, nullptr);
    EXPECT_EQ(camera->Parent(), cameraRecoil);
    EXPECT_EQ(cameraRecoil->Parent(), local.FirstPersonView()->GetTransform());

    WeaponView* view = rig->EquippedView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->WeaponData()->ID(), kRifle);
    EXPECT_TRUE(view->GetGameObject()->ActiveInHierarchy());
    EXPECT_TRUE(IsUnder(view->GetTransform(), pivot)) << "the weapon kick carries the view";
    // The view plays through the rig's one audio source and has none of its own.
    EXPECT_EQ(view->AudioSource(), rig->GetComponent<media::AudioSource>());
    EXPECT_FLOAT_EQ(view->Animation()->State(view->DeployName())->Speed(), 1.0f) << "level 1 is the clip's own time";
    // Both parents must start at rest, otherwise the angles measured after the burst would not
    // prove that the shots caused them.
    for (const engine::Transform* t : {cameraRecoil, weaponRecoil}) EXPECT_NEAR(AngleFromRest(*t), 0.0f, 1e-3f);

    PlayerShooter& shooter = *local.GetGameObject()->GetComponent<PlayerShooter>();
    auto* shake = camera->GetGameObject()->GetComponent<platform::services::CameraShake>();
    ASSERT_NE(shake, nullptr);
    // Taken before the shot because the check afterwards is on the difference of exactly one
    // flash.
    const int32_t flashesBefore = view->_muzzleFlash->FlashCount();
    shooter.CheckFiring();
    // Proves that the single CheckFiring call really fired. Without a shot, the comparisons below
    // would say nothing, hence the ASSERT.
    ASSERT_EQ(shooter.LastShootData().ShooterID(), kLocalId);
    // A shot has two starting points: its effect leaves from the muzzle of the view, while its
    // origin is the eye camera.
    EXPECT_EQ(shooter.LastShootData().EffectStartPosition(), view->GetCurrentMuzzleFlashPosition());
    EXPECT_EQ(shooter.LastShootData().Origin(), camera->Position());

    const CameraShakeSettings& shakeSettings = *view->WeaponData()->CameraShakeSettings();
    const auto shakes = shake->Recorded();
    // Exactly one shake for one shot; the ASSERT also guards the index used below.
    ASSERT_EQ(shakes.size(), 1u);
    EXPECT_EQ(shakes[0].request.numberOfShakes, shakeSettings.NumberOfShakes);
    EXPECT_EQ(shakes[0].request.shakeAmount, shakeSettings.ShakeAmount);
    EXPECT_EQ(shakes[0].request.rotationAmount, shakeSettings.RotationAmount());
    EXPECT_EQ(view->Animation()->CountCalls(media::Animation::CallKind::Play, view->FireName()), 1);
    EXPECT_EQ(view->_muzzleFlash->FlashCount(), flashesBefore + 1);

    // A burst turns both parents along the rifle's curves (the camera up, the weapon about its own
    // kick) and moves the pivot toward the tuning's.
    for (int shots = 1; shots < 6;) {
        // The count starts at 1 for the shot already fired and rises only when a new shake is
        // recorded, so frames in which the rifle's fire rate allows no shot are not counted. With
        // shots at 1, the second shake makes 2 > 1 and the count becomes 2; the loop ends at six
        // shakes in all.
        StepFrames(1);
        shooter.CheckFiring();
        if (shake->Recorded().size() > static_cast<size_t>(shots)) ++shots;
    }
    StepFrames(2);
    const WeaponFireSettings& tuning = *view->WeaponData()->WeaponFireSettings();
    EXPECT_GT(AngleFromRest(*cameraRecoil), 0.5f);
    // Euler angles are read here as 0 to 360, so a pitch of -5 degrees shows as 355 and anything
    // above 180 is a negative pitch.
    EXPECT_GT(cameraRecoil->LocalEulerAngles().x, 180.0f) << "a negative pitch looks up";
    EXPECT_GT(AngleFromRest(*weaponRecoil), 0.5f);
    // The pivot must lie strictly between 0 and the tuning's negative z: it has left its place but
    // not yet reached the target.
    EXPECT_LT(pivot->LocalPosition().z, 0.0f);
    EXPECT_GT(pivot->LocalPosition().z, tuning.WeaponRotationPositionPivot.z);
    // Then both return to rest.
    EXPECT_TRUE(StepUntil([&] { return AngleFromRest(*cameraRecoil) < 1e-2f && AngleFromRest(*weaponRecoil) < 1e-2f; }, 300));

    // A weapon without tuning of its own uses the avatar's default, as does the rig's view tuning.
    const CharacterTemplateSet authored = CharacterTemplateLoader::Read();
    // This is a fresh read of the authored template, a separate object from the one the avatar
    // holds. The check against it therefore compares a value, and only the check against the
    // shooter's own default compares pointers.
    ASSERT_NE(authored.Avatar.DefaultFireSettings, nullptr);
    loadout.SwitchWeaponTo(SlotTypes::Melee);
    ASSERT_TRUE(StepUntil([&] { return !loadout.Switching(); }));
    ASSERT_EQ(loadout.EquippedWeapon()->WeaponId(), 9);
    ASSERT_NE(shooter.CurrentWeaponFireSettings(), nullptr);
    EXPECT_EQ(shooter.CurrentWeaponFireSettings()->CameraRotationScale, authored.Avatar.DefaultFireSettings->CameraRotationScale);
    EXPECT_EQ(shooter._defaultFireSettings.get(), shooter.CurrentWeaponFireSettings());
    EXPECT_NE(rig->_defaultViewSettings, nullptr);
}

WORLD_TEST_F(AvatarRig, TheSoundManagerRoutesItsThreeSourcesByWhoseAvatarItIs) {
    const std::shared_ptr<PlayerNetworkSettings> settings = InGameController::Instance()->CurrentGameMode()->PlayerNetworkSettings();
    ASSERT_NE(settings, nullptr);
    // The mixer groups expected for one avatar: the FP groups for the local player's copy, the TP
    // groups for a remote one.
    struct Case {
        int32_t player;
        std::shared_ptr<media::AudioMixerGroup> general, impact, walking;
    };
    for (const Case& c : {Case{kLocalId, settings->FPGeneral, settings->FPImpact, settings->FPWalking},
                          Case{kRemoteId, settings->TPGeneral, settings->TPImpact, settings->TPWalking}}) {
        SCOPED_TRACE(c.player);
        const PlayerSoundManager& sounds = *Place(c.player).GetGameObject()->GetComponent<PlayerSoundManager>();
        ASSERT_TRUE(sounds._generalSource && sounds._impactSource && sounds._walkingSource);
        // A source has one output group, so if two roles shared a source the later routing would
        // replace the earlier one. Comparing the sources shows this even where two groups happen
        // to be equal.
        EXPECT_NE(sounds._generalSource.Get(), sounds._impactSource.Get());
        EXPECT_NE(sounds._impactSource.Get(), sounds._walkingSource.Get());
        EXPECT_EQ(sounds._generalSource->OutputAudioMixerGroup(), c.general);
        EXPECT_EQ(sounds._impactSource->OutputAudioMixerGroup(), c.impact);
        EXPECT_EQ(sounds._walkingSource->OutputAudioMixerGroup(), c.walking);
    }
}

WORLD_TEST_F(AvatarRig, EveryAuthoredWeaponHasItsViewTemplatesTimedByItsFirstCatalogLevel) {
    WeaponsSettings& roster = Settings<WeaponsSettings>::Instance();
    // The exact count keeps the loop from passing on an empty or partly loaded roster.
    ASSERT_EQ(roster.AllWeaponData.size(), 13u);
    for (const std::shared_ptr<WeaponData>& weapon : roster.AllWeaponData) {
        SCOPED_TRACE(weapon->Name());
        // With a start position of 0, rfind can match only at the beginning, so this is a prefix
        // test: 0 when the name starts with "fp/", npos otherwise.
        ASSERT_EQ(weapon->FPSTemplate().rfind("fp/", 0), 0u);
        ASSERT_EQ(weapon->TPSTemplate().rfind("tp/", 0), 0u);
        ASSERT_TRUE(World().GetPrefabs().Has(weapon->FPSTemplate()));
        ASSERT_TRUE(World().GetPrefabs().Has(weapon->TPSTemplate()));
        const auto item = BackendDataManager::Instance()->WeaponCatalogItems().find(weapon->ID());
        // A roster weapon may have no catalog entry. It still needs its templates, which are then
        // timed by the default instead of by a level.
        const bool catalogued = item != BackendDataManager::Instance()->WeaponCatalogItems().end();
        // Melee and special weapons have no muzzle flash; this flag decides what both the
        // first-person and the third-person checks expect.
        const bool gun = weapon->WeaponType() != WeaponTypes::Melee && weapon->WeaponType() != WeaponTypes::Special;
        const std::shared_ptr<WeaponSkinData> skin = roster.GetSkin(weapon->ID(), 0);

        engine::GameObject* first = World().Instantiate(weapon->FPSTemplate());
        ASSERT_NE(first, nullptr);
        WeaponView* view = first->GetComponent<WeaponView>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->WeaponData(), weapon);
        // Compared as an equality so that it holds both ways: a shotgun must have the shotgun
        // view, and no other weapon may have it. The next check does the same for special weapons.
        EXPECT_EQ(dynamic_cast<WeaponViewShotgun*>(view) != nullptr, weapon->WeaponType() == WeaponTypes::Shotgun);
        EXPECT_EQ(dynamic_cast<WeaponViewC4*>(view) != nullptr, weapon->WeaponType() == WeaponTypes::Special);
        ASSERT_NE(view->Animation(), nullptr);
        // All four clips are required of every weapon, melee included; the animation event checked
        // below is bound to the reload clip.
        for (const std::string& clip : {view->DeployName(), view->IdleName(), view->FireName(), view->ReloadName()})
            EXPECT_NE(view->Animation()->State(clip), nullptr) << clip;
        const auto& level = catalogued ? item->second->Levels.begin()->second : nullptr;
        // A positive deploy time of the first level is the clip's length. A level time of 0, or no
        // level at all, falls back to kDeployTime.
        EXPECT_FLOAT_EQ(view->Animation()->GetClip(view->DeployName())->Length(),
                        level && level->DeployTime > 0.0f ? level->DeployTime : WeaponViewTemplates::kDeployTime);
        // Without a positive reload time there is no catalog value to compare, so only the clip's
        // existence is checked above.
        if (level && level->ReloadTime > 0.0f) {
            EXPECT_FLOAT_EQ(view->Animation()->GetClip(view->ReloadName())->Length(), level->ReloadTime);
        }
        ASSERT_NE(view->Renderer(), nullptr);
        ASSERT_NE(view->ArmRenderer(), nullptr);
        EXPECT_EQ(view->Renderer()->SharedMaterial(), skin->FirstPersonMaterial());
        EXPECT_EQ(view->_muzzleFlash.Get() != nullptr, gun);
        ASSERT_EQ(view->AnimationEvents().size(), 1u);
        EXPECT_EQ(view->AnimationEvents()[0].AnimClipName, view->ReloadName());

        engine::GameObject* third = World().Instantiate(weapon->TPSTemplate());
        ASSERT_NE(third, nullptr);
        TPWeaponView* model = third->GetComponent<TPWeaponView>();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->WeaponData(), weapon);
        ASSERT_EQ(model->Renderers().size(), 1u);
        EXPECT_EQ(model->Renderers()[0]->SharedMaterial(), skin->ThirdPersonMaterial());
        // Counts renderers rather than testing a pointer: one flash for a gun, none for the rest.
        EXPECT_EQ(model->_muzzleFlashRenderers.size(), gun ? 1u : 0u);
        EXPECT_TRUE(model->_deploySound && model->_fireSound && model->_reloadSound);
        EXPECT_TRUE(model->IKHolder().RightHandTarget && model->IKHolder().LeftHandTarget);
    }
    // The shotgun reloads shell by shell: its reload clip is one shell, the shell frame inside it.
    const auto shotgun = roster.GetAllWeapons(WeaponTypes::Shotgun);
    ASSERT_FALSE(shotgun.empty());
    auto* view = World().Instantiate(shotgun[0]->FPSTemplate())->GetComponent<WeaponViewShotgun>();
    const auto& clip = *view->Animation()->GetClip(view->ReloadName());
    EXPECT_GT(view->_reloadFrame, 0);
    // Length times frame rate is the clip's number of frames. A clip of 0.5 s at 30 frames per
    // second has 15, so frames 1 to 14 would pass.
    EXPECT_LT(static_cast<float>(view->_reloadFrame), clip.Length() * clip.FrameRate());
    // The start and the end of the reload are clips of their own, apart from the one that is
    // repeated for each shell.
    EXPECT_TRUE(view->_reloadStartClip && view->_reloadEndClip);
}

}  // namespace
}  // namespace torvex::test
