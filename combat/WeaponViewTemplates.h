#pragma once
// The first- and third-person view prefabs of the roster's weapons, registered under the names
// each weapon gives them (WeaponData::FPSTemplate and TPSTemplate; a weapon that names none gets
// none). <name> below is the template name after its last '/'.
//
// A weapon's clips are made once, at registration, and shared by every instance of its view, as
// clip assets are. Their lengths are the weapon's first catalog level where the catalog has it
// (deploy time, reload time, fire interval), the defaults below otherwise; the views stretch them
// to the equipped instance's level anyway.
//   first person: the view (WeaponViewShotgun for a shotgun, WeaponViewC4 for the bomb, else
//     WeaponView) with a "Model" that plays the clips "<fp>/deploy", "/idle" (looping), "/fire",
//     "/reload" at 30 frames per second, a "Body" renderer in the default skin's first-person
//     material, an "Arms" renderer, a "Muzzle" flash for every weapon that fires rounds, and the
//     sound cue "sounds/weapons/<name>/reload" halfway through the reload clip. A shotgun's reload
//     clip is its shell clip ("/shell", one shell per reload time, the shell 40% in) between
//     "/reload_start" and "/reload_end"; the bomb has "/pressing" and "/unpressed".
//   third person: a TPWeaponView with a "Body" renderer in the default skin's third-person
//     material, a "MuzzleFlash" renderer for a weapon that fires rounds, the sounds
//     "sounds/weapons/<name>/tp_deploy", "tp_fire", "tp_reload", and both hand targets.
#include <cstdint>

class WeaponsSettings;

namespace engine {
class World;
}

class WeaponViewTemplates {
public:
    WeaponViewTemplates() = delete;

    static constexpr float kFrameRate = 30.0f;
    static constexpr float kDeployTime = 1.0f;
    static constexpr float kIdleTime = 1.0f;
    static constexpr float kFireTime = 0.2f;
    static constexpr float kReloadTime = 2.0f;
    static constexpr float kShellTime = 0.5f;
    static constexpr float kShotgunReloadEdgeTime = 0.3f;
    static constexpr float kBombPressTime = 1.0f;

    // Registers both templates of every weapon of the roster in the world's prefabs, keeping a
    // template already registered under the same name.
    static void Register(const WeaponsSettings& roster, engine::World& world);
};
