// The avatar as the match scene builds it, from the authored templates: its eye camera zooms with
// the aim, and its capsule stops other characters without hiding the hit boxes inside it from
// the crosshair and aim assist.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "backend/BackendDataManager.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "boot/MatchScene.h"
#include "combat/LocalInventoryManager.h"
#include "combat/ObjectProfile.h"
#include "combat/PlayerShooter.h"
#include "combat/RaycastManager.h"
#include "combat/WeaponData.h"
#include "combat/WeaponViewManager.h"
#include "combat/WeaponsSettings.h"
#include "core/GameSettings.h"
#include "core/Ruvelle_Library.h"
#include "core/Settings.h"
#include "core/events/EventRaycastHit.h"
#include "match/CharacterPoolingManager.h"
#include "match/CharacterTemplateLoader.h"
#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/SpawnManagerBase.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "network/RecordingPlayerNetworkHandler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/media/Camera.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/AuthoredCatalog.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/TouchInput.h"

namespace torvex::test {
namespace {

using PlayerService::Data::BackendDataManager;
using PlayerService::Data::PlayerBackendData;
using PlayerService::Data::PlayerWeaponData;

constexpr int32_t kLocalId = 1;
constexpr int32_t kRemoteId = 2;
constexpr uint8_t kRifle = 1;  // the mode's default primary
// An open floor away from the map's geometry.
const glm::vec3 kFloorCentre{500.0f, 0.0f, 0.0f};

// The authored settings and catalog, the match scene of Harbor, records for a local (Blue) and a
// remote (Red) player owning every catalog weapon, and a floor to stand on.
class AvatarBody : public WorldFixture {
protected:
    void SetUpWorld() override {
        scene = BuildCatalogMatch(kLocalId, kRemoteId);
        auto* floor = engine::GameObject::Create("Floor")->AddComponent<physics::BoxCollider>();
        floor->GetTransform()->SetPosition(kFloorCentre - glm::vec3(0.0f, 0.5f, 0.0f));
        floor->SetSize({40.0f, 1.0f, 40.0f});
        StepFrames(1);
    }

    // A pooled avatar placed for the player at feet, as the session places one; a remote player
    // holds the default primary, as his announced purchase gives it.
    PlayerNetwork& Place(int32_t playerId, glm::vec3 feet) {
        if (playerId != kLocalId) PlayerStatManager::Instance()->Find(playerId)->Inventory().BoughtWeapon(kRifle, 1);
        CharacterPoolingManager& pool = *InGameController::Instance()->CurrentGameMode()->SpawnManager()->CharacterPoolingManager;
        engine::GameObject* object = pool.GetPlayerFromPool(playerId);
        EXPECT_NE(object, nullptr);
        object->GetTransform()->SetPosition(feet);
        auto* avatar = object->GetComponent<PlayerNetwork>();
        avatar->SetHandler(std::make_shared<RecordingPlayerNetworkHandler>(playerId == kLocalId));
        avatar->Init(playerId, playerId == kLocalId);
        return *avatar;
    }

    void DrawFirstWeapon() {
        LocalInventoryManager& loadout = *scene.Loadout;
        ASSERT_TRUE(StepUntil([&] { return loadout.EquippedWeapon() && !loadout.Switching(); }));
    }

    static media::Camera& EyeCamera(PlayerNetwork& avatar) {
        return *avatar.PlayerMainCameraTransform()->GetGameObject()->GetComponent<media::Camera>();
    }

