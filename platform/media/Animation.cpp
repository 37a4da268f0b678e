/*
 * Moves named clips forward in time and hands the events they cross to the components of the same
 * object. Requests such as Play, Blend and PlayQueued change the states' flags, weights and times
 * or fill the queue; Update later does the moving by passing enabled states to Advance. The state
 * named by m_main is advanced after the others, because its end can start queued clips within the
 * same frame. Crossed events are collected first and delivered once all states have moved, so a
 * handler that plays a clip affects the next frame's movement, not this one's.
 */
#include "platform/media/Animation.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/media/AnimationEventReceiver.h"

namespace media {

// The returned pointer is owned by m_states and stays valid until a clip added under the same name
// replaces the state. A new state starts disabled, at time 0 and weight 0.
AnimationState* Animation::AddClip(std::shared_ptr<AnimationClip> clip, std::string name) {
    if (!clip) {
        engine::LogError("Animation on \"" + GetGameObject()->Name() + "\": no clip to add");
        return nullptr;
    }
    if (name.empty()) name = clip->Name();
    auto it = m_states.find(name);
    // Only a new name needs room: with 64 clips held, a 65th name is refused, but replacing one of
    // the 64 goes through.
    if (it == m_states.end() && m_states.size() >= kMaxClips) {
        engine::LogError("Animation on \"" + GetGameObject()->Name() + "\": no room for clip \"" + name + "\"");
        return nullptr;
    }
    // The name is copied, not moved, because it is still needed as the map key below.
    auto state = std::make_unique<AnimationState>(name, std::move(clip));
    AnimationState* raw = state.get();
    m_states[name] = std::move(state);
    return raw;
}

AnimationState* Animation::State(std::string_view name) {
    const auto it = m_states.find(name);
    return it == m_states.end() ? nullptr : it->second.get();
}

const AnimationState* Animation::State(std::string_view name) const {
    const auto it = m_states.find(name);
    return it == m_states.end() ? nullptr : it->second.get();
}

std::shared_ptr<AnimationClip> Animation::GetClip(std::string_view name) const {
    const AnimationState* state = State(name);
    return state ? state->Clip() : nullptr;
}

// Lookup for the requests, which log a miss, unlike State. Only the latest missing name is
// remembered, across all kinds of request, so misses on "a", "a", "b", "a" log three times.
AnimationState* Animation::Find(std::string_view name, const char* what) {
    if (AnimationState* state = State(name)) return state;
    if (m_lastMissing != name) {
        m_lastMissing = std::string(name);
        engine::LogError(std::string("Animation on \"") + GetGameObject()->Name() + "\": " + what + " of unknown clip \"" +
                         m_lastMissing + "\"");
    }
    return nullptr;
}

// Makes the state the only enabled one, so blended clips stop too. The queue is left alone: Play
// and CrossFade clear it themselves, while Update is still working through it.
void Animation::StartMain(AnimationState& state, bool restart) {
    for (auto& [name, other] : m_states) {
        if (other.get() == &state) continue;
        other->enabled = false;
        other->weight = 0.0f;
    }
    // Advance parks an ended clip at its length, so a non-looping clip found there has nothing
    // left to play and must start over.
    const bool finished = !state.Clip()->Loop() && state.time >= state.Length();
    // Without restart, a clip already playing keeps its place: Play on a clip at 0.4 s lets it run
    // on from 0.4 s.
    if (restart || !state.enabled || finished) state.time = 0.0f;
    state.enabled = true;
    state.weight = 1.0f;
    m_main = state.Name();
}

bool Animation::Play(std::string_view name) {
    AnimationState* state = Find(name, "play");
    if (!state) return false;
    m_queue.clear();
    StartMain(*state, false);
    m_calls.Add(Call{CallKind::Play, state->Name(), state->speed, 1.0f, {}, 0});
    return true;
}

bool Animation::CrossFade(std::string_view name, float /*fadeLength*/) {
    AnimationState* state = Find(name, "cross-fade");
    if (!state) return false;
    m_queue.clear();
    StartMain(*state, false);
    m_calls.Add(Call{CallKind::CrossFade, state->Name(), state->speed, 1.0f, {}, 0});
    return true;
}

// Returns true if the clip started or was queued, false if the name is unknown or the queue is
// full.
bool Animation::PlayQueued(std::string_view name) {
    AnimationState* state = Find(name, "queue");
    if (!state) return false;
    // Recorded before the queue is checked for room, so a dropped request is counted by CountCalls
    // as well.
    m_calls.Add(Call{CallKind::Queue, state->Name(), state->speed, 1.0f, {}, 0});
    // With no state enabled there is no clip end to wait for, so the clip starts at once.
    if (!IsPlaying()) {
        StartMain(*state, true);
        return true;
    }
    if (m_queue.size() >= kMaxQueued) {
        engine::LogError("Animation on \"" + GetGameObject()->Name() + "\": queue full, \"" + state->Name() + "\" dropped");
        return false;
    }
    // The name is kept instead of a pointer, since AddClip may replace the state while it waits.
    // The speed is a snapshot that Update writes back when the clip's turn comes.
    m_queue.push_back(Queued{state->Name(), state->speed});
    return true;
}

bool Animation::Blend(std::string_view name, float targetWeight, float /*fadeLength*/) {
    AnimationState* state = Find(name, "blend");
    if (!state) return false;
    // A clip blended in from rest starts at zero; one already running only changes weight and
    // keeps its time.
    if (!state->enabled) state->time = 0.0f;
    // A target of zero or less switches the clip off. m_main is not changed by a blend.
    state->enabled = targetWeight > 0.0f;
    state->weight = targetWeight;
    m_calls.Add(Call{CallKind::Blend, state->Name(), state->speed, targetWeight, {}, 0});
    return true;
}

void Animation::Rewind(std::string_view name) {
    AnimationState* state = Find(name, "rewind");
    if (!state) return;
    state->time = 0.0f;
    m_calls.Add(Call{CallKind::Rewind, state->Name(), state->speed, state->weight, {}, 0});
}

// Unlike StartMain, which leaves the other clips' times alone, this also puts every clip back to
// zero.
void Animation::Stop() {
    for (auto& [name, state] : m_states) {
        state->enabled = false;
        state->weight = 0.0f;
        state->time = 0.0f;
    }
    m_queue.clear();
    m_main.clear();
    m_calls.Add(Call{CallKind::Stop, {}, 0.0f, 0.0f, {}, 0});
}

bool Animation::IsPlaying() const {
    for (const auto& [name, state] : m_states)
        if (state->enabled) return true;
    return false;
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* state = State(name);
    return state && state->enabled;
}

// m_main keeps its name after the clip has run out, so the enabled flag decides whether it is
// reported.
std::string Animation::CurrentClip() const { return IsPlaying(m_main) ? m_main : std::string(); }

// Stop and Event calls are recorded with an empty clip name, so they match only when `clip` is
// empty.
int32_t Animation::CountCalls(CallKind kind, std::string_view clip) const {
    int32_t count = 0;
    for (const auto& entry : m_calls.Entries()) count += (entry.value.kind == kind && entry.value.clip == clip) ? 1 : 0;
    return count;
}

// Example without looping: length 1.0, time 0.9, speed 2 and dt 0.3 give a step of 0.6 and `to`
// 1.5. The clip ends with leftover (1.5 - 1.0) / 2 = 0.25 seconds of frame time for the next clip.
bool Animation::Advance(AnimationState& state, float dt, std::vector<AnimationEvent>& fired, float& leftover) {
    leftover = 0.0f;
    const float step = dt * state.speed;
    // A zero, negative or non-finite step moves nothing and fires nothing.
    if (step <= 0.0f || !std::isfinite(step)) return false;
    const float length = state.Length();
    const auto& events = state.Clip()->Events();
    const float from = state.time;
    float to = from + step;
    // The length test keeps std::fmod from dividing by zero; a looping clip of zero length ends
    // through the path below.
    if (state.Clip()->Loop() && length > 0.0f) {
        // Events from `from` up to but not including `to` fire; one exactly at `to` fires on the
        // next step. At the clip's end the bound is inclusive, because after the wrap no step
        // would start there.
        for (const auto& e : events)
            if (e.time >= from && (e.time < to || (to >= length && e.time <= length))) fired.push_back(e);
        if (to >= length) {
            // From 0.9 with step 0.3 and length 1.0, `to` becomes 0.2: the tail has fired above,
            // and events before 0.2 fire now. However many laps a step covers, tail and head are
            // each delivered once.
            to = std::fmod(to, length);
            for (const auto& e : events)
                if (e.time < to) fired.push_back(e);
        }
        state.time = to;
        return false;
    }
    const bool ended = to >= length;
    for (const auto& e : events)
        if (e.time >= from && (e.time < to || (ended && e.time <= length))) fired.push_back(e);
    if (ended) {
        // Dividing by the speed turns clip seconds back into frame seconds; the step test above
        // has ruled out a speed of zero.
        leftover = (to - length) / state.speed;
        state.time = length;
        state.enabled = false;
        state.weight = 0.0f;
    } else {
        state.time = to;
    }
    return ended;
}

void Animation::Update() {
    const float dt = engine::Time::deltaTime();
    m_fired.clear();
    float leftover = 0.0f;
    for (auto& [name, state] : m_states) {
        // The main clip is skipped here so that it is not advanced twice.
        if (!state->enabled || name == m_main) continue;
        Advance(*state, dt, m_fired, leftover);
    }
    if (AnimationState* main = State(m_main); main && main->enabled) {
        float remaining = dt;
        // A frame may finish more than one short clip of the queue.
        for (size_t guard = 0; guard <= kMaxQueued; ++guard) {
            // Advance comes first in the test so the clip moves even with an empty queue. While it
            // returns false, as for a looping clip with a length, the queue waits.
            if (!Advance(*main, remaining, m_fired, leftover) || m_queue.empty()) break;
            // Copied, because pop_front destroys the entry.
            const Queued next = m_queue.front();
            m_queue.pop_front();
            AnimationState* state = State(next.name);
            if (!state) break;
            state->speed = next.speed;
            StartMain(*state, true);
            main = state;
            // With dt 0.5 and 0.1 s left of the main clip at speed 1, the next clip gets 0.4 s; if
            // it lasts 0.3 s, the one after it gets 0.1 s.
            remaining = leftover;
        }
    }
    if (m_fired.empty()) return;
    // A handler may play clips, which must not disturb the events being delivered.
    m_dispatching.swap(m_fired);
    engine::GameObject* go = GetGameObject();
    for (const auto& e : m_dispatching) {
        // Recorded once per event, whether or not a receiver is found.
        m_calls.Add(Call{CallKind::Event, {}, 0.0f, 0.0f, e.functionName, e.intParameter});
        // The count is read again on each pass, since a handler may change the object's
        // components.
        for (size_t i = 0; i < go->ComponentCount(); ++i)
            if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(go->ComponentAt(i))) receiver->OnAnimationEvent(e);
    }
    m_dispatching.clear();
}

}  // namespace media
