/*
 * Reads a JSON description of the player avatar and the team characters, checks it, and turns it
 * into prefabs and a pool that copies them. Parse builds plain template structs through the Reader
 * and raises an error that names the offending place in the file. Register stores a builder for
 * each template with the world's prefabs, and BuildAvatar or BuildCharacter runs when a copy is
 * instantiated. MakePool then refers to those prefabs by name, so Register has to come before the
 * pool makes copies. Load runs these steps in order and returns null when the file is bad.
 */
#include "match/CharacterTemplateLoader.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "combat/AimAssistTarget.h"
#include "combat/CharacterProps.h"
#include "combat/FPSController.h"
#include "combat/FPSMouseLook.h"
#include "combat/ObjectProfile.h"
#include "combat/PlayerShooter.h"
#include "combat/PlayerSoundManager.h"
#include "combat/SoldierAnimator.h"
#include "combat/TPWeaponViewManager.h"
#include "combat/WeaponRosterLoader.h"
#include "combat/WeaponViewManager.h"
#include "hud/PlayertagRotation.h"
#include "match/CharacterPoolingManager.h"
#include "match/WeaponObtainer.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/AssetReader.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/media/AudioSource.h"
#include "platform/media/Camera.h"
#include "platform/media/MeshRenderer.h"
#include "platform/media/SkinnedMeshRenderer.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/CameraShake.h"

