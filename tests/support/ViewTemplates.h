#pragma once
// First- and third-person view templates of the loadout test weapons, as an editor would author
// them: "FP_<id>" and "TP_<id>". The clips are made once and shared by every instance, so events
// added to them stay, as on a real clip asset.
//   first person: deploy 1 s, idle 1 s (looping), fire 0.2 s, reload 1 s at 30 frames per second,
//     one sound cue at frame 15 of the reload clip; weapon renderer {"<id>-body", "<id>-scope"},
//     arm renderer {"arms"}; a muzzle flash. Shotgun (2): reload start and end 0.3 s, a shell
//     clip of 0.5 s with its shell at frame 6. Pistol (3): dual pistols with a second fire
//     clip. Bomb (21): pressing and unpressed clips of 1 s.
//   third person: one skin renderer {"<id>-tp"}, two muzzle-flash renderers, deploy, fire and
//     reload sounds, both hand targets.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/media/AnimationClip.h"

namespace engine {
class World;
}

namespace torvex::test {

struct ViewTemplates {
    // Clips by "<id>/<clip>", e.g. "1/reload", "2/shell", "3/fire2".
    std::map<std::string, std::shared_ptr<media::AnimationClip>> Clips;
    std::shared_ptr<media::AnimationClip> Clip(uint8_t weaponId, const std::string& name) const {
        const auto it = Clips.find(std::to_string(weaponId) + "/" + name);
        return it == Clips.end() ? nullptr : it->second;
    }
};

std::string FirstPersonTemplate(uint8_t weaponId);
std::string ThirdPersonTemplate(uint8_t weaponId);
// A skin record with materials named after the weapon and skin.
nlohmann::json SkinJson(uint8_t weaponId, int32_t skinIndex, const std::string& name);
// Registers the templates of weapons 1, 2, 3, 9 and 21 in the world's prefabs.
ViewTemplates RegisterViewTemplates(engine::World& world);

}  // namespace torvex::test
