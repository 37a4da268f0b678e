/*
 * Steers the move stick and the look pad through four axes that share one algorithm. Each axis has
 * a remembered target and a delay; every frame the current direction from GameSettings moves part
 * of the way to the target, and the result goes to the virtual input. When the delay runs out, a
 * new pair is drawn. Look axes also remember the full delay, so that their target can fade to 0.
 */
#include "bots/MovementBehaviour.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "bots/AutoTesterThinker.h"
#include "core/GameSettings.h"
#include "core/Utility.h"
#include "hud/RoomUI.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Device.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/ui/VirtualInput.h"

namespace {

// The axes of the move stick and the look pad.
const std::string& AxisName(int index) {
    // The order is fixed by the indices Think passes: 0 and 1 move, 2 and 3 look.
    static const std::string names[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
    return names[index];
}

}  // namespace

// The empty third key marks an axis that holds its target at full strength for the whole delay.
// The pointers lead into this brain, so an Axis must not outlive it.
MovementBehaviour::Axis MovementBehaviour::MoveX() const {
    return {"MovementXChangeDelay", "MovementXValue", {}, &MovementXChangeDelay, &MovementXValue, MovementXLerpSpeed};
}
MovementBehaviour::Axis MovementBehaviour::MoveY() const {
    return {"MovementYChangeDelay", "MovementYValue", {}, &MovementYChangeDelay, &MovementYValue, MovementYLerpSpeed};
}
MovementBehaviour::Axis MovementBehaviour::LookX() const {
    return {"LookXChangeDelay", "LookXValue", "LookXChangeDelayInitialValue", &LookXChangeDelay, &LookXValue, LookXLerpSpeed};
}
MovementBehaviour::Axis MovementBehaviour::LookY() const {
    return {"LookYChangeDelay", "LookYValue", "LookYChangeDelayInitialValue", &LookYChangeDelay, &LookYValue, LookYLerpSpeed};
}

void MovementBehaviour::Draw(AutoTesterThinker& thinker, const Axis& axis) {
    const float delay = axis.delay->GetRandom();
    thinker.Remember(axis.delayKey, delay);
    thinker.Remember(axis.valueKey, axis.value->GetRandom());
    // Keeps the starting delay, because the copy under delayKey is counted down.
    if (!axis.initialKey.empty()) thinker.Remember(axis.initialKey, delay);
}

void MovementBehaviour::Init(AutoTesterThinker& thinker) {
    for (const Axis& axis : {MoveX(), MoveY(), LookX(), LookY()}) Draw(thinker, axis);
}

// For a fading axis, a value of 0.8 drawn with a delay of 4 seconds has a target of 0.2 when 1
// second is left.
float MovementBehaviour::ProcessValue(AutoTesterThinker& thinker, const Axis& axis, float current) {
    const float delay = ProcessIntervalFloatMemory(thinker, axis.delayKey);
    float target = thinker.Remember<float>(axis.valueKey);
    if (!axis.initialKey.empty()) {
        // An impulse drawn with no delay has no time to fade over: it is spent at once.
        const float initial = thinker.Remember<float>(axis.initialKey);
        target *= initial > 0.0f ? Utility::Remap(delay, 0.0f, initial, 0.0f, 1.0f) : 0.0f;
    }
    // The target was read before this, so a newly drawn value takes effect on the next frame.
    if (delay <= 0.0f) Draw(thinker, axis);
    // A frame of 0.02 seconds at speed 5 covers a tenth of the gap. The clamp stops a long frame
    // from overshooting: 0.5 seconds would give 2.5, and lands on the target instead. Speed 0
    // never moves.
    const float t = std::clamp(engine::Time::deltaTime() * axis.lerpSpeed, 0.0f, 1.0f);
    return current + (target - current) * t;
}

void MovementBehaviour::Think(AutoTesterThinker& thinker) {
    if (!GameNetworkManager::TryInstance()) return;
    const glm::vec2 move = GameSettings::moveDirection();
    const glm::vec2 look = GameSettings::lookDirection();
    ui::VirtualInput::SetAxis(AxisName(0), ProcessValue(thinker, MoveX(), move.x));
    ui::VirtualInput::SetAxis(AxisName(1), ProcessValue(thinker, MoveY(), move.y));
    const float lookX = ProcessValue(thinker, LookX(), look.x);
    const float lookY = ProcessValue(thinker, LookY(), look.y);
    // The look pad moves in device pixels; the match screen scales them to its reference screen.
    const engine::Device& device = engine::World::Get().GetDevice();
    // On a screen twice the reference width, a look value of 0.5 is sent as 1.
    ui::VirtualInput::SetRawAxis(AxisName(2), lookX * static_cast<float>(device.screenWidth) / RoomUI::kReferenceWidth);
    ui::VirtualInput::SetRawAxis(AxisName(3), lookY * static_cast<float>(device.screenHeight) / RoomUI::kReferenceHeight);
}

void MovementBehaviour::Validate(const std::string& prefix) const {
    AutoTesterBrain::Validate(prefix);
    const auto speed = [&](float value, const char* field) {
        if (!std::isfinite(value) || value < 0.0f) throw std::runtime_error(prefix + field + ": expected a speed from 0");
    };
    // Axis values may be negative, for the opposite direction; delays and speeds may not.
    MovementXValue.Validate(prefix + "MovementXValue", false);
    MovementYValue.Validate(prefix + "MovementYValue", false);
    speed(MovementXLerpSpeed, "MovementXLerpSpeed");
    speed(MovementYLerpSpeed, "MovementYLerpSpeed");
    MovementXChangeDelay.Validate(prefix + "MovementXChangeDelay", true);
    MovementYChangeDelay.Validate(prefix + "MovementYChangeDelay", true);
    LookXValue.Validate(prefix + "LookXValue", false);
    LookYValue.Validate(prefix + "LookYValue", false);
    speed(LookXLerpSpeed, "LookXLerpSpeed");
    speed(LookYLerpSpeed, "LookYLerpSpeed");
    LookXChangeDelay.Validate(prefix + "LookXChangeDelay", true);
    LookYChangeDelay.Validate(prefix + "LookYChangeDelay", true);
}