namespace {

using Json = nlohmann::json;

// Upper limit for both pool counts in the file; zero is allowed, and then the pool makes copies on
// demand.
constexpr int32_t kMaxPoolCount = 64;
constexpr int32_t kMaxLayer = 31;

using Reader = engine::AssetReader;
// Errors give a place as a JSON pointer, such as /characters/1/hitBoxes/0/name. The pointers put
// together by hand below have to follow the same form.
constexpr Reader::Notation kNotation = Reader::Notation::JsonPointer;


// A tuning file the avatar names: a path under the tuning folder that reads as that tuning.
template <class T, class Load>
std::shared_ptr<T> ReadTuning(Reader& reader, const char* member, Load load) {
    // The folder is checked before anything is loaded, so a path elsewhere is reported as a
    // mistake in this member and not as an unreadable file.
    const std::string path = reader.RequiredText(member);
    if (!path.starts_with(CharacterTemplateLoader::kTuningFolder))
        reader.Fail(member, std::string("expected a file under ") + CharacterTemplateLoader::kTuningFolder +
                                ", found \"" + path + "\"");
    try {
        // An error inside the tuning file is raised again through this reader, so the message also
        // leads to the avatar member that named it. Nothing is returned after the catch, so Fail
        // must not return.
        return load(path);
    } catch (const engine::AssetError& error) {
        reader.Fail(member, error.what());
    }
}

// The nested controller and nameTag objects each have their own reader, finished once their last
// member is read. A new member has to be read before the matching Finish. Both tuning files are
// loaded here, while parsing, so a broken one is found before any prefab is registered.
AvatarTemplate ParseAvatar(Reader reader, WeaponRosterLoader& tuning) {
    AvatarTemplate avatar;
    avatar.Name = reader.Name("name");
    Reader controller = reader.Object("controller");
    avatar.ControllerHeight = controller.Positive("height");
    avatar.ControllerRadius = controller.Positive("radius");
    avatar.ControllerCenter = controller.Vec3("center");
    controller.Finish();
    avatar.EyeHeight = reader.Positive("eyeHeight");
    Reader tag = reader.Object("nameTag");
    avatar.NameTagHeight = tag.Positive("height");
    avatar.NameTagMaterial = tag.RequiredText("material");
    tag.Finish();
    avatar.DefaultFireSettings = ReadTuning<WeaponFireSettings>(
        reader, "defaultFireSettings", [&tuning](const std::string& path) { return tuning.LoadFireSettings(path); });
    avatar.DefaultViewSettings = ReadTuning<WeaponViewSettings>(
        reader, "defaultViewSettings", [&tuning](const std::string& path) { return tuning.LoadViewSettings(path); });
    reader.Finish();
    return avatar;
}

// The shape decides which dimensions are read, so it has to be read before them.
HitBoxTemplate ParseHitBox(Reader reader) {
    HitBoxTemplate box;
    box.Name = reader.Name("name");
    box.Part = reader.Choice<BodyParts>("part", {{"Head", BodyParts::Head}, {"Torso", BodyParts::Torso}, {"Limbs", BodyParts::Limbs}});
    box.Kind = reader.Choice<HitBoxTemplate::Shape>("shape", {{"sphere", HitBoxTemplate::Shape::Sphere},
                                                              {"box", HitBoxTemplate::Shape::Box},
                                                              {"capsule", HitBoxTemplate::Shape::Capsule}});
    box.Center = reader.Vec3("center");
    // A sphere needs a radius, a capsule a radius and a height, and a box a size. Dimensions that
    // do not belong to the shape are not read and keep the struct's defaults; AddHitBoxCollider
    // ignores them in the same way.
    if (box.Kind != HitBoxTemplate::Shape::Box) box.Radius = reader.Positive("radius");
    if (box.Kind == HitBoxTemplate::Shape::Capsule) box.Height = reader.Positive("height");
    if (box.Kind == HitBoxTemplate::Shape::Box) box.Size = reader.Size("size");
    box.Layer = reader.Int("layer", 0, 0, kMaxLayer);
    reader.Finish();
    return box;
}

// The pointer is this character's place in the file. It is passed beside the reader because errors
// about single array elements are raised with a full path through FailAt.
CharacterTemplate ParseCharacter(Reader reader, const std::string& file, const std::string& pointer) {
    CharacterTemplate character;
    character.Name = reader.Name("name");
    character.Team = reader.Choice<PlayerTeam>("team", {{"Blue", PlayerTeam::BlueTeam}, {"Red", PlayerTeam::RedTeam}});
    const Json& materials = reader.RequiredArray("materials");
    for (size_t i = 0; i < materials.size(); ++i) {
        // The type is tested before get, because the JSON library would throw its own exception on
        // a number or null, and Load catches just AssetError.
        if (!materials[i].is_string())
            reader.FailAt(pointer + "/materials/" + std::to_string(i), "expected a text, found " + Reader::Describe(materials[i]));
        character.Materials.push_back(materials[i].get<std::string>());
    }
    character.LowestSpine = reader.Positive("lowestSpine");
    character.AimPoint = reader.Vec3("aimPoint");
    character.BombBackpack = reader.Vec3("bombBackpack");
    character.ThirdPersonWeapons = reader.Vec3("thirdPersonWeapons");
    const Json& boxes = reader.RequiredArray("hitBoxes");
    // Names need to be unique within one character, since each hit box becomes a child object of
    // that name. Two characters may use the same hit box names.
    std::set<std::string> names;
    std::set<BodyParts> parts;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const std::string at = pointer + "/hitBoxes/" + std::to_string(i);
        HitBoxTemplate box = ParseHitBox(Reader(boxes[i], file, kNotation, at));
        // The name is inserted before the box is moved into the list below, as the moved-from box
        // no longer has a dependable name.
        if (!names.insert(box.Name).second) reader.FailAt(at + "/name", "the name \"" + box.Name + "\" is used twice");
        parts.insert(box.Part);
        character.HitBoxes.push_back(std::move(box));
    }
    // Several boxes may share a part, but each of the three parts needs at least one. Two Head
    // spheres and a Torso box, for example, fail with a message that asks for Limbs.
    for (BodyParts part : {BodyParts::Head, BodyParts::Torso, BodyParts::Limbs})
        if (!parts.contains(part)) reader.Fail("hitBoxes", "expected a hit box of part " + ToString(part));
    reader.Finish();
    return character;
}

// Creates an active child and returns its transform, which is what the nested rig below is chained
// from.
engine::Transform* AddChild(const char* name, engine::Transform* parent) {
    return engine::GameObject::Create(name, parent)->GetTransform();
}

// The kick parents the shooter turns and the rig that carries the first-person views, nested so
// each stage moves everything inside it: sway, then bobbing, then the weapon kick about its pivot.
struct WeaponRig {
    engine::Transform* Recoil = nullptr;
    engine::Transform* RecoilPivot = nullptr;
};

