#pragma once
// Reads the avatar template and the team characters from assets/characters/ and registers them
// as prefabs, so the character pool copies them.
//
// The file is one JSON object:
//   "playerTemplatePoolCount", "teamCharacterPoolCount"   whole numbers from 0 to 64
//   "avatar"      {"name", "controller": {"height" > 0, "radius" > 0, "center"}, "eyeHeight" > 0,
//                  "nameTag": {"height" > 0, "material"}, "defaultFireSettings",
//                  "defaultViewSettings"}: the player object (network body, movement, look,
//                  shooter, sounds, name tag, and the first-person view with the eye camera, the
//                  recoil parents and the weapon rig). The two settings are tuning files under
//                  weapons/tuning/ that the shooter and the rig use for a weapon without its own.
//   "characters"  [{"name", "team": "Blue" | "Red", "materials": [text...], "lowestSpine" > 0,
//                  "aimPoint", "bombBackpack", "thirdPersonWeapons",
//                  "hitBoxes": [{"name", "part": "Head" | "Torso" | "Limbs", "shape": "sphere" |
//                  "box" | "capsule", "center", "radius" > 0 (sphere, capsule), "height" > 0
//                  (capsule), "size" (box), "layer" 0..31 (default 0)}]}]
// Every character has hit boxes for all three parts; at least one Blue and one Red character.
// Names are plain (letters, digits, '_' and '-') and unique. A member the format does not know is
// an error.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "core/GameEnums.h"

class CharacterPoolingManager;
class WeaponFireSettings;
class WeaponViewSettings;

namespace engine {
class World;
}

struct HitBoxTemplate {
    enum class Shape { Sphere, Box, Capsule };
    std::string Name;
    BodyParts Part = BodyParts::Torso;
    Shape Kind = Shape::Box;
    glm::vec3 Center{0.0f};
    float Radius = 0.0f;
    float Height = 0.0f;
    glm::vec3 Size{0.0f};
    int32_t Layer = 0;
};

struct CharacterTemplate {
    std::string Name;
    PlayerTeam Team = PlayerTeam::None;
    std::vector<std::string> Materials;
    float LowestSpine = 1.0f;
    glm::vec3 AimPoint{0.0f};
    glm::vec3 BombBackpack{0.0f};
    glm::vec3 ThirdPersonWeapons{0.0f};
    std::vector<HitBoxTemplate> HitBoxes;
};

struct AvatarTemplate {
    std::string Name;
    float ControllerHeight = 1.8f;
    float ControllerRadius = 0.4f;
    glm::vec3 ControllerCenter{0.0f, 0.9f, 0.0f};
    float EyeHeight = 1.6f;
    float NameTagHeight = 2.1f;
    std::string NameTagMaterial;
    // Shared by every copy of the avatar, as tuning assets are.
    std::shared_ptr<WeaponFireSettings> DefaultFireSettings;
    std::shared_ptr<WeaponViewSettings> DefaultViewSettings;
};

struct CharacterTemplateSet {
    AvatarTemplate Avatar;
    std::vector<CharacterTemplate> Characters;
    int32_t PlayerTemplatePoolCount = 10;
    int32_t TeamCharacterPoolCount = 5;
};

class CharacterTemplateLoader {
public:
    static constexpr const char* kFolder = "characters/";
    static constexpr const char* kDefaultFile = "Characters.json";
    // Children of the built objects, found by these names.
    static constexpr const char* kFirstPersonView = "FirstPersonView";
    static constexpr const char* kMainCamera = "MainCamera";
    // Under the first-person view: the camera kick's parent of the eye camera, and the weapon rig
    // (sway, bobbing, then the weapon kick's parent and its pivot, then the views' parent).
    static constexpr const char* kCameraRecoil = "CameraRecoil";
    static constexpr const char* kWeaponCamera = "WeaponCamera";
    static constexpr const char* kWeaponRig = "WeaponRig";
    static constexpr const char* kWeaponRecoil = "WeaponRecoil";
    static constexpr const char* kWeaponRecoilPivot = "WeaponRecoilPivot";
    static constexpr const char* kWeapons = "Weapons";
    static constexpr const char* kTuningFolder = "weapons/tuning/";
    static constexpr const char* kPlayerTag = "PlayerTag";
    static constexpr const char* kBody = "Body";
    static constexpr const char* kLowestSpine = "Spine";
    static constexpr const char* kAimPoint = "AimPoint";
    static constexpr const char* kBombBackpack = "C4Backpack";
    static constexpr const char* kThirdPersonWeapons = "ThirdPersonWeapons";

    // The checked record, with the tuning files it names read through the current world's assets;
    // every problem is an engine::AssetError naming the file and the JSON path.
    static CharacterTemplateSet Parse(const nlohmann::json& document, const std::string& file);
    // Parse of assets/characters/<fileName> through the current world's assets.
    static CharacterTemplateSet Read(const std::string& fileName = kDefaultFile);
    // Registers the avatar and every character as prefabs of the world, under their names.
    static void Register(const CharacterTemplateSet& templates, engine::World& world);
    // A pool asset for the templates (registered or not): counts, player template, team characters.
    static std::shared_ptr<CharacterPoolingManager> MakePool(const CharacterTemplateSet& templates);
    // Read, Register and MakePool in the current world. A file that fails a check is logged as an
    // error and gives none.
    static std::shared_ptr<CharacterPoolingManager> Load(const std::string& fileName = kDefaultFile);
};
