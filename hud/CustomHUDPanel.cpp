/*
 * Puts the layout editor's buttons to work: the HUD manager loads and saves the positions, while
 * the HUD type in GameSettings records which layout is in force and so decides what Undo brings
 * back.
 */
#include "hud/CustomHUDPanel.h"

#include "core/GameSettings.h"
#include "core/ScriptLocalization.h"
#include "hud/HUDComponent.h"
#include "hud/HUDDragHandler.h"
#include "hud/HUDManager.h"
#include "menu/InfoBoxPopup.h"

namespace {

constexpr const char* kTitle = "HUD";

// Without a popup instance the text is dropped.
void Tell(const std::string& text) {
    if (InfoBoxPopup* box = InfoBoxPopup::Instance()) box->Show(kTitle, text);
}

}  // namespace

void CustomHUDPanel::Start() { _hudManager->InitHUDPositions(); }

void CustomHUDPanel::Click_DefaultButton() {
    _hudManager->LoadDefaultHUDPositions();
    // The type is compared before the next line sets it, so the message appears only on a real
    // change.
    if (GameSettings::CurrentHUDType() != HUDType::DEFAULT) Tell(ScriptLocalization::MainMenu_CustomHudWindow::ChangedToDefault());
    GameSettings::SetCurrentHUDType(HUDType::DEFAULT);
}

void CustomHUDPanel::Click_SaveButton() {
    _hudManager->SaveCustomHUDPositions();
    GameSettings::SetCurrentHUDType(HUDType::CUSTOM);
    Tell(ScriptLocalization::MainMenu_CustomHudWindow::ChangedToCustom());
}

void CustomHUDPanel::Click_UndoButton() {
    if (GameSettings::CurrentHUDType() == HUDType::CUSTOM) {
        _hudManager->LoadCustomHUDPositions();
    } else {
        _hudManager->LoadDefaultHUDPositions();
    }
}

// Reads the flags before clearing them; a second call without a new drag returns false.
bool CustomHUDPanel::IsChangeMade() {
    bool disturbed = false;
    for (const engine::Ref<HUDComponent>& component : _hudManager->SettingsComponents) {
        if (HUDComponent* element = component.Get(); element && element->HUDDragHandler()->IsDisturbed()) disturbed = true;
    }
    if (!disturbed) return false;
    for (const engine::Ref<HUDComponent>& component : _hudManager->SettingsComponents) {
        if (HUDComponent* element = component.Get()) element->HUDDragHandler()->SetIsDisturbed(false);
    }
    return true;
}
