/*
 * Sends typed and programmatic text alike through SetText, while Type and EndEdit put the editable
 * check in front.
 */
#include "platform/ui/InputField.h"

namespace ui {

namespace {

// The text cut after `limit` code points; 0 keeps it whole.
std::string Limit(std::string text, int32_t limit) {
    if (limit <= 0) return text;
    int32_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes aren't counted, so the cut falls between code points: limit 1
        // on "éa" keeps both bytes of "é".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (count == limit) {
            text.resize(i);
            break;
        }
        ++count;
    }
    return text;
}

}  // namespace

InputField::InputField() = default;
InputField::~InputField() = default;

void InputField::SetText(std::string text) {
    text = Limit(std::move(text), m_characterLimit);
    // Compared after the cut, so typing past a full limit tells nobody.
    if (text == m_text) return;
    m_text = std::move(text);
    if (Text* label = textComponent.Get()) label->SetText(m_text);
    // Listeners get a copy, so one that calls SetText doesn't change the string the others are
    // being given.
    const std::string copy = m_text;
    m_changed.Invoke(copy);
}

bool InputField::IsEditable() const { return m_interactable && !m_readOnly && IsActiveAndEnabled(); }

bool InputField::Type(std::string text) {
    if (!IsEditable()) return false;
    SetText(std::move(text));
    return true;
}

bool InputField::EndEdit() {
    if (!IsEditable()) return false;
    const std::string copy = m_text;
    m_endEdit.Invoke(copy);
    return true;
}

}  // namespace ui