// Hangs the view manager's rig under the main camera and returns the two kick transforms, which
// the caller gives to the shooter. The other stages are driven through the view manager's own
// fields. The camera must exist already, as both the rig and the weapon camera become its
// children.
WeaponRig BuildWeaponRig(const AvatarTemplate& avatar, engine::Transform* camera, media::Camera* eye) {
    // The weapon camera is a sibling of the rig, not a part of it: it follows the main camera, but
    // sway, bobbing and kick move the weapons in front of it without moving it.
    auto* weaponCamera = engine::GameObject::Create(CharacterTemplateLoader::kWeaponCamera, camera)->AddComponent<media::Camera>();
    engine::GameObject* root = engine::GameObject::Create(CharacterTemplateLoader::kWeaponRig, camera);
    root->AddComponent<media::AudioSource>();  // the rig's own, handed to every view
    auto* rig = root->AddComponent<WeaponViewManager>();
    rig->_mainCamera = eye;
    rig->_weaponCamera = weaponCamera;
    rig->_defaultViewSettings = avatar.DefaultViewSettings;
    // Each stage is the parent of the next, so the order of these calls sets the order in which
    // the motions combine. Swapping two of them changes what a stage carries along.
    engine::Transform* swayPivot = AddChild("SwayPivot", root->GetTransform());
    engine::Transform* sway = AddChild("Sway", swayPivot);
    engine::Transform* positionPivot = AddChild("PositionBobbingPivot", sway);
    engine::Transform* position = AddChild("PositionBobbing", positionPivot);
    engine::Transform* velocity = AddChild("PositionBobbingVelocity", position);
    engine::Transform* rotationPivot = AddChild("RotationBobbingPivot", velocity);
    engine::Transform* rotation = AddChild("RotationBobbing", rotationPivot);
    WeaponRig made;
    made.Recoil = AddChild(CharacterTemplateLoader::kWeaponRecoil, rotation);
    made.RecoilPivot = AddChild(CharacterTemplateLoader::kWeaponRecoilPivot, made.Recoil);
    rig->_swayPivot = swayPivot;
    rig->_swayTransform = sway;
    rig->_positionBobbingPivot = positionPivot;
    rig->_positionBobbing = position;
    rig->_positionBobbingVelocity = velocity;
    rig->_rotationBobbingPivot = rotationPivot;
    rig->_rotationBobbing = rotation;
    // The weapons hang from the innermost transform, so a view placed here receives every stage
    // above it.
    rig->_weaponsParent = AddChild(CharacterTemplateLoader::kWeapons, made.RecoilPivot);
    return made;
}

media::AudioSource* AddAudioSource(const char* name, engine::Transform* parent) {
    return engine::GameObject::Create(name, parent)->AddComponent<media::AudioSource>();
}