    MatchSceneObjects scene;
};

WORLD_TEST_F(AvatarBody, AimingZoomsTheEyeAndWeaponCamerasToTheWeaponsAimFieldOfViewAndBack) {
    PlayerNetwork& local = Place(kLocalId, kFloorCentre);
    DrawFirstWeapon();
    const WeaponData& definition = *scene.Loadout->EquippedWeapon()->CatalogWeapon()->WeaponData;
    ASSERT_GT(definition.AimFOV(), 0.0f);
    ASSERT_NE(definition.AimFOV(), GameSettings::defaultFOV());
    media::Camera& eye = EyeCamera(local);
    const media::Camera& weaponCamera = *WeaponViewManager::Instance()->_weaponCamera;

    scene.Loadout->IsAiming = true;
    StepSeconds(2.0f);
    EXPECT_NEAR(eye.FieldOfView(), definition.AimFOV(), 0.05f);
    EXPECT_FLOAT_EQ(weaponCamera.FieldOfView(), eye.FieldOfView());

    scene.Loadout->IsAiming = false;
    StepSeconds(2.0f);
    EXPECT_NEAR(eye.FieldOfView(), GameSettings::defaultFOV(), 0.05f);
}

WORLD_TEST_F(AvatarBody, AWalkerStopsAtAnotherCharacterWhoseHitBoxesStayInReachOfShotsTheCrosshairAndAimAssist) {
    PlayerNetwork& remote = Place(kRemoteId, kFloorCentre + glm::vec3(0.0f, 0.0f, 3.0f));
    PlayerNetwork& local = Place(kLocalId, kFloorCentre);
    DrawFirstWeapon();
    const physics::CharacterController& capsule = *local.GetGameObject()->GetComponent<physics::CharacterController>();

    torvex::test::HoldStick({0.0f, 1.0f});
    StepSeconds(2.0f);
    torvex::test::HoldStick(glm::vec2(0.0f));
    const glm::vec3 gap = remote.GetTransform()->Position() - local.GetTransform()->Position();
    EXPECT_GT(local.GetTransform()->Position().z, kFloorCentre.z + 1.0f) << "the walker moved";
    EXPECT_NEAR(glm::length(glm::vec2(gap.x, gap.z)), 2.0f * capsule.Radius(), 0.05f) << "and stopped at the other's capsule";

    // Seen through the other's capsule: its head under the crosshair, its body for aim assist.
    StepFrames(1);
    const ObjectProfile* aimed = scene.Shots->CenterOfScreenProfile();
    ASSERT_NE(aimed, nullptr);
    EXPECT_TRUE(aimed->CheckBodiesId(kRemoteId));
    const ObjectProfile* seen = scene.Shots->RaycastToSomewhere(remote.GetTransform()->Position() + glm::vec3(0.0f, 1.15f, 0.0f), 100.0f);
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen->CheckBodiesId(kRemoteId));

    // A shot through the capsule hits the body inside it.
    BusRecorder<EventRaycastHit, bool> hits([](const EventRaycastHit& m) {
        const auto& profiles = m.HitData().ObjectProfileList();
        return profiles.size() == 1 && profiles[0]->CheckBodiesId(kRemoteId);
    });
    local.GetGameObject()->GetComponent<PlayerShooter>()->CheckFiring();
    ASSERT_TRUE(StepUntil([&] { return !hits.Seen().empty(); }, 5));
    EXPECT_TRUE(hits.Seen()[0]);
}

// Two avatars side by side, their hit boxes overlapping each other's and their own: none of those
// pairs is ever tested (no script hears them; the scene keeps dead hit boxes apart by layer), and
// once they stand still their capsules' pairs are not tested again either.
WORLD_TEST_F(AvatarBody, StandingAvatarsCostNoTriggerContactTests) {
    using Layers = Ruvelle::Ruvelle_Library::Layers;
    EXPECT_TRUE(physics::Physics::GetIgnoreLayerCollision(Layers::Ragdoll, Layers::Ragdoll));
    EXPECT_FALSE(physics::Physics::GetIgnoreLayerCollision(Layers::Default, Layers::Default));
    EXPECT_FALSE(physics::Physics::GetIgnoreLayerCollision(Layers::IgnoreRaycast, Layers::Default));
    Place(kRemoteId, kFloorCentre + glm::vec3(0.3f, 0.0f, 0.0f));
    Place(kLocalId, kFloorCentre);
    StepSeconds(1.0f);
    size_t tests = 0;
    for (int i = 0; i < 5; ++i) {
        StepFrames(1);
        tests += physics::PhysicsWorld::Get().LastStepContactTests();
    }
    EXPECT_EQ(tests, 0u);
}

}  // namespace
}  // namespace torvex::test
