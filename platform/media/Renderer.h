#pragma once
// Draws an object with an array of materials (asset names; an empty name is none). Headless:
// nothing is drawn; material writes are recorded with their frame, and whether the renderer is on
// screen is a flag that tests set (on by default).
#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/media/MediaRecord.h"

namespace media {

class Renderer : public engine::Component {
public:
    static constexpr size_t kMaxMaterials = 16;

    const std::vector<std::string>& SharedMaterials() const { return m_materials; }
    // More than kMaxMaterials entries are logged and cut. A copy is written into the renderer's
    // own array, so putting saved materials back again and again allocates nothing.
    void SetSharedMaterials(const std::vector<std::string>& materials);
    void SetSharedMaterials(std::vector<std::string>&& materials);
    // Adds one material at the end, with the same cut.
    void AddSharedMaterial(const std::string& material);
    // The first material, empty when there is none; setting it replaces the first entry only.
    std::string SharedMaterial() const { return m_materials.empty() ? std::string() : m_materials.front(); }
    void SetSharedMaterial(const std::string& material);

    // On screen for a camera: the test's flag, while enabled and active.
    bool IsVisible() const;
    void SetOnScreen(bool onScreen) { m_onScreen = onScreen; }

    // Every material array written, newest last.
    const MediaRecord<std::vector<std::string>, 32>& MaterialWrites() const { return m_writes; }

private:
    bool WithinLimit(size_t count) const;

    std::vector<std::string> m_materials;
    bool m_onScreen = true;
    MediaRecord<std::vector<std::string>, 32> m_writes;
};

}  // namespace media
