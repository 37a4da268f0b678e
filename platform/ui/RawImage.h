#pragma once
// A texture shown as it is (a camera's render), over the whole of its rectangle.
#include <memory>

#include "platform/engine/Component.h"

namespace media {
class RenderTexture;
}

namespace ui {

class RawImage final : public engine::Component {
public:
    const std::shared_ptr<media::RenderTexture>& Texture() const { return m_texture; }
    void SetTexture(std::shared_ptr<media::RenderTexture> texture) { m_texture = std::move(texture); }

private:
    std::shared_ptr<media::RenderTexture> m_texture;
};

}  // namespace ui
