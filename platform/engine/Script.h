#pragma once
// A component with per-frame hooks and routines.
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

#include <array>
#include <cstdint>
#include <functional>

namespace physics {
class Collider;
}
namespace ui {
struct PointerEventData;
}

namespace engine {

class Script;
namespace detail {
void MarkScriptHooks(Script* script, bool fixedUpdate, bool update, bool lateUpdate);
void MarkTriggerHooks(Script* script, bool enter, bool stay, bool exit);
}

// Trigger hooks as bits, for TriggerHooks().
enum TriggerHook : uint8_t { kTriggerEnter = 1, kTriggerStay = 2, kTriggerExit = 4, kAllTriggerHooks = 7 };

class Script : public Component {
public:
    ~Script() override;

    // Runs the routine until its first wait, inside this call; from then on the world resumes it.
    // It stops when this object is deactivated or destroyed. An inactive object starts nothing.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Calls fn after the delay (game time); a delay of 0 still waits for a later frame.
    RoutineHandle InvokeAfter(float seconds, std::function<void()> fn);

    bool HasStarted() const { return m_started; }

    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}

    // A script hears trigger contacts by overriding these; nothing else is needed. When it is
    // added (AddComponent) the engine notes which of the three its type overrides, and the physics
    // neither tests contacts nor sends calls that no script on either side would hear.
    virtual void OnTriggerEnter(physics::Collider* /*other*/) {}
    virtual void OnTriggerStay(physics::Collider* /*other*/) {}
    virtual void OnTriggerExit(physics::Collider* /*other*/) {}
    // The trigger hooks this script's type overrides (TriggerHook bits).
    uint8_t TriggerHooks() const { return m_triggerHooks; }
    // Grows whenever a script that hears trigger contacts is added to or removed from the current
    // world, so caches of who listens know to look again; 0 without a world.
    static uint64_t TriggerListenerVersion();

    virtual void OnPointerDown(const ui::PointerEventData& /*data*/) {}
    virtual void OnPointerUp(const ui::PointerEventData& /*data*/) {}
    virtual void OnPointerClick(const ui::PointerEventData& /*data*/) {}
    virtual void OnBeginDrag(const ui::PointerEventData& /*data*/) {}
    virtual void OnDrag(const ui::PointerEventData& /*data*/) {}
    virtual void OnEndDrag(const ui::PointerEventData& /*data*/) {}

    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class World;
    friend class GameObject;
    friend void detail::MarkScriptHooks(Script* script, bool fixedUpdate, bool update, bool lateUpdate);
    friend void detail::MarkTriggerHooks(Script* script, bool enter, bool stay, bool exit);

    bool m_started = false;
    bool m_startQueued = false;
    // Which per-frame hooks the concrete type overrides: the world lists the script only for those.
    bool m_hasFixedUpdate = true;
    bool m_hasUpdate = true;
    bool m_hasLateUpdate = true;
    uint8_t m_triggerHooks = kAllTriggerHooks;
    int32_t m_slot = -1;  // index in the world's list of all scripts
    // Index in the world's list of each per-frame hook (FixedUpdate, Update, LateUpdate); -1 when not in it.
    std::array<int32_t, 3> m_hookSlots{-1, -1, -1};
};

}  // namespace engine