// Runs for each copy of the avatar prefab, on a fresh root. The camera and the weapon rig are
// built first because the network, movement and shooting components below are handed pointers into
// them.
void BuildAvatar(const AvatarTemplate& avatar, engine::GameObject& root) {
    engine::Transform* transform = root.GetTransform();
    // The living avatar's layer from the start: its solid capsule stays out of the shots' and
    // aim assist's masks, so a ray reaches the hit boxes inside it.
    root.SetLayer(PlayerNetwork::kAliveLayer);
    auto* controller = root.AddComponent<physics::CharacterController>();
    // Height, radius and centre come from the file together; the centre is an offset from the
    // root, so changing the height alone may leave the capsule's lower end off the ground.
    controller->SetHeight(avatar.ControllerHeight);
    controller->SetRadius(avatar.ControllerRadius);
    controller->SetCenter(avatar.ControllerCenter);
    // A dead player's capsule and ragdoll never block the living.
    controller->SetCollisionMask(physics::kAllLayers & ~physics::LayerBit(PlayerNetwork::kDeadLayer));

    // Hidden until the local player's respawn shows it: a pooled copy wakes when it is placed,
    // before it learns whose it is, and a remote copy's rig must never wake beside the local one.
    engine::GameObject* view = engine::GameObject::Create(CharacterTemplateLoader::kFirstPersonView, transform, false);
    // The first-person view is raised to eye height, and the cameras and weapons beneath it
    // inherit the offset.
    view->GetTransform()->SetLocalPosition({0.0f, avatar.EyeHeight, 0.0f});
    // The recoil parent sits between the view and the camera, so a kick can turn the camera
    // without touching the view transform that FPSController holds.
    engine::Transform* cameraRecoil = AddChild(CharacterTemplateLoader::kCameraRecoil, view->GetTransform());
    engine::GameObject* camera = engine::GameObject::Create(CharacterTemplateLoader::kMainCamera, cameraRecoil);
    auto* eye = camera->AddComponent<media::Camera>();
    // Shakes the view on the player's own shots and when the player is hurt.
    auto* shake = camera->AddComponent<platform::services::CameraShake>();
    const WeaponRig rig = BuildWeaponRig(avatar, camera->GetTransform(), eye);

    // The tag hangs from the avatar's root and not from the first-person view, so it can show on
    // an avatar whose view stays hidden. It starts inactive.
    engine::GameObject* tag = engine::GameObject::Create(CharacterTemplateLoader::kPlayerTag, transform, false);
    tag->GetTransform()->SetLocalPosition({0.0f, avatar.NameTagHeight, 0.0f});
    tag->AddComponent<media::MeshRenderer>()->SetSharedMaterial(avatar.NameTagMaterial);
    tag->AddComponent<PlayertagRotation>();

    // The components share the objects built above: the network part gets the view as an object,
    // while the controller gets its transform. Both must refer to the same view and camera.
    auto* network = root.AddComponent<PlayerNetwork>();
    network->SetPlayerMainCameraTransform(camera->GetTransform());
    network->SetFirstPersonView(view);
    auto* mover = root.AddComponent<FPSController>();
    mover->firstPersonView = view->GetTransform();
    mover->PlayerMainCameraTransform = camera->GetTransform();
    root.AddComponent<FPSMouseLook>();
    auto* shooter = root.AddComponent<PlayerShooter>();
    // The shooter gets both kick chains: the camera's parent moves the whole view, weapons
    // included, and the weapon parents move just the weapons within it.
    shooter->_recoilCamera = eye;
    shooter->_cameraShake = shake;
    shooter->_cameraRecoilParent = cameraRecoil;
    shooter->_weaponRecoilParent = rig.Recoil;
    shooter->_weaponRecoilParentPivot = rig.RecoilPivot;
    shooter->_defaultFireSettings = avatar.DefaultFireSettings;
    // Outside the first-person view: a remote avatar plays its ladder steps too.
    auto* sounds = root.AddComponent<PlayerSoundManager>();
    // Three separate sources let steps, impacts and other sounds play without sharing one source's
    // settings.
    sounds->_generalSource = AddAudioSource("GeneralAudio", transform);
    sounds->_impactSource = AddAudioSource("ImpactAudio", transform);
    sounds->_walkingSource = AddAudioSource("WalkingAudio", transform);
    // Off until the avatar is bound: only the local player picks weapons up.
    root.AddComponent<WeaponObtainer>()->SetEnabled(false);
}

// Adds the collider that fits the shape and returns it as the base type, so the caller can treat
// the shapes alike.
physics::Collider* AddHitBoxCollider(const HitBoxTemplate& box, engine::GameObject& object) {
    switch (box.Kind) {
        case HitBoxTemplate::Shape::Sphere: {
            auto* sphere = object.AddComponent<physics::SphereCollider>();
            sphere->SetRadius(box.Radius);
            return sphere;
        }
        case HitBoxTemplate::Shape::Capsule: {
            auto* capsule = object.AddComponent<physics::CapsuleCollider>();
            capsule->SetRadius(box.Radius);
            capsule->SetHeight(box.Height);
            return capsule;
        }
        // The box case leaves the switch and is built below it, which also gives the function a
        // return value on each path. A new shape needs its own case, or it would end up as a box.
        case HitBoxTemplate::Shape::Box:
            break;
    }
    auto* cube = object.AddComponent<physics::BoxCollider>();
    cube->SetSize(box.Size);
    return cube;
}

