/*
 * Supplies avatar sounds and the spawn-protection effect from a game mode's settings. The
 * constructor adds the six named groups to the mixer, and both random sound getters share Draw,
 * which differs between them just in the list and the word for the log. InstantiateIlvulEffect is
 * static and accepts null settings, so it can serve a mode that has none.
 */
#include "combat/PlayerNetworkSettings.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/media/MeshEffect.h"

namespace {

std::shared_ptr<media::AudioClip> Draw(const std::vector<std::shared_ptr<media::AudioClip>>& clips, const char* what) {
    if (clips.empty()) {
        engine::LogError(std::string("Avatar settings: no ") + what + " sound");
        return nullptr;
    }
    // The upper limit is the clip count, so it has to be exclusive: three clips must give an index
    // from 0 to 2.
    return clips[static_cast<size_t>(engine::Random::Current()->Range(0, static_cast<int32_t>(clips.size())))];
}

}  // namespace

PlayerNetworkSettings::PlayerNetworkSettings(std::shared_ptr<media::AudioMixer> mixer) : m_mixer(std::move(mixer)) {
    // With a null mixer all six groups stay null, so users of the groups have to allow for that.
    if (!m_mixer) return;
    FPGeneral = m_mixer->AddGroup("FPGeneral");
    FPImpact = m_mixer->AddGroup("FPImpact");
    FPWalking = m_mixer->AddGroup("FPWalking");
    TPGeneral = m_mixer->AddGroup("TPGeneral");
    TPImpact = m_mixer->AddGroup("TPImpact");
    TPWalking = m_mixer->AddGroup("TPWalking");
}

std::shared_ptr<media::AudioClip> PlayerNetworkSettings::GetRandomHitSound() const { return Draw(HitSounds, "hit"); }

std::shared_ptr<media::AudioClip> PlayerNetworkSettings::GetRandomHeadShotSound() const {
    return Draw(HeadShotSounds, "head-shot");
}

media::MeshEffect* PlayerNetworkSettings::InstantiateIlvulEffect(const PlayerNetworkSettings* settings,
                                                                engine::World& world, engine::Transform* parent,
                                                                bool active) {
    engine::GameObject* made = nullptr;
    if (settings && world.GetPrefabs().Has(settings->IlvulEffect)) {
        // The copy starts at the parent's pose; without a parent it starts at the origin,
        // unrotated.
        const glm::vec3 at = parent ? parent->Position() : glm::vec3(0.0f);
        const glm::quat turn = parent ? parent->Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        made = world.Instantiate(settings->IlvulEffect, at, turn, parent);
    }
    // Covers missing settings, an unknown prefab and an instantiation that gave nothing.
    if (!made) made = world.CreateGameObject("IlvulEffect", parent, active);
    // Sets the requested state on a prefab copy too, since Instantiate was not told it.
    made->SetActive(active);
    media::MeshEffect* effect = made->GetComponentInChildren<media::MeshEffect>(true);
    // A prefab without a mesh effect gets one on its root, so the caller still has an effect to
    // work with.
    return effect ? effect : made->AddComponent<media::MeshEffect>();
}
