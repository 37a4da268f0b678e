/*
 * Checks authored badges and runs the life of a shown one. Starting a badge stores the callback
 * and activates the object, which plays the clip through OnEnable; clip events then come back
 * through OnAnimationEvent as sounds or as the end. The end event hides the badge and releases the
 * callback, so whoever waits for the badge depends on that event arriving.
 */
#include "hud/Badge.h"

#include <cmath>
#include <utility>

#include "platform/engine/GameObject.h"
#include "platform/media/Animation.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"

std::optional<std::string> BadgeAsset::Problem() const {
    if (!std::isfinite(Length) || Length <= 0.0f) return std::string("Length: expected a number above 0");
    if (!std::isfinite(Pitch) || Pitch <= 0.0f) return std::string("Pitch: expected a number above 0");
    bool ends = false;
    for (const BadgeEventAsset& event : Events) {
        // Written as a negated range so that a NaN time fails too. Both ends count: with Length 2,
        // times 0 and 2 pass and 2.5 fails.
        if (!(event.time >= 0.0f && event.time <= Length))
            return "Events: \"" + event.functionName + "\" at " + std::to_string(event.time) + " lies outside the clip";
        if (event.functionName == Badge::kEndEvent) {
            ends = true;
        } else if (event.functionName == Badge::kSoundEvent || event.functionName == Badge::kSoundWithPitchOneEvent) {
            // With three sounds the valid indexes are 0 to 2; an empty list rejects every sound
            // event.
            if (event.intParameter < 0 || event.intParameter >= static_cast<int32_t>(Sounds.size()))
                return "Events: \"" + event.functionName + "\" names sound " + std::to_string(event.intParameter) +
                       " of " + std::to_string(Sounds.size());
        } else {
            return "Events: no handler \"" + event.functionName + "\"";
        }
    }
    if (!ends) return std::string("Events: the clip never calls ") + Badge::kEndEvent;
    return std::nullopt;
}

void Badge::Awake() {
    // Remembered before any sound changes it; without a source the default stays 1.
    if (media::AudioSource* source = Source.Get()) _defaultPitch = source->Pitch();
}

void Badge::OnEnable() { PlayClipFromStart(); }

void Badge::StartAnimation(std::function<void()> endAnimaton) {
    // Stored before activation, so it is in place when the clip starts. A callback still waiting
    // from an earlier start is replaced without being called.
    _endAnimation = std::move(endAnimaton);
    engine::GameObject* object = GetGameObject();
    // A badge still showing (its clip cut short) starts over.
    if (object->ActiveSelf()) PlayClipFromStart();
    else object->SetActive(true);
}

void Badge::EndAnimation() {
    GetGameObject()->SetActive(false);
    // Once: a later stop of an idle badge must not end another badge's turn.
    std::function<void()> callback = std::move(_endAnimation);
    // A moved-from function has no guaranteed state, so it is emptied explicitly. Clearing before
    // the call also lets the callback start this badge again without losing its new callback.
    _endAnimation = nullptr;
    if (callback) callback();
}

void Badge::PlaySound(const std::shared_ptr<media::AudioClip>& clip) {
    media::AudioSource* source = Source.Get();
    if (!source) return;
    // Set on each play, because PlaySoundWithPicth leaves the shared source at pitch 1.
    source->SetPitch(_defaultPitch);
    source->PlayOneShot(clip);
}

void Badge::PlaySoundWithPicth(const std::shared_ptr<media::AudioClip>& clip) {
    media::AudioSource* source = Source.Get();
    if (!source) return;
    source->SetPitch(1.0f);
    source->PlayOneShot(clip);
}

void Badge::OnAnimationEvent(const media::AnimationEvent& event) {
    if (event.functionName == kEndEvent) {
        EndAnimation();
    } else if (event.functionName == kSoundEvent) {
        if (const auto* clip = SoundAt(event.intParameter)) PlaySound(*clip);
    } else if (event.functionName == kSoundWithPitchOneEvent) {
        if (const auto* clip = SoundAt(event.intParameter)) PlaySoundWithPicth(*clip);
    }
}

void Badge::PlayClipFromStart() {
    media::Animation* animation = _animation.Get();
    if (!animation) return;
    // Stopping first makes a clip that is already running begin again.
    animation->Stop();
    animation->Play(_clipName);
}

const std::shared_ptr<media::AudioClip>* Badge::SoundAt(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(_sounds.size())) return nullptr;
    return &_sounds[static_cast<size_t>(index)];
}
