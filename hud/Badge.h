#pragma once
// One kill badge of the match screen: an animated widget with its sounds. Starting it activates
// its object, whose clip then plays from the start; the clip's sound events play the badge's
// sounds, and its end event deactivates the badge and tells whoever started it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/JsonHelper.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/media/AnimationEventReceiver.h"

namespace media {
class Animation;
class AudioClip;
class AudioSource;
}  // namespace media

// A timed event of an authored badge clip: the handler's name and, for the sound events, the
// index of the sound in the badge's list.
struct BadgeEventAsset {
    float time = 0.0f;
    std::string functionName;
    int32_t intParameter = 0;
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("time", &BadgeEventAsset::time),
                                  JsonHelper::Field("functionName", &BadgeEventAsset::functionName),
                                  JsonHelper::Field("intParameter", &BadgeEventAsset::intParameter));
    }
};

// An authored badge: its clip's length and events, its sounds and the pitch of its source.
struct BadgeAsset {
    float Length = 1.0f;
    std::vector<BadgeEventAsset> Events;
    std::vector<std::string> Sounds;
    float Pitch = 1.0f;
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("Length", &BadgeAsset::Length),
                                  JsonHelper::Field("Events", &BadgeAsset::Events),
                                  JsonHelper::Field("Sounds", &BadgeAsset::Sounds),
                                  JsonHelper::Field("Pitch", &BadgeAsset::Pitch));
    }
    // What is wrong with it, naming the field; none when it plays. A clip must end by calling
    // EndAnimation, or the badge queue would wait for it forever.
    std::optional<std::string> Problem() const;
};

class Badge : public engine::Script, public media::AnimationEventReceiver {
public:
    static constexpr const char* kEndEvent = "EndAnimation";
    static constexpr const char* kSoundEvent = "PlaySound";
    static constexpr const char* kSoundWithPitchOneEvent = "PlaySoundWithPicth";

    // Keeps the callback and shows the badge, its clip from the start.
    void StartAnimation(std::function<void()> endAnimaton);
    // Hides the badge, then calls the kept callback, once.
    void EndAnimation();
    // Plays the clip once at the source's own pitch; the second form at pitch 1.
    void PlaySound(const std::shared_ptr<media::AudioClip>& clip);
    void PlaySoundWithPicth(const std::shared_ptr<media::AudioClip>& clip);

    void OnAnimationEvent(const media::AnimationEvent& event) override;

    // Set by the scene.
    engine::Ref<media::AudioSource> Source;
    engine::Ref<media::Animation> _animation;
    std::string _clipName;
    std::vector<std::shared_ptr<media::AudioClip>> _sounds;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void PlayClipFromStart();
    const std::shared_ptr<media::AudioClip>* SoundAt(int32_t index) const;

    float _defaultPitch = 1.0f;
    std::function<void()> _endAnimation;
};
