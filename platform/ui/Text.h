#pragma once
// A label: its text, colour and font size.
#include "platform/engine/Component.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <string>

namespace ui {

class Text final : public engine::Component {
public:
    Text();
    ~Text() override;

    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    const glm::vec4& Color() const { return m_color; }
    void SetColor(const glm::vec4& color) { m_color = color; }
    int32_t FontSize() const { return m_fontSize; }
    void SetFontSize(int32_t size) { m_fontSize = size; }
    // The width the text wants on one line. Headless, every character (code point) is half the
    // font size wide.
    float PreferredWidth() const;

private:
    std::string m_text;
    glm::vec4 m_color{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_fontSize = 14;
};

}  // namespace ui
