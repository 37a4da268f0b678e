// Other players' weapon models, driven as the network body drives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/PlayerWeaponData.h"
#include "combat/PlayerInventory.h"
#include "combat/TPWeaponView.h"
#include "combat/TPWeaponViewManager.h"
#include "combat/WeaponViewCamera.h"
#include "combat/WeaponsSettings.h"
#include "core/Settings.h"
#include "match/PlayerStats.h"
#include "platform/engine/GameObject.h"
#include "tests/support/LoadoutWorld.h"

using torvex::test::LoadoutWorld;

namespace {

// Gives a test a remote player whose third-person rig is driven directly through calls such as
// SwitchWeapon and DoFireProcedures, with no event in between.
class ThirdPerson : public LoadoutWorld {
protected:
    // Starts the match itself, so a test that calls Join leaves out StartMatch. The rig receives
    // the player's stats before any weapon is given; they hold the record that switches are
    // checked against.
    Remote Join() {
        StartMatch();
        Remote remote = AddRemoteAvatar(2);
        remote.ThirdPerson->InitPlayerStats(remote.Stats);
        for (uint8_t id : {kRifle, kPistol}) GiveRemoteWeapon(remote, id);
        return remote;
    }
    static bool Lit(const TPWeaponView& view, size_t flash) { return view._muzzleFlashRenderers[flash]->Enabled(); }
};

}  // namespace

// Shots fall at 0, 0.03 and 0.06 s, each before the previous one's 0.05 s have run out, so the
// burst keeps one flash lit and restarts its time. The flash index moves on when a flash goes out,
// not with each shot.
WORLD_TEST_F(ThirdPerson, EachMuzzleFlashEndsFiftyMillisecondsAfterTheLastShot) {
    Remote remote = Join();
    remote.ThirdPerson->SwitchWeapon(kRifle, false);
    TPWeaponView& rifle = *remote.ThirdPerson->EquippedWeapon();
    constexpr float kStep = 0.005f;
    for (int shot = 0; shot < 3; ++shot) {
        remote.ThirdPerson->DoFireProcedures();
        StepSeconds(0.03f, kStep);
    }
    // The third shot was 0.03 s ago: the first flash is still lit, the second never was.
    EXPECT_TRUE(Lit(rifle, 0));
    EXPECT_FALSE(Lit(rifle, 1));
    // 0.03 + 0.025 = 0.055 s since the third shot, just past the limit.
    StepSeconds(0.025f, kStep);
    EXPECT_FALSE(Lit(rifle, 0));
    EXPECT_EQ(rifle.MuzzleFlashIndex(), 1);
    remote.ThirdPerson->DoFireProcedures();
    StepFrames(1, kStep);
    EXPECT_TRUE(Lit(rifle, 1));
    EXPECT_EQ(remote.ThirdPerson->GetMuzzleFlashPosition(), rifle._muzzleFlashRenderers[1]->GetTransform()->Position());

    const auto* source = remote.ThirdPerson->GetComponent<media::AudioSource>();
    // Three shots in the loop and one after it: each is heard, although the burst lit only one
    // flash.
    EXPECT_EQ(source->CountPlays("1-tp-fire"), 4);
    EXPECT_EQ(source->CountPlays("1-tp-deploy"), 1);

    remote.ThirdPerson->SwitchWeapon(kKnife, false);
    TPWeaponView& knife = *remote.ThirdPerson->EquippedWeapon();
    remote.ThirdPerson->DoFireProcedures();
    StepFrames(1, kStep);
    EXPECT_FALSE(Lit(knife, 0));  // a melee weapon never flashes
}

