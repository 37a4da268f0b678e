/*
 * Copies stored anchors and positions onto one HUD's elements, pairing records with components by
 * id, and hands the elements to the shared CustomHUDSettings to be saved. Both layouts are read
 * from that one settings instance at the moment of the load. Awake may store the default layout,
 * so it has to run before a load moves the elements, or moved places would be captured as the
 * default.
 */
#include "hud/HUDManager.h"

#include "core/GameSettings.h"
#include "hud/CustomHUDSettings.h"
#include "hud/HUDComponent.h"
#include "platform/ui/RectTransform.h"

namespace {

CustomHUDSettings& Layouts() { return Settings<CustomHUDSettings>::Instance(); }

}  // namespace

void HUDManager::Awake() {
    if (!GameSettings::IsHUDInitialized()) Layouts().SaveDefaultHUDPositions(SettingsComponents);
}

void HUDManager::InitHUDPositions() {
    if (GameSettings::CurrentHUDType() != HUDType::DEFAULT) {
        LoadCustomHUDPositions();
    } else {
        LoadDefaultHUDPositions();
    }
}

void HUDManager::SetHudPositions(const std::vector<HUDComponentData>& _loadedData) {
    for (const HUDComponentData& data : _loadedData) {
        for (const engine::Ref<HUDComponent>& component : AllComponents) {
            HUDComponent* element = component.Get();
            // The search goes on after a match, so two components with one id both move.
            if (!element || element->UniqueId() != data.UniqueId) continue;
            ui::RectTransform& rect = *element->RectTransform();
            rect.SetAnchorMin(data.AnchoredMin);
            rect.SetAnchorMax(data.AnchoredMax);
            rect.SetAnchoredPosition(glm::vec2(data.AnchoredPosition));
        }
    }
}

void HUDManager::LoadDefaultHUDPositions() { SetHudPositions(Layouts().DefaultHudComponentDataList); }

void HUDManager::LoadCustomHUDPositions() { SetHudPositions(Layouts().CustomHudComponentDataList); }

void HUDManager::SaveDefaultHUDPositions() { Layouts().SaveDefaultHUDPositions(SettingsComponents); }

void HUDManager::SaveCustomHUDPositions() {
    Layouts().SaveCustomHUDPositions(SettingsComponents);
    LoadCustomHUDPositions();
}
