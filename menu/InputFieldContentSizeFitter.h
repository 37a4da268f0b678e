#pragma once
// Keeps an input field's rectangle as wide as its text (plus a margin), never below a minimum.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"

#include <glm/vec2.hpp>

class InputFieldContentSizeFitter : public engine::Script {
public:
    float _minWidth = 60.0f;
    engine::Ref<ui::RectTransform> _rectTransform;  // own object's when left empty
    engine::Ref<ui::InputField> _inputField;        // own object's when left empty

    // Sets the fitter up once: later calls do nothing.
    void Init();
    bool Initialized() const { return m_initialized; }

protected:
    void Awake() override;

private:
    void OnTextChanged();

    glm::vec2 _size{0.0f};
    bool m_initialized = false;
};
