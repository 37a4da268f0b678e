/*
 * Animates a displayed number towards a target. The UpdateValue overloads only set the target, and
 * Update moves the current value and writes the text each frame, so a new target in the middle of
 * a count continues from the number reached so far. The text component is looked up in Awake, and
 * the methods that use it do nothing to it when it is missing.
 */
#include "menu/CounterAnimationText.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/Text.h"

void CounterAnimationText::Awake() { _text = GetGameObject()->GetComponent<ui::Text>(); }

void CounterAnimationText::Update() {
    // The step is a share of the remaining distance: at speed 4 and a 0.02 s frame it is 0.08, so
    // a count from 0 to 100 goes to 8, then 15.36. The clamp makes a long frame land on the target
    // instead of shooting past it.
    const float t = std::clamp(engine::Time::deltaTime() * _lerpSpeed, 0.0f, 1.0f);
    _current += (_target - _current) * t;
    if (ui::Text* text = _text.Get()) {
        // Half to even, as the number is rounded everywhere else.
        text->SetText(_prefix + std::to_string(static_cast<long long>(std::nearbyint(_current))));
    }
}

namespace {

// A number that is not finite would never round to an integer: it leaves the target as it was.
bool Finite(float value) {
    if (std::isfinite(value)) return true;
    engine::LogError("CounterAnimationText: a value that is not a finite number is ignored");
    return false;
}

}  // namespace

void CounterAnimationText::UpdateValue(float value) {
    if (Finite(value)) _target = std::fabs(value);
}

void CounterAnimationText::UpdateValue(const std::string& prefix, float value) {
    // The prefix is taken even when the number is then refused.
    _prefix = prefix;
    if (Finite(value)) _target = std::fabs(value);
}

void CounterAnimationText::UpdateValue(int value) { _target = static_cast<float>(value); }

void CounterAnimationText::ChangeTextActivation(bool active) {
    if (ui::Text* text = _text.Get()) text->SetEnabled(active);
    ChangeSideActivations(active);
}

void CounterAnimationText::ChangeSideActivations(bool active) {
    for (const auto& side : _activatonConnectedTexts) {
        if (ui::Text* text = side.Get()) text->SetEnabled(active);
    }
}

void CounterAnimationText::UpdateSideText(const std::string& text, int index) {
    // The negative test comes first, as the index is converted to an unsigned type below.
    if (index < 0 || index >= static_cast<int>(_activatonConnectedTexts.size())) {
        engine::LogError("CounterAnimationText: no connected text " + std::to_string(index));
        return;
    }
    if (ui::Text* side = _activatonConnectedTexts[static_cast<size_t>(index)].Get()) side->SetText(text);
}

void CounterAnimationText::UpdateColor(const glm::vec4& color) {
    if (ui::Text* text = _text.Get()) text->SetColor(color);
    for (const auto& side : _activatonConnectedTexts) {
        if (ui::Text* t = side.Get()) t->SetColor(color);
    }
}
