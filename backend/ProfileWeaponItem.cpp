/*
 * Fills the row's texts with translated labels and values, skipping widgets that are not set, and
 * keeps the render for whoever asks through Render(). The image is shown only when there is a
 * render.
 */
#include "backend/ProfileWeaponItem.h"

#include "backend/PlayerProfileWindow.h"
#include "platform/services/Localization.h"

void ProfileWeaponItem::Init(const std::string& weaponName, int32_t level, int32_t kills, float accuracyPercent,
                             std::shared_ptr<media::RenderTexture> render) {
    using platform::services::Localization;
    if (ui::Text* text = _weaponNameText.Get()) text->SetText(weaponName);
    if (ui::Text* text = _killText.Get()) text->SetText(Localization::Translate("Shared/ProfileWindow/Kill") + ": " + std::to_string(kills));
    if (ui::Text* text = _accuracyText.Get())
        text->SetText(Localization::Translate("Shared/ProfileWindow/Accuracy") + ": " + PlayerProfileWindow::Percent(accuracyPercent));
    if (ui::Text* text = _weaponLevelText.Get()) text->SetText(Localization::Translate("Shared/General/Level") + ": " + std::to_string(level));
    m_render = std::move(render);
    // Tests the member, since the render parameter is empty after the move above.
    if (ui::Image* image = _weaponImage.Get()) image->SetEnabled(m_render != nullptr);
}