// Runs for each copy of a character prefab. The offsets from the file are local to the root, so
// the parts follow the model wherever the pool places it.
void BuildCharacter(const CharacterTemplate& character, engine::GameObject& root) {
    engine::Transform* transform = root.GetTransform();
    engine::GameObject* body = engine::GameObject::Create(CharacterTemplateLoader::kBody, transform);
    body->AddComponent<media::SkinnedMeshRenderer>()->SetSharedMaterials(character.Materials);
    engine::GameObject* spine = engine::GameObject::Create(CharacterTemplateLoader::kLowestSpine, transform);
    spine->GetTransform()->SetLocalPosition({0.0f, character.LowestSpine, 0.0f});
    engine::GameObject* aim = engine::GameObject::Create(CharacterTemplateLoader::kAimPoint, transform);
    aim->GetTransform()->SetLocalPosition(character.AimPoint);
    // Unlike the other parts, the backpack starts inactive, so a fresh model does not appear to
    // carry the bomb.
    engine::GameObject* backpack = engine::GameObject::Create(CharacterTemplateLoader::kBombBackpack, transform, false);
    backpack->GetTransform()->SetLocalPosition(character.BombBackpack);
    engine::GameObject* weapons = engine::GameObject::Create(CharacterTemplateLoader::kThirdPersonWeapons, transform);
    weapons->GetTransform()->SetLocalPosition(character.ThirdPersonWeapons);
    weapons->AddComponent<TPWeaponViewManager>();

    // One target serves the whole character: it carries the team and points at the aim point, not
    // at the root. The hit boxes below refer back to it, so it must be made before them.
    auto* target = root.AddComponent<AimAssistTarget>();
    target->_team = character.Team;
    target->_transform = aim->GetTransform();
    target->_targetMeshRenderer = body->GetComponent<media::SkinnedMeshRenderer>();

    // The props and the animator must exist before the loop, which adds the hit box profiles to
    // both.
    auto* props = root.AddComponent<CharacterProps>();
    props->rootBone = spine->GetTransform();
    props->C4Backpack = backpack;
    props->thirdPersonWeapons = weapons;
    auto* animator = root.AddComponent<SoldierAnimator>();
    animator->_lowestSpine = spine->GetTransform();

    for (const HitBoxTemplate& box : character.HitBoxes) {
        engine::GameObject* part = engine::GameObject::Create(box.Name, transform);
        part->GetTransform()->SetLocalPosition(box.Center);
        part->SetLayer(box.Layer);
        physics::Collider* collider = AddHitBoxCollider(box, *part);
        auto* rigidbody = part->AddComponent<physics::Rigidbody>();
        // A kinematic body is not moved by gravity or forces, so the hit box stays with the model
        // instead of falling away from it.
        rigidbody->SetIsKinematic(true);
        auto* profile = part->AddComponent<ObjectProfile>(ObjectCategories::PlayerBody);
        profile->Player.SetBodyPart(box.Part);
        // The profile ties a collider that was hit to its body part, its rigidbody and the
        // character's aim target.
        profile->Player.SetColliders({engine::Ref<physics::Collider>(collider)});
        profile->Player.SetRigidbody(rigidbody);
        profile->Player.SetAimAssistTarget(target);
        // Both lists hold the same profiles in the file's order, so a hit box added to one has to
        // be added to the other.
        props->PlayerBodyProfileArray.emplace_back(profile);
        animator->ObjectProfileList.emplace_back(profile);
    }
}

}  // namespace

