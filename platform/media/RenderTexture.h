#pragma once
// An image a camera renders into. Headless: a deterministic placeholder filled from the camera and
// the frame it rendered in, so tests can tell renders apart without a real image.
#include <cstdint>
#include <vector>

namespace media {

class RenderTexture {
public:
    static constexpr int32_t kMaxSide = 4096;

    // Sides are clamped to 1..kMaxSide.
    RenderTexture(int32_t width, int32_t height);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }
    int32_t RenderCount() const { return m_renderCount; }
    int32_t LastRenderFrame() const { return m_lastFrame; }

    // Fills the placeholder for one render.
    void FillPlaceholder(uint32_t seed, int32_t frame);

private:
    int32_t m_width;
    int32_t m_height;
    std::vector<uint32_t> m_pixels;
    int32_t m_renderCount = 0;
    int32_t m_lastFrame = -1;
};

}  // namespace media
