#include "platform/engine/Script.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace engine {
namespace {
Routine DelayedCall(float seconds, std::function<void()> fn) {
    co_await WaitForSeconds(seconds);
    fn();
}
}  // namespace

Script::~Script() = default;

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
    return StartRoutine(DelayedCall(seconds, std::move(fn)));
}

namespace detail {
void MarkScriptHooks(Script* script, bool fixedUpdate, bool update, bool lateUpdate) {
    script->m_hasFixedUpdate = fixedUpdate;
    script->m_hasUpdate = update;
    script->m_hasLateUpdate = lateUpdate;
}
}  // namespace detail

}  // namespace engine