// Hiding is a state of the rig and not of one model: the pistol drawn while hidden starts
// inactive, and turning visibility back on shows it without another switch.
WORLD_TEST_F(ThirdPerson, ASwitchWhileDeadStaysHiddenUntilRespawnAndTheSkinFollowsTheRecord) {
    Remote remote = Join();
    remote.ThirdPerson->SwitchWeapon(kRifle, false);
    TPWeaponView* rifle = remote.ThirdPerson->EquippedWeapon();
    EXPECT_EQ(rifle->Renderers()[0]->SharedMaterial(), "1-Factory-tp");

    remote.ThirdPerson->SetCurrentWeaponVisibility(false);  // death
    remote.ThirdPerson->SwitchWeapon(kPistol, true);
    TPWeaponView* pistol = remote.ThirdPerson->EquippedWeapon();
    EXPECT_FALSE(pistol->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(rifle->GetGameObject()->ActiveSelf());
    EXPECT_EQ(remote.Stats->Inventory().EquippedWeapon()->WeaponId(), kPistol);  // the record follows
    remote.ThirdPerson->SetCurrentWeaponVisibility(true);  // respawn
    EXPECT_TRUE(pistol->GetGameObject()->ActiveSelf());

    // The bomb keeps its own materials.
    GiveRemoteWeapon(remote, kBomb);
    remote.ThirdPerson->SwitchWeapon(kBomb, false);
    // Stops the test if the switch did not happen, since the material read next would then belong
    // to another weapon.
    ASSERT_EQ(remote.Stats->Inventory().EquippedWeapon()->WeaponId(), kBomb);
    EXPECT_EQ(remote.ThirdPerson->EquippedWeapon()->Renderers()[0]->SharedMaterial(), "21-tp");
}

WORLD_TEST_F(ThirdPerson, APeersSkinThatTheRosterLacksIsLoggedAndShowsTheDefaultSkin) {
    Remote remote = Join();
    PlayerInventory& inventory = remote.Stats->Inventory();
    // A copy taken before the slot is overwritten; its instance id and owner go into both
    // replacement records.
    const auto carried = inventory.CarriedWeapons.at(SlotTypes::Primary);
    // The fifth argument is the skin index: 1 gives Tiger, while the 77 used further down is
    // unknown and falls back to Factory.
    inventory.CarriedWeapons[SlotTypes::Primary] =
        PlayerService::Data::PlayerWeaponData::Create(kRifle, carried->InstanceId(), 2, 1, 1, carried->OwnerProfile());
    remote.ThirdPerson->SwitchWeapon(kRifle, false);
    EXPECT_EQ(remote.ThirdPerson->EquippedWeapon()->Renderers()[0]->SharedMaterial(), "1-Tiger-tp");

    inventory.CarriedWeapons[SlotTypes::Primary] =
        PlayerService::Data::PlayerWeaponData::Create(kRifle, carried->InstanceId(), 2, 1, 77, carried->OwnerProfile());
    // The rifle is already equipped, yet switching to it reads the record again; otherwise it
    // would still wear Tiger.
    remote.ThirdPerson->SwitchWeapon(kRifle, false);
    EXPECT_EQ(remote.ThirdPerson->EquippedWeapon()->Renderers()[0]->SharedMaterial(), "1-Factory-tp");
    remote.ThirdPerson->SwitchWeapon(kPistol, false);
    remote.ThirdPerson->SwitchWeapon(kRifle, false);  // the same unknown skin again: logged once
    EXPECT_EQ(remote.ThirdPerson->EquippedWeapon()->Renderers()[0]->SharedMaterial(), "1-Factory-tp");
    EXPECT_EQ(Logs().CountContaining("No skin 77 of weapon 1"), 1);
}

// One camera serves both previews, and each weapon gets an image of its own. The request runs as a
// routine that renders at the end of the frame, so a frame has to pass before the image and the
// ready flag can be read.
WORLD_TEST_F(ThirdPerson, ThePreviewCameraRendersEachWeaponWithItsSkinIntoItsOwnImage) {
    StartMatch();
    WeaponsSettings& settings = Settings<WeaponsSettings>::Instance();
    settings.SetViewCameraTemplate("PreviewCamera");
    EXPECT_EQ(settings.ViewCamera(), nullptr);  // no such prefab yet
    EXPECT_EQ(Logs().CountContaining("makes no preview camera"), 1);
    // The failed lookup is not remembered: once the prefab is registered, the same getter makes
    // the camera and then returns that one again.
    World().GetPrefabs().Register("PreviewCamera", [](engine::GameObject& root) { root.AddComponent<WeaponViewCamera>(); });
    WeaponViewCamera* camera = settings.ViewCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(settings.ViewCamera(), camera);

    camera->StartRoutine(camera->ProcessTargetWeapon(kRifle, WeaponsSettings::TPWeaponViewTypes::ProfilePanel, 1));
    EXPECT_EQ(settings.GetRenderTextureOfWeapon(kRifle), nullptr);  // rendered at the end of the frame
    EXPECT_FALSE(settings.IsCurrentWeaponRenderReady);
    StepFrames(1);
    const auto rifle = settings.GetRenderTextureOfWeapon(kRifle);
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->RenderCount(), 1);
    EXPECT_TRUE(settings.IsCurrentWeaponRenderReady);
    EXPECT_EQ(settings.CurrentWeaponViewType, WeaponsSettings::TPWeaponViewTypes::ProfilePanel);
    EXPECT_EQ(camera->Models()->EquippedWeapon()->Renderers()[0]->SharedMaterial(), "1-Tiger-tp");

    camera->StartRoutine(camera->ProcessTargetWeapon(kPistol, WeaponsSettings::TPWeaponViewTypes::WeaponMenu, 0));
    StepFrames(1);
    const auto pistol = settings.GetRenderTextureOfWeapon(kPistol);
    ASSERT_NE(pistol, nullptr);
    EXPECT_NE(pistol->Pixels(), rifle->Pixels());
    // The pistol's turn neither redraws the rifle's image nor leaves the rifle model active.
    EXPECT_EQ(rifle->RenderCount(), 1);
    EXPECT_FALSE(camera->Models()->GetView(kRifle)->GetGameObject()->ActiveSelf());
}

