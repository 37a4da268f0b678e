/*
 * Fits an input field's width to its label. Init finds the parts, raises a too narrow rectangle to
 * the minimum and subscribes to text changes; each change then sets a new width and keeps the
 * height read in Init.
 */
#include "menu/InputFieldContentSizeFitter.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace {

constexpr float kMargin = 10.0f;

}  // namespace

void InputFieldContentSizeFitter::Awake() { Init(); }

void InputFieldContentSizeFitter::Init() {
    if (m_initialized) return;
    // Set before the lookups, so an Init that finds a part missing is not repeated.
    m_initialized = true;
    if (!_rectTransform) _rectTransform = GetGameObject()->GetComponent<ui::RectTransform>();
    if (!_inputField) _inputField = GetGameObject()->GetComponent<ui::InputField>();
    ui::RectTransform* rect = _rectTransform.Get();
    ui::InputField* field = _inputField.Get();
    if (!rect || !field) return;
    _size = rect->SizeDelta();
    if (_size.x < _minWidth) {
        _size.x = _minWidth;
        rect->SetSizeDelta(_size);
    }
    const engine::Ref<InputFieldContentSizeFitter> self(this);
    field->AddValueChangedListener([self](const std::string&) {
        if (self) self->OnTextChanged();
    });
}

void InputFieldContentSizeFitter::OnTextChanged() {
    ui::RectTransform* rect = _rectTransform.Get();
    ui::InputField* field = _inputField.Get();
    if (!rect || !field) return;
    const ui::Text* label = field->textComponent.Get();
    const float preferred = label ? label->PreferredWidth() : 0.0f;
    // With a minimum of 60, a label 45 wide gives 60 and one 80 wide gives 90.
    _size.x = std::max(preferred + kMargin, _minWidth);
    rect->SetSizeDelta(_size);
}
