/*
 * Keeps the latest value of each named axis and button in a State obtained through WorldLocal. The
 * setters check their input and store it through Write, which enforces the limit on names; the
 * getters only look up and add no entry. Values stay until they are overwritten or Clear is
 * called.
 */
#include "platform/ui/VirtualInput.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/engine/Log.h"
#include "platform/engine/WorldLocal.h"

namespace ui {
namespace {

struct State {
    std::unordered_map<std::string, float> axes;
    std::unordered_map<std::string, bool> buttons;
    bool reportedFull = false;
};

template <class Map, class V>
void Write(Map& map, const std::string& name, V value) {
    State& state = engine::WorldLocal<State>::Get();
    auto found = map.find(name);
    if (found != map.end()) {
        found->second = value;
        return;
    }
    // The limit applies to new names only; a known name was updated above even when the map is
    // full.
    if (map.size() >= VirtualInput::kMaxNames) {
        if (!state.reportedFull) engine::LogError("Virtual input: too many names; '" + name + "' is dropped");
        // Axes and buttons share this flag, so one report covers both until Clear resets it.
        state.reportedFull = true;
        return;
    }
    map.emplace(name, value);
}

}  // namespace

void VirtualInput::SetAxis(const std::string& name, float value) {
    // Tested before the clamp, which would turn infinity into 1 and let not-a-number through.
    if (!std::isfinite(value)) {
        engine::LogError("Virtual input: axis '" + name + "' refused a value that is not finite");
        return;
    }
    Write(engine::WorldLocal<State>::Get().axes, name, std::clamp(value, -1.0f, 1.0f));
}

void VirtualInput::SetRawAxis(const std::string& name, float value) {
    if (!std::isfinite(value)) {
        engine::LogError("Virtual input: axis '" + name + "' refused a value that is not finite");
        return;
    }
    Write(engine::WorldLocal<State>::Get().axes, name, value);
}

float VirtualInput::GetAxis(const std::string& name) {
    const State& state = engine::WorldLocal<State>::Get();
    auto found = state.axes.find(name);
    return found != state.axes.end() ? found->second : 0.0f;
}

void VirtualInput::SetButton(const std::string& name, bool pressed) {
    Write(engine::WorldLocal<State>::Get().buttons, name, pressed);
}

bool VirtualInput::GetButton(const std::string& name) {
    const State& state = engine::WorldLocal<State>::Get();
    auto found = state.buttons.find(name);
    // An unknown name reads as not pressed.
    return found != state.buttons.end() && found->second;
}

void VirtualInput::Clear() {
    State& state = engine::WorldLocal<State>::Get();
    state.axes.clear();
    state.buttons.clear();
    state.reportedFull = false;
}

}  // namespace ui
