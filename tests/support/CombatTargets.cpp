/*
 * Turns the loadout scene into a shooting range: it starts the damage rules, gives avatars hit
 * boxes, places walls and sends shots as events. StartCombat comes first, because the avatars, the
 * match stats and the shot resolver all come from the match it starts. Local and remote targets
 * share one body builder, which returns raw pointers to the avatar, its stats, its recorder and
 * its hit boxes for the test to inspect. Shots go through the event bus and not straight to the
 * resolver, so a test has to step frames before it checks the result.
 */
#include "tests/support/CombatTargets.h"

#include <string>

#include "backend/OwnerProfile.h"
#include "backend/PlayerWeaponData.h"
#include "core/EventManager.h"
#include "core/events/EventPlayerShoot.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace torvex::test {

using PlayerService::Data::PlayerWeaponData;

// StartMatch creates both the local stats and the scene read here, so it must run first. The local
// team is set before the rules are initialised, and the closing frame lets the new setup run once
// before the test acts.
void CombatTargets::StartCombat(PlayerTeam localTeam) {
    StartMatch();
    PlayerStatManager::Instance()->LocalPlayerStats()->SetPlayerTeamValue(localTeam);
    m_resolver = Scene().Shots;
    m_rules = std::make_unique<DamageManager>();
    m_rules->Init();
    StepFrames(1);
}

// The rules are destroyed before the base class takes the world down, so their destructor still
// runs with the world in place.
void CombatTargets::TearDownWorld() {
    m_rules.reset();
    LoadoutWorld::TearDownWorld();
}

// The model is a child of the avatar and the boxes are children of the model, so their local
// centres are heights above the feet, and moving the avatar moves the whole body.
CombatTargets::Target CombatTargets::BuildBody(PlayerNetwork* avatar, glm::vec3 feet) {
    avatar->GetTransform()->SetPosition(feet);
    engine::GameObject* model = engine::GameObject::Create("Character", avatar->GetTransform());
    CharacterProps* props = model->AddComponent<CharacterProps>();

    // Makes one hit box; the caller's function chooses the collider's shape and returns it as the
    // base type. The profile refers to the collider and the body on the same object, so both are
    // created before it is filled in.
    const auto addPart = [&](const char* name, BodyParts part, glm::vec3 localCenter, auto makeCollider) {
        engine::GameObject* box = engine::GameObject::Create(name, model->GetTransform());
        box->GetTransform()->SetLocalPosition(localCenter);
        physics::Collider* collider = makeCollider(box);
        auto* body = box->AddComponent<physics::Rigidbody>();
        // Kinematic, so gravity and impacts do not move the box away from the height a test aims
        // at.
        body->SetIsKinematic(true);
        auto* profile = box->AddComponent<ObjectProfile>(ObjectCategories::PlayerBody);
        profile->Player.SetBodyPart(part);
        profile->Player.SetColliders({engine::Ref<physics::Collider>(collider)});
        profile->Player.SetRigidbody(body);
        props->PlayerBodyProfileArray.emplace_back(profile);
        return profile;
    };
    Target target;
    target.Head = addPart("Head", BodyParts::Head, {0.0f, kHeadHeight, 0.0f}, [](engine::GameObject* o) {
        auto* sphere = o->AddComponent<physics::SphereCollider>();
        sphere->SetRadius(0.15f);
        return static_cast<physics::Collider*>(sphere);
    });
    target.Torso = addPart("Torso", BodyParts::Torso, {0.0f, kTorsoHeight, 0.0f}, [](engine::GameObject* o) {
        auto* box = o->AddComponent<physics::BoxCollider>();
        box->SetSize({0.5f, 0.7f, 0.3f});
        return static_cast<physics::Collider*>(box);
    });
    // The boxes stack without gaps: limbs reach from 0 to 0.8 above the feet, the torso from 1.15
    // - 0.35 = 0.8 to 1.5, and the head from 1.65 - 0.15 = 1.5 to 1.8. Changing one size or centre
    // opens a gap or an overlap.
    target.Limbs = addPart("Limbs", BodyParts::Limbs, {0.0f, kLimbsHeight, 0.0f}, [](engine::GameObject* o) {
        auto* capsule = o->AddComponent<physics::CapsuleCollider>();
        capsule->SetRadius(0.15f);
        capsule->SetHeight(0.8f);
        return static_cast<physics::Collider*>(capsule);
    });
    // Called after all three parts are in the profile array; addPart itself gives the profiles no
    // avatar.
    props->InitPlayerNetwork(avatar);
    target.Avatar = avatar;
    target.Stats = avatar->Stats();
    // Calls is null when the avatar's handler is not a recording one. The pointer does not own the
    // handler.
    target.Calls = dynamic_cast<RecordingPlayerNetworkHandler*>(avatar->Handler().get());
    target.Props = props;
    target.Feet = feet;
    return target;
}

CombatTargets::Target CombatTargets::AddTarget(int32_t playerId, PlayerTeam team, glm::vec3 feet) {
    const Remote remote = AddRemoteAvatar(playerId);
    remote.Stats->SetPlayerTeamValue(team);
    return BuildBody(remote.Avatar, feet);
}

CombatTargets::Target CombatTargets::AddLocalBody(glm::vec3 feet) { return BuildBody(&LocalAvatar(), feet); }

engine::GameObject* CombatTargets::AddWall(glm::vec3 center, glm::vec3 size, std::optional<EnvironmentProfile> profile) {
    engine::GameObject* wall = engine::GameObject::Create(profile ? "Wall" : "PlainBox");
    wall->GetTransform()->SetPosition(center);
    wall->AddComponent<physics::BoxCollider>()->SetSize(size);
    if (profile) wall->AddComponent<ObjectProfile>(*profile);
    return wall;
}

CombatTargets::WeaponPtr CombatTargets::MatchWeapon(int32_t playerId, uint8_t weaponId) {
    const auto owner = std::make_shared<PlayerService::Data::OwnerProfile>(
        "Player" + std::to_string(playerId), "backend" + std::to_string(playerId), static_cast<int16_t>(playerId));
    // The counter is raised before use, so the first instance is 101 and each later one differs,
    // while the weapons in the players' inventories are made with 0.
    return PlayerWeaponData::Create(weaponId, ++m_lastInstanceId, static_cast<int16_t>(playerId), 1, 0, owner);
}

void CombatTargets::SendShot(int32_t shooterId, PlayerTeam team, const WeaponPtr& weapon, glm::vec3 origin,
                             std::vector<glm::vec3> directions, bool isLocal, float range) {
    // One event carries all the directions, so a shotgun blast is a single shot with several rays
    // from one origin.
    EventManager::Send(EventPlayerShoot::Create(
        ShootData(shooterId, team, weapon, origin, true, origin, std::move(directions), range, isLocal, true)));
}

}  // namespace torvex::test
