/*
 * Connects scripts to the world's routine scheduler and records which hooks a script's type
 * overrides. Scripts with trigger hooks also bump a counter kept per world, both when they are
 * marked and when they are destroyed, so a cache can compare versions to see that its listeners
 * changed.
 */
#include "platform/engine/Script.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldLocal.h"

namespace engine {
namespace {
Routine DelayedCall(float seconds, std::function<void()> fn) {
    // The coroutine takes fn by value, so its frame owns the callable throughout the wait.
    co_await WaitForSeconds(seconds);
    fn();
}

struct TriggerListeners {
    uint64_t version = 0;
};

void TriggerListenersChanged() {
    if (World::Current()) ++WorldLocal<TriggerListeners>::Get().version;
}
}  // namespace

Script::~Script() {
    // The mask starts with all bits set, so a script destroyed before it was marked counts as a
    // change too.
    if (m_triggerHooks != 0) TriggerListenersChanged();
}

uint64_t Script::TriggerListenerVersion() {
    const TriggerListeners* listeners = WorldLocal<TriggerListeners>::Find();
    return listeners ? listeners->version : 0;
}

RoutineHandle Script::StartRoutine(Routine routine) {
    if (IsDestroying() || !GetGameObject()->ActiveInHierarchy()) {
        LogError("Routine couldn't be started because the game object '" + GetGameObject()->Name() + "' is inactive");
        return {};
    }
    return GetWorld().Routines().Start(this, std::move(routine));
}

void Script::StopRoutine(const RoutineHandle& handle) { GetWorld().Routines().Stop(handle); }

void Script::StopAllRoutines() { GetWorld().Routines().StopAll(this); }

RoutineHandle Script::InvokeAfter(float seconds, std::function<void()> fn) {
    // StartRoutine's refusal applies here as well: on an inactive object fn is dropped and the
    // handle is empty.
    return StartRoutine(DelayedCall(seconds, std::move(fn)));
}

namespace detail {
void MarkScriptHooks(Script* script, bool fixedUpdate, bool update, bool lateUpdate) {
    script->m_hasFixedUpdate = fixedUpdate;
    script->m_hasUpdate = update;
    script->m_hasLateUpdate = lateUpdate;
}

void MarkTriggerHooks(Script* script, bool enter, bool stay, bool exit) {
    // Overriding enter and exit but not stay gives 1 | 4 = 5.
    script->m_triggerHooks = static_cast<uint8_t>((enter ? kTriggerEnter : 0) | (stay ? kTriggerStay : 0) |
                                                  (exit ? kTriggerExit : 0));
    if (script->m_triggerHooks != 0) TriggerListenersChanged();
}
}  // namespace detail

}  // namespace engine
