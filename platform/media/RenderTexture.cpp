/*
 * Holds a pixel buffer filled with a repeatable pattern in place of a rendered image.
 */
#include "platform/media/RenderTexture.h"

#include <algorithm>

namespace media {

RenderTexture::RenderTexture(int32_t width, int32_t height)
    : m_width(std::clamp(width, 1, kMaxSide)), m_height(std::clamp(height, 1, kMaxSide)) {
    m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0u);
}

void RenderTexture::FillPlaceholder(uint32_t seed, int32_t frame) {
    // The same seed and frame give the same pixels.
    uint32_t x = seed * 2654435761u ^ static_cast<uint32_t>(frame) * 40503u;
    for (uint32_t& pixel : m_pixels) {
        x ^= x << 13;  // xorshift: cheap and the same on every run
        x ^= x >> 17;
        x ^= x << 5;
        // Forces the top byte to 0xFF, leaving the lower 24 bits to vary.
        pixel = x | 0xFF000000u;
    }
    ++m_renderCount;
    m_lastFrame = frame;
}

}  // namespace media
