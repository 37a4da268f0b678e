#pragma once
// A picture, or a plain coloured panel when it has no sprite: sprite name, colour and the fill
// amount of a partly drawn picture (a progress bar).
#include "platform/engine/Component.h"

#include <glm/vec4.hpp>

#include <string>

namespace ui {

class Image final : public engine::Component {
public:
    Image();
    ~Image() override;

    const std::string& SpriteName() const { return m_spriteName; }
    void SetSpriteName(std::string name) { m_spriteName = std::move(name); }
    const glm::vec4& Color() const { return m_color; }
    void SetColor(const glm::vec4& color) { m_color = color; }
    float FillAmount() const { return m_fillAmount; }
    // Kept within 0..1; not-a-number counts as 0.
    void SetFillAmount(float amount);

private:
    std::string m_spriteName;
    glm::vec4 m_color{1.0f, 1.0f, 1.0f, 1.0f};
    float m_fillAmount = 1.0f;
};

}  // namespace ui
