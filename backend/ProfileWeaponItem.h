/*
 * Holds the widgets of a row and the render that belongs to it; one Init call fills the row, and
 * calling it again replaces the earlier contents.
 */
#pragma once
// One weapon row of the profile window: name, level, kills, accuracy and its render.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/media/RenderTexture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class ProfileWeaponItem : public engine::Script {
public:
    engine::Ref<ui::Text> _weaponNameText;
    engine::Ref<ui::Text> _weaponLevelText;
    engine::Ref<ui::Text> _killText;
    engine::Ref<ui::Text> _accuracyText;
    engine::Ref<ui::Image> _weaponImage;

    void Init(const std::string& weaponName, int32_t level, int32_t kills, float accuracyPercent,
              std::shared_ptr<media::RenderTexture> render);
    const std::shared_ptr<media::RenderTexture>& Render() const { return m_render; }

private:
    // Shared ownership keeps the render alive while the row holds it; null hides the image.
    std::shared_ptr<media::RenderTexture> m_render;
};
