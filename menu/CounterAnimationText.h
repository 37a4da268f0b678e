#pragma once
// A number text that counts towards its target a little every frame, with a prefix before the
// number; texts connected to it are shown, hidden and coloured with it.
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace ui {
class Text;
}

class CounterAnimationText : public engine::Script {
public:
    float _lerpSpeed = 4.0f;
    // Set with the scene before the component wakes.
    std::vector<engine::Ref<ui::Text>> _activatonConnectedTexts;

    // The target becomes the value without its sign.
    void UpdateValue(float value);
    void UpdateValue(const std::string& prefix, float value);
    // The target keeps the value's sign.
    void UpdateValue(int value);
    void ChangeTextActivation(bool active);
    void ChangeSideActivations(bool active);
    // An index outside the connected texts is logged and ignored.
    void UpdateSideText(const std::string& text, int index);
    void UpdateColor(const glm::vec4& color);

    float Target() const { return _target; }
    float Current() const { return _current; }

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<ui::Text> _text;  // the text on this object
    float _target = 0.0f;
    float _current = 0.0f;
    std::string _prefix;
};
