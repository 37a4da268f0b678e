#pragma once
// Clip animation: named clips, one main clip playing at a time with a queue behind it, extra
// clips blended in by weight, per-clip speed, and the clips' events delivered each frame to the
// object's AnimationEventReceivers. Headless: clip time advances and events fire; nothing moves.
// Every request is recorded with its frame.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Script.h"
#include "platform/media/AnimationClip.h"
#include "platform/media/AnimationState.h"
#include "platform/media/MediaRecord.h"

namespace media {

class Animation : public engine::Script {
public:
    enum class CallKind : uint8_t { Play, CrossFade, Queue, Blend, Rewind, Stop, Event };
    struct Call {
        CallKind kind = CallKind::Play;
        std::string clip;
        float speed = 1.0f;   // the clip's speed when asked (Queue: the speed it will play at)
        float weight = 1.0f;  // Blend: the target weight
        std::string event;    // Event: the handler name
        int32_t parameter = 0;
    };
    static constexpr size_t kMaxQueued = 32;
    static constexpr size_t kMaxClips = 64;

    // Adds a clip under its own name, or under `name` when given; replaces one of the same name.
    AnimationState* AddClip(std::shared_ptr<AnimationClip> clip, std::string name = {});
    AnimationState* State(std::string_view name);
    const AnimationState* State(std::string_view name) const;
    std::shared_ptr<AnimationClip> GetClip(std::string_view name) const;

    // Stops every other clip and the queue, and plays this one (from the start when it was not
    // playing). An unknown name is logged (once while it repeats) and changes nothing.
    bool Play(std::string_view name);
    // As Play; headless, the fade is immediate.
    bool CrossFade(std::string_view name, float fadeLength = 0.3f);
    // Plays the clip after the main clip and those queued before it, at the speed it has now.
    bool PlayQueued(std::string_view name);
    // Brings the clip to the target weight (at once, headless) without stopping others.
    bool Blend(std::string_view name, float targetWeight = 1.0f, float fadeLength = 0.3f);
    void Rewind(std::string_view name);
    void Stop();

    bool IsPlaying() const;
    bool IsPlaying(std::string_view name) const;
    // The main clip's name; empty when none plays.
    std::string CurrentClip() const;
    size_t QueuedCount() const { return m_queue.size(); }

    const MediaRecord<Call>& Calls() const { return m_calls; }
    int32_t CountCalls(CallKind kind, std::string_view clip) const;

    void Update() override;

private:
    struct Queued {
        std::string name;
        float speed;
    };
    AnimationState* Find(std::string_view name, const char* what);
    void StartMain(AnimationState& state, bool restart);
    // Advances a state by dt seconds; appends the events crossed. True when a non-looping clip ended.
    static bool Advance(AnimationState& state, float dt, std::vector<AnimationEvent>& fired, float& leftover);

    std::map<std::string, std::unique_ptr<AnimationState>, std::less<>> m_states;
    std::string m_main;
    std::deque<Queued> m_queue;
    std::string m_lastMissing;
    std::vector<AnimationEvent> m_fired;
    std::vector<AnimationEvent> m_dispatching;
    MediaRecord<Call> m_calls;
};

}  // namespace media
