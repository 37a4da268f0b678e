/*
 * Lays out a small map as JSON and turns the combat scene's avatar into a walking character on it.
 * SetUpWorld swaps in a pistol with known tuning and builds the map; StartMoving then gives the
 * avatar its view, capsule and mover, and Hold pushes the stick for a while. StartMoving has to
 * run before the accessors for the mover, capsule and view are used, because it fills the
 * references they follow.
 */
#include "tests/support/MovementWorld.h"
#include "tests/support/TouchInput.h"

#include <nlohmann/json.hpp>

#include "combat/WeaponData.h"
#include "combat/WeaponRosterLoader.h"
#include "combat/WeaponsSettings.h"
#include "core/GameSettings.h"
#include "core/Settings.h"
#include "match/maps/MapLoader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace torvex::test {
namespace {

// The position is the box's centre, not a corner: LowCeiling at y 1.7 with height 0.2 spans 1.6 to
// 1.8, and the floor at -0.5 with height 1 has its top at 0.
nlohmann::json Box(const char* name, glm::vec3 position, glm::vec3 size) {
    return {{"name", name}, {"shape", "box"}, {"position", {position.x, position.y, position.z}},
            {"size", {size.x, size.y, size.z}}, {"profile", {{"material", "Concrete"}}}};
}

nlohmann::json Volume(glm::vec3 position, glm::vec3 size) {
    return {{"position", {position.x, position.y, position.z}}, {"size", {size.x, size.y, size.z}}};
}

nlohmann::json MoveLab() {
    // Depth 0.5 around z -0.75 spans -1 to -0.5, so the volume ends exactly on the wall's near
    // face (2.5 - 3 = -0.5). Its top at 4.4 stands 0.4 above the wall's.
    nlohmann::json ladder = Volume({-20, 2.2f, -0.75f}, {1.2f, 4.4f, 0.5f});
    ladder["name"] = "Ladder_Wall";
    nlohmann::json pool = Volume({0, 0.5f, 20}, {6, 1, 6});
    pool["name"] = "Pool";
    nlohmann::json a = Volume({0, 1, -20}, {4, 2, 4});
    a["tag"] = "A";
    nlohmann::json b = Volume({10, 1, -20}, {4, 2, 4});
    b["tag"] = "B";
    return {{"scene", "MoveLab"},
            {"minimap", {{"left", -100}, {"right", 100}, {"up", 100}, {"down", -100}}},
            {"geometry",
             {Box("Floor", {0, -0.5f, 0}, {200, 1, 200}), Box("LowCeiling", {20, 1.7f, 0}, {4, 0.2f, 4}),
              Box("LadderWall", {-20, 2, 2.5f}, {4, 4, 6})}},
            {"spawnPoints",
             {{{"team", "Blue"}, {"position", {0, 0, -40}}}, {{"team", "Red"}, {"position", {0, 0, 40}}}}},
            {"bombSites", {a, b}},
            {"ladders", {ladder}},
            {"water", {pool}},
            {"referencePoints", {{"welcomeCamera", {{"position", {0, 20, -40}}, {"rotation", {30, 0, 0}}}}}}};
}

}  // namespace

void MovementWorld::SetUpWorld() {
    CombatTargets::SetUpWorld();
    // The pistol, drawn by StartMoving, widens the crosshair by its multiplier while walking.
    WeaponRosterLoader loader(World().GetAssets());
    const nlohmann::json pistol = {{"ID", kPistol},
                                   {"Name", "Weapon 3"},
                                   {"WeaponType", "Pistol"},
                                   {"SlotType", "Secondary"},
                                   {"HasCrosshair", true},
                                   {"CrosshairFireSize", 2.0},
                                   {"CrosshairMovementSizeMultiplier", kCrosshairMovementMultiplier},
                                   {"AimFOV", 40.0},
                                   {"WeaponFireSettings", "weapons/tuning/fire_pistol.json"},
                                   {"CameraShakeSettings", "weapons/tuning/shake_light.json"},
                                   {"Skins", nlohmann::json::array({{{"Index", 0}, {"DisplayName", "Factory"}}})}};
    // The record is replaced in its slot, so the list keeps its length and order. Null entries are
    // skipped, and a roster without kPistol stays as it was.
    for (auto& weapon : Settings<WeaponsSettings>::Instance().AllWeaponData) {
        if (weapon && weapon->ID() == kPistol) weapon = loader.ReadWeapon(pistol, "movement test pistol").Weapon;
    }
    MapLoader::Build(MapLoader::Parse(MoveLab(), "MoveLab.json"));
}

void MovementWorld::StartMoving(glm::vec3 feet, PlayerTeam team, bool withWeaponSwitch) {
    StartCombat(team);
    engine::GameObject* avatar = LocalAvatar().GetGameObject();
    avatar->GetTransform()->SetPosition(feet);
    // The components wake when the avatar is active again, with the rig in place.
    avatar->SetActive(false);
    engine::GameObject* view = engine::GameObject::Create("FirstPersonView", avatar->GetTransform());
    view->GetTransform()->SetLocalPosition({0, kEyeHeight, 0});
    // The camera ends up exactly on the view, kEyeHeight above the avatar's origin, wherever it
    // was before.
    LocalCamera().SetParent(view->GetTransform(), false);
    LocalCamera().SetLocalPosition({0, 0, 0});
    auto* capsule = avatar->AddComponent<physics::CharacterController>();
    capsule->SetHeight(1.8f);
    capsule->SetRadius(0.4f);
    // Half of the height 1.8, so the capsule's bottom is at the avatar's origin and Feet() is
    // where it touches the ground.
    capsule->SetCenter({0, 0.9f, 0});
    auto* mover = avatar->AddComponent<FPSController>();
    mover->firstPersonView = view->GetTransform();
    mover->PlayerMainCameraTransform = &LocalCamera();
    m_mover = mover;
    m_view = view->GetTransform();
    avatar->SetActive(true);
    // The rig gets one frame awake before the weapon switch is requested, and the switch gets one
    // of its own below.
    StepFrames(1);
    if (withWeaponSwitch) {
        Loadout().SwitchWeaponTo(SlotTypes::Secondary);
        StepFrames(1);
    }
}

void MovementWorld::Hold(glm::vec2 direction, float seconds) {
    HoldStick(direction);
    StepSeconds(seconds);
    // No step follows the release here, so a test that checks the stop has to step further frames
    // itself.
    HoldStick(glm::vec2(0.0f));
}

}  // namespace torvex::test
