/*
 * Estimates a label's width.
 */
#include "platform/ui/Text.h"

namespace ui {

Text::Text() = default;
Text::~Text() = default;

float Text::PreferredWidth() const {
    size_t codePoints = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so they add nothing.
    for (const char c : m_text) codePoints += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return static_cast<float>(codePoints) * static_cast<float>(m_fontSize) * 0.5f;
}

}  // namespace ui