// Builds the templates without registering anything. A missing world is a caller's mistake and
// throws logic_error, while bad content is reported through the reader. The world is needed
// because the avatar's tuning files are loaded from its assets.
CharacterTemplateSet CharacterTemplateLoader::Parse(const nlohmann::json& document, const std::string& file) {
    const engine::Assets* assets = engine::Assets::Current();
    if (!assets) throw std::logic_error("CharacterTemplateLoader::Parse needs a world on this thread");
    WeaponRosterLoader tuning(*assets);
    Reader reader(document, file, kNotation);
    CharacterTemplateSet set;
    set.PlayerTemplatePoolCount = reader.RequiredInt("playerTemplatePoolCount", 0, kMaxPoolCount);
    set.TeamCharacterPoolCount = reader.RequiredInt("teamCharacterPoolCount", 0, kMaxPoolCount);
    set.Avatar = ParseAvatar(reader.Object("avatar"), tuning);
    const Json& characters = reader.RequiredArray("characters");
    // The set starts with the avatar's name because avatar and characters are registered as
    // prefabs in the same table; a character with that name would clash with it.
    std::set<std::string> names{set.Avatar.Name};
    bool blue = false;
    bool red = false;
    for (size_t i = 0; i < characters.size(); ++i) {
        // The index counts from zero, so a fault in the second character is reported under
        // /characters/1.
        const std::string at = "/characters/" + std::to_string(i);
        CharacterTemplate character = ParseCharacter(Reader(characters[i], file, kNotation, at), file, at);
        if (!names.insert(character.Name).second)
            reader.FailAt(at + "/name", "the name \"" + character.Name + "\" is used twice");
        // Each flag stays set once a character of that team has been seen, so the order in the
        // file does not matter.
        blue = blue || character.Team == PlayerTeam::BlueTeam;
        red = red || character.Team == PlayerTeam::RedTeam;
        set.Characters.push_back(std::move(character));
    }
    // A pool refill could never serve a team without a template.
    if (!blue || !red) reader.Fail("characters", "expected at least one Blue and one Red character");
    reader.Finish();
    return set;
}

CharacterTemplateSet CharacterTemplateLoader::Read(const std::string& fileName) {
    // The name is relative to the templates folder. The full path is also passed to Parse, so
    // error messages name the file as it was opened.
    const std::string path = std::string(kFolder) + fileName;
    return Parse(engine::Assets::Current()->ReadJson(path), path);
}

// The builders capture their templates by value, since they run whenever a copy is made, long
// after the set that Load holds has gone. Capturing a reference would leave them dangling. The
// tuning objects are held by shared pointer, so copies of the avatar share them.
void CharacterTemplateLoader::Register(const CharacterTemplateSet& templates, engine::World& world) {
    world.GetPrefabs().Register(templates.Avatar.Name,
                                [avatar = templates.Avatar](engine::GameObject& root) { BuildAvatar(avatar, root); });
    for (const CharacterTemplate& character : templates.Characters)
        world.GetPrefabs().Register(character.Name,
                                    [character](engine::GameObject& root) { BuildCharacter(character, root); });
}

// Makes the pool's templates but no copies; those come from CreatePool or from the first request.
// The templates carry a null Character and the prefab name, which is what the copying constructor
// of TeamCharacter works from. The file's order is kept, and the first character is the one given
// to a player of neither team.
std::shared_ptr<CharacterPoolingManager> CharacterTemplateLoader::MakePool(const CharacterTemplateSet& templates) {
    auto pool = std::make_shared<CharacterPoolingManager>();
    pool->_playerTemplate = templates.Avatar.Name;
    pool->_playerTemplatePoolCount = templates.PlayerTemplatePoolCount;
    pool->_teamCharacterPoolCount = templates.TeamCharacterPoolCount;
    for (const CharacterTemplate& character : templates.Characters)
        pool->_teamCharacters.emplace_back(character.Team, nullptr, character.Name);
    return pool;
}

// Needs a current world and throws logic_error without one. A faulty file is logged and gives
// null, so the caller has to test the result.
std::shared_ptr<CharacterPoolingManager> CharacterTemplateLoader::Load(const std::string& fileName) {
    engine::World* world = engine::World::Current();
    if (!world) throw std::logic_error("CharacterTemplateLoader::Load needs a world on this thread");
    try {
        // The whole file is read and checked before the first prefab is registered, so a file with
        // an error in its last character leaves the world's prefabs untouched.
        const CharacterTemplateSet templates = Read(fileName);
        Register(templates, *world);
        return MakePool(templates);
    } catch (const engine::AssetError& error) {
        engine::LogError(error.what());
        return nullptr;
    }
}