WORLD_TEST_F(ThirdPerson, MenuModelsTakeTheChosenSkinAndThePlacementOfTheCurrentView) {
    StartMatch();
    auto* models = engine::GameObject::Create("Preview")->AddComponent<TPWeaponViewManager>();
    // Has to be set before the first question about the equipped weapon, as that question makes
    // the default model.
    models->_defaultWeaponId = kKnife;
    ASSERT_NE(models->EquippedWeaponData(), nullptr);
    EXPECT_EQ((*models->EquippedWeaponData())->ID(), kKnife);  // made for the question, not shown
    EXPECT_FALSE(models->EquippedWeapon()->GetGameObject()->ActiveSelf());

    TPWeaponView* rifle = models->GetView(kRifle);
    rifle->ViewDatas = {{WeaponsSettings::TPWeaponViewTypes::SkinPanel, {0, 1, 0}, glm::quat(1, 0, 0, 0), {2, 2, 2}},
                        {WeaponsSettings::TPWeaponViewTypes::WeaponMenu, {0, 0, 3}, glm::quat(1, 0, 0, 0), {1, 1, 1}},
                        {WeaponsSettings::TPWeaponViewTypes::SkinPanel, {0, 5, 0}, glm::quat(1, 0, 0, 0), {3, 3, 3}}};
    // SetWeapon picks the placement by this type, so it must be set first. The first and third
    // entries match SkinPanel and the third, {0, 5, 0} at scale 3, is applied; the menu entry is
    // passed over.
    Settings<WeaponsSettings>::Instance().CurrentWeaponViewType = WeaponsSettings::TPWeaponViewTypes::SkinPanel;
    models->SetWeapon(kRifle, 1);
    EXPECT_TRUE(rifle->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(models->GetView(kKnife)->GetGameObject()->ActiveSelf());
    EXPECT_EQ(rifle->GetTransform()->LocalPosition(), glm::vec3(0, 5, 0));  // the later entry wins
    EXPECT_EQ(rifle->GetTransform()->LocalScale(), glm::vec3(3, 3, 3));
    EXPECT_EQ(rifle->Renderers()[0]->SharedMaterial(), "1-Tiger-tp");
    // Changes the material in place; the deploy sound counted below stays at the one SetWeapon
    // played.
    EXPECT_EQ(models->ApplySkin(*Settings<WeaponsSettings>::Instance().GetSkin(kRifle, 0)), 0);
    EXPECT_EQ(rifle->Renderers()[0]->SharedMaterial(), "1-Factory-tp");
    EXPECT_EQ(models->GetComponent<media::AudioSource>()->CountPlays("1-tp-deploy"), 1);
}
