#pragma once
// The avatar settings of a game mode: name-tag materials, the camera shake on damage, the
// spawn-protection effect's prefab, the tag height and aim smoothing of remote avatars, the six
// mixer groups of the first- and third-person sounds, and the hit sounds.
#include <memory>
#include <string>
#include <vector>

#include "platform/media/AudioClip.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/AudioMixerGroup.h"

namespace engine {
class Transform;
class World;
}

namespace media {
class MeshEffect;
}

class PlayerNetworkSettings {
public:
    // Groups of the given mixer (the six character groups of a fresh one when none is given).
    explicit PlayerNetworkSettings(std::shared_ptr<media::AudioMixer> mixer = media::AudioMixer::WithCharacterGroups());

    std::string PlayerTagMaterialRedTeam = "PlayerTagRed";
    std::string PlayerTagMaterialBlueTeam = "PlayerTagBlue";
    // Asset path of the shake settings; none when empty.
    std::string DamageCameraShakeSettings;
    // Prefab of the spawn-protection look.
    std::string IlvulEffect = "IlvulEffect";
    // Height of the name tag above the character's lowest spine bone.
    float PlayerTagSpinAddition = 1.0f;
    // Follow speed per second of a remote avatar's smoothed aim point.
    float PositionSmoother = 17.5f;
    std::shared_ptr<media::AudioMixerGroup> FPGeneral, FPImpact, FPWalking, TPGeneral, TPImpact, TPWalking;
    std::vector<std::shared_ptr<media::AudioClip>> HitSounds, HeadShotSounds;

    // Uniform draws; none (logged) from an empty list.
    std::shared_ptr<media::AudioClip> GetRandomHitSound() const;
    std::shared_ptr<media::AudioClip> GetRandomHeadShotSound() const;
    // A new spawn-protection look under parent: a copy of the settings' IlvulEffect prefab, or a
    // plain effect without settings or when the world has no prefab of that name.
    static media::MeshEffect* InstantiateIlvulEffect(const PlayerNetworkSettings* settings, engine::World& world,
                                                     engine::Transform* parent, bool active);

private:
    std::shared_ptr<media::AudioMixer> m_mixer;
};
