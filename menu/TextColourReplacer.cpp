/*
 * Replaces placeholder words in a label with colour codes, working directly on the label's current
 * text. Once replaced, a placeholder is gone, so ApplyChanges has work again only after the text
 * has been written anew; that is why it runs at several moments, including a language change.
 * Awake finds the label and adds the language listener, and OnDestroy removes it.
 */
#include "menu/TextColourReplacer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/GameObject.h"
#include "platform/services/Localization.h"

std::string TextColourReplacer::Hex(const glm::vec4& color) {
    auto channel = [](float c) {
        // Clamping leaves a NaN as it is, and rounding one gives no usable number, so non-finite
        // channels become 0.
        if (!std::isfinite(c)) c = 0.0f;
        // For example 0.8 * 255 is 204, so the colour (1, 0.8, 0) gives "#FFCC00".
        return static_cast<unsigned>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
    };
    // Seven characters and the terminating zero.
    char buffer[8];
    std::snprintf(buffer, sizeof(buffer), "#%02X%02X%02X", channel(color.r), channel(color.g), channel(color.b));
    return buffer;
}

void TextColourReplacer::Awake() {
    if (!_text) _text = GetGameObject()->GetComponent<ui::Text>();
    const engine::Ref<TextColourReplacer> self(this);
    m_languageListener = platform::services::Localization::AddLanguageChangedListener([self] {
        if (self) self->ApplyChanges();
    });
}

void TextColourReplacer::OnDestroy() {
    if (m_languageListener != 0) platform::services::Localization::RemoveLanguageChangedListener(m_languageListener);
    m_languageListener = 0;
}

void TextColourReplacer::OnEnable() { ApplyChanges(); }

void TextColourReplacer::Start() { StartRoutine(ApplyAtEndOfFrame()); }

engine::Routine TextColourReplacer::ApplyAtEndOfFrame() {
    co_await engine::WaitForEndOfFrame();
    ApplyChanges();
}

void TextColourReplacer::ApplyChanges() {
    ui::Text* text = _text.Get();
    if (!text) return;
    std::string value = text->GetText();
    for (const ColourAndText& record : _colourAndTexts) {
        // An empty word matches at every position, and each insertion lengthens the text, so the
        // loop below would never end.
        if (record.Text.empty()) continue;
        const std::string hex = Hex(record.Color);
        // The search resumes after the inserted code, so a word such as "FF" isn't found again
        // inside its own replacement.
        for (size_t at = value.find(record.Text); at != std::string::npos; at = value.find(record.Text, at + hex.size()))
            value.replace(at, record.Text.size(), hex);
    }
    text->SetText(std::move(value));
}
